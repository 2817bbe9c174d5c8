# SPDX-License-Identifier: MIT
"""The program as a screen reader finds it: read over AT-SPI from outside the process, with the
keyboard pressed on the X server as a user would, against the simulated adapters.

Run by screen_reader.sh inside an X server and a D-Bus session of its own. Needs Debian's
python3 with gir1.2-atspi-2.0, xdotool, and REVUVODI_BUILD_DIR (the program and the simulator).
Every wait has a deadline (REVUVODI_READER_SECONDS, 60 by default): the machine may be busy.
"""
import os
import signal
import subprocess
import tempfile
import time
import unittest

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

BUILD = os.environ.get("REVUVODI_BUILD_DIR", "build")
SECONDS = float(os.environ.get("REVUVODI_READER_SECONDS", "60"))

ROLE = Atspi.Role
STATE = Atspi.StateType

HANG_UP = ["abgeschaltet", "nach 10 Sekunden", "nach 20 Sekunden", "nach 30 Sekunden",
           "nach 60 Sekunden"]
STANDBY = ["abgeschaltet", "nach 5 Minuten", "nach 10 Minuten", "nach 20 Minuten",
           "nach 30 Minuten", "nach 40 Minuten", "nie, solange DTR"]


def wait_for(condition, what, seconds=SECONDS):
    """Runs the event loop until condition() is true; its value, or a failure at the deadline."""
    context = GLib.MainContext.default()
    wake = GLib.timeout_add(50, lambda: True)  # so that the loop looks at the condition
    try:
        deadline = time.monotonic() + seconds
        while True:
            while context.pending():
                context.iteration(False)
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError("no %s within %.0f s" % (what, seconds))
            context.iteration(True)
    finally:
        GLib.source_remove(wake)


def press(*keys):
    subprocess.run(["xdotool", "key", "--delay", "50"] + list(keys), check=True)


def states(node):
    return node.get_state_set()


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def descendants(node):
    for child in children(node):
        if child is not None:
            yield child
            yield from descendants(child)


def text_of(node):
    if "Text" not in node.get_interfaces():
        return None
    return node.get_text(0, node.get_character_count())


def targets(node, kind):
    """The objects that node has the relation kind to."""
    found = []
    for relation in node.get_relation_set():
        if relation.get_relation_type() == kind:
            found += [relation.get_target(i) for i in range(relation.get_n_targets())]
    return found


def related(node, kind):
    return [target.get_name() for target in targets(node, kind)]


class Events:
    """What the program tells the reader, noted as it arrives: (type, role, name, detail1)."""

    def __init__(self, *kinds):
        self.seen = []
        self._kinds = kinds
        self._listener = Atspi.EventListener.new(self._note)
        for kind in kinds:
            self._listener.register(kind)

    def _note(self, event):
        try:
            source = event.source
            self.seen.append((event.type, source.get_role(), source.get_name(), event.detail1))
        except GLib.Error:
            pass  # from an object gone meanwhile

    def announcements(self):
        return [name for kind, role, name, shown in self.seen
                if kind.startswith("object:state-changed:showing") and
                role == ROLE.NOTIFICATION and shown]

    def close(self):
        for kind in self._kinds:
            self._listener.deregister(kind)


class Adapter:
    """A simulated adapter on a pseudo-terminal behind a link."""

    def __init__(self, folder, name, options):
        self.link = os.path.join(folder, name)
        self.process = subprocess.Popen(
            [os.path.join(BUILD, "revuvodi-adapter-sim"), "--link", self.link] + options,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(self.link), "link of the adapter " + name)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=SECONDS)


class ReaderTest(unittest.TestCase):
    """Starts the program with a profile of its own whose COM1 leads to an adapter for the EIB
    side and COM2 to one for the PC side, and finds it on the accessibility bus."""

    port = "COM1"
    style = 0
    eib_options = []
    pc_options = []

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="revuvodi-reader-")
        self.events = Events("object:state-changed:showing",
                             "object:property-change:accessible-value")
        self.addCleanup(self.events.close)
        self.eib = Adapter(self.folder, "com1", self.eib_options)
        self.addCleanup(self.eib.stop)
        self.pc = Adapter(self.folder, "com2", ["--dial-delay", "300"] + self.pc_options)
        self.addCleanup(self.pc.stop)
        profile = os.path.join(self.folder, "win.ini")
        with open(profile, "wb") as ini:
            ini.write(("[ZELK_REVUVODI]\r\nCOM=%s\r\nBAUD=9600\r\nLOCAL_MSN=12\r\n"
                       "DISPSTYLE=%d\r\nCURRPAR=Beispiel\r\nPARA000=Beispiel\r\n"
                       "Beispiel=X1 2 N012 M345 T00\r\nISDN_NR=012 345\r\n\r\n"
                       "[SerialDevices]\r\nCOM1=%s\r\nCOM2=%s\r\n"
                       % (self.port, self.style, self.eib.link, self.pc.link)).encode("cp1252"))
        environment = dict(os.environ, REVUVODI_WIN_INI=profile,
                           XDG_STATE_HOME=os.path.join(self.folder, "state"),
                           XDG_DATA_HOME=os.path.join(self.folder, "data"),
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        environment.pop("QT_QPA_PLATFORM", None)
        self.program = subprocess.Popen([os.path.join(BUILD, "revuvodi")], env=environment)
        self.addCleanup(self.end_program)
        self.app = wait_for(self.find_app, "program on the accessibility bus")
        self.frame = wait_for(lambda: self.window(ROLE.FRAME, "ZELK Trivo Konfiguration"),
                              "active main window")
        self.client = wait_for(self.focused, "focus in the main window")

    def end_program(self):
        if self.program.poll() is None:
            self.program.send_signal(signal.SIGTERM)
        self.assertEqual(self.program.wait(timeout=SECONDS), 0, "the program's exit status")

    def find_app(self):
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            try:
                if app is not None and app.get_process_id() == self.program.pid:
                    return app
            except GLib.Error:
                pass
        return None

    def window(self, role, name):
        """The top-level window of that role and name once it is active."""
        for node in children(self.app):
            if node is not None and node.get_role() == role and node.get_name() == name and \
                    states(node).contains(STATE.ACTIVE):
                return node
        return None

    def focused(self):
        """The object with the keyboard focus in the active window."""
        for window in children(self.app):
            if window is not None and states(window).contains(STATE.ACTIVE):
                for node in descendants(window):
                    if states(node).contains(STATE.FOCUSED):
                        return node
        return None

    def open_dialog(self, caption, *keys):
        press(*keys)
        return wait_for(lambda: self.window(ROLE.DIALOG, caption), "dialog " + caption)

    def close_dialog(self, key):
        press(key)
        wait_for(lambda: self.window(ROLE.FRAME, "ZELK Trivo Konfiguration"),
                 "main window active again")

    def tab_to(self, name, role):
        for _ in range(20):
            node = wait_for(self.focused, "focus")
            if node.get_name() == name and node.get_role() == role:
                return node
            press("Tab")
            wait_for(lambda: self.focused() not in (None, node), "focus moving on Tab")
        self.fail("Tab never reached %s" % name)

    def tree(self, dialog):
        """Each control as the reader finds it: role, name, labelled by, description; a
        notification, which comes and goes with what the dialog announces, left out."""
        rows = []
        for node in children(dialog):
            if node.get_role() == ROLE.NOTIFICATION:
                continue
            rows.append((node.get_role_name(), node.get_name(),
                         related(node, Atspi.RelationType.LABELLED_BY), node.get_description()))
        return rows


class MainWindow(ReaderTest):
    def test_the_focus_lands_on_the_status_and_the_painted_texts_are_read(self):
        self.assertEqual(self.client.get_name(), "Beispiel: 012 345")
        self.assertEqual(self.tree(self.client), [
            ("status bar", "Beispiel: 012 345", [], ""),
            ("push button", "Konfiguration", [], ""),
            ("push button", "Parameter", [], ""),
            ("push button", "Konfiguration zum TA Trivo21 an der PC-Seite Senden, "
             "Verbindungsaufbau", [], ""),
        ])


class MainWindowSmall(ReaderTest):
    style = 1

    def test_the_small_style_reads_its_settings(self):
        self.assertEqual(self.client.get_name(), "Beispiel, COM1: 9600, 12, 012 345")
        self.assertEqual([(role, name) for role, name, _, _ in self.tree(self.client)], [
            ("label", "Beispiel"), ("label", "COM1: 9600"), ("label", "12"),
            ("label", "012 345"), ("status bar", ""),
            ("push button", "Konfiguration"), ("push button", "Parameter"),
            ("push button", "Konfiguration zum TA Trivo21 an der PC-Seite Senden, "
             "Verbindungsaufbau"),
        ])


# Each dialog as the reader finds it, control by control in the template's order: role,
# name, what it is labelled by, description. Frames and other decorations are not there.
DIALOGS = [
    ("Konfiguration ", ["F10", "Return", "Return"], "Escape", [
        ("text", "Nummer des am PC angeschlossenen Trivo21",
         ["Nummer des am PC angeschlossenen Trivo21"],
         "Endauswahlziffer oder Anschlussnummer (ohne Netzgruppe bzw. Vorwahl)."),
        ("label", "Endauswahlziffer oder Anschlussnummer (ohne Netzgruppe bzw. Vorwahl).", [], ""),
        ("push button", "Hilfe", [], ""),
        ("push button", "Cancel", [], ""),
        ("push button", "OK", [], ""),
        ("panel", "Schnittstelle", [], ""),
        ("spin button", "Schnittstelle", ["Schnittstelle"], ""),
        ("spin button", "Baudrate", [], "Für EIB immer 9600 Baud."),
        ("label", "Schalterstellungen beider Trivo21", [], ""),
        ("image", "Acht Schiebeschalter auf rotem Grund, Schalter 4 und 8 in der Gegenstellung",
         [], "Wenn die Schalter verändert werden, so muss Trivo21 zurückgesetzt werden "
         "(Netzstecker ziehen), damit die Änderung wirksam wird!"),
        ("label", "Stellung der Steuer-Box - zwischen PC und Trivo21", [], ""),
        ("image", 'Drehschalter der Steuer-Box zwischen "Aus" und "Ein", auf "Ein"', [],
         'Die Stellung "Ein" erlaubt die Konfiguration und den Betrieb des Trivo21. In der '
         'Stellung "Aus" wird eine bestehende Verbindung unterbrochen bzw. der '
         'Bereitschaftsbetrieb beendet.'),
        ("label", "Wenn die Schalter verändert werden, so muss Trivo21 zurückgesetzt werden "
         "(Netzstecker ziehen), damit die Änderung wirksam wird!", [], ""),
        ("label", 'Die Stellung "Ein" erlaubt die Konfiguration und den Betrieb des Trivo21. In '
         'der Stellung "Aus" wird eine bestehende Verbindung unterbrochen bzw. der '
         'Bereitschaftsbetrieb beendet.', [], ""),
        ("label", "Für EIB immer 9600 Baud.", [], ""),
        ("panel", "Nummer des am PC angeschlossenen Trivo21", [], ""),
    ]),
    ("Parameter-Einstellungen ", ["F10", "Return", "Down", "Return"], "Escape", [
        ("label", "Auflegen (kein Daten-Transfer):", [], ""),
        ("text", "Netzgruppe bzw. Vorwahl", ["Netzgruppe bzw. Vorwahl:"], ""),
        ("text", "Anschluss-Nr. (MSN)", ["Anschluss-Nr. (MSN) :"], ""),
        ("spin button", "Auflegen (kein Daten-Transfer)", ["Auflegen (kein Daten-Transfer):"], ""),
        ("spin button", "Bereitschaft Beenden", ["Bereitschaft Beenden:"], ""),
        ("label", "Bereitschaft Beenden:", [], ""),
        ("panel", "Bereitschaftsbetrieb", [], ""),
        ("label", "ISDN-Nummer des Trivo21 beim EIB-Bus", [], ""),
        ("push button", "Löschen", [], ""),
        ("label", "Netzgruppe bzw. Vorwahl:", [], ""),
        ("label", "Anschluss-Nr. (MSN) :", [], ""),
        ("label", "Name der Konfiguration:", [], ""),
        ("push button", "Hilfe", [], ""),
        ("push button", "Cancel", [], ""),
        ("push button", "OK", [], ""),
        # Qt names a combo box by its text on this desktop, its label by the relation.
        ("combo box", "Beispiel", ["Name der Konfiguration:"], ""),
        ("radio button", "bei Rückruf:  direkt Anrufernummer wählen", ["Bereitschaftsbetrieb"],
         "1 von 3"),
        ("radio button", "bei Rückruf:  0   voranstellen (TrivoEIB an TVA)",
         ["Bereitschaftsbetrieb"], "2 von 3"),
        ("radio button", "bei Rückruf:  00 voranstellen (TrivoEIB an TVA)",
         ["Bereitschaftsbetrieb"], "3 von 3"),
        ("check box", "MSN abschalten (Gerät an TVA angeschlossen)", [], ""),
    ]),
    ("Informationen zu Trivo21", ["F10", "Right", "Right", "Down", "Down", "Return"], "Return", [
        ("push button", "OK", [], ""),
        ("label", "ZELK GmbH, 12345 Musterstadt", [], ""),
        ("label", "© 1994-1996 ZELK GmbH", [], ""),
        ("label", "Konfiguration des Trivo21 für EIB-Betrieb", [], ""),
        ("image", "Logo der ZELK GmbH", [], ""),
        ("label", "Version 1.3N", [], ""),
    ]),
    ("Vorgehensweise bei der Inbetriebnahme", ["F10", "Right", "Right", "Down", "Return"],
     "Return", [
        ("push button", "OK", [], ""),
        ("label", "Hier ist die ISDN-Nummer des am PC angeschlossenen Trivo21 einzustellen. "
         "Diese Nummer ist notwendig, damit im Bereitschaftsbetrieb der EIB-Bus-TA den PC "
         "anrufen kann.", [], ""),
        ("label", "Hier ist die ISDN-Nummer des am EIB-Bus angeschlossenen Trivo21 "
         "einzustellen. Vorwahl und Teilnehmernummer müssen getrennt eingegeben werden. Es "
         "sind mehrere Konfigurationen möglich.", [], ""),
        ("label", "Nehmen Sie nun ein Standard-Modem-Kabel und schliessen Sie damit den "
         "Trivo21, der später am EIB-Bus angeschlossen wird, an den PC. Nun wählen Sie den "
         'Menü-Punkt "Durchführen/.. an der EIB-Seite konfigurieren". Damit wird dieser '
         "Trivo21 konfiguriert.", [], ""),
        ("label", "Mit dem mitgelieferten Kabel kann dieser Trivo21 nun an den "
         "EIB-Buskoppler angeschlossen werden.", [], ""),
        ("label", "Nun schliessen Sie das Standard-Modem-Kabel an den PC, daran die Steuerbox "
         'mit der Schalterstellung "Ein" und dahinter den Trivo21, der auch später am PC '
         "angeschlossen sein wird.", [], ""),
        # Step 4's text, not a picture.
        ("label", 'Mit dem Menü-Punkt "Durchführen/Konfiguration zum TA ... senden" wird nun '
         "der zweite Trivo21 konfiguriert und anschliessend wird die Verbindung zum EIB-Bus "
         "aufgebaut.", [], ""),
        ("label", 'Sobald Sie den Schalter der Steuerbox auf "Aus" stellen, wird die '
         "Verbindung wieder unterbrochen.", [], ""),
        ("label", "1. Einstellen der Konfiguration der PC-Seite", [], ""),
        ("label", "2. Parameter-Einstellung für die EIB-Seite", [], ""),
        ("label", "3. Konfigurieren der EIB-Seite", [], ""),
        ("label", "4. Konfigurieren der PC-Seite, Verbindungsaufbau", [], ""),
        ("label", "Ist der Trivo21 auf der EIB-Seite an eine Hauszentrale (TVA) angeschlossen, "
         "müssen je nach Anlage eventuell eine oder zwei Nullen der Wahl vorangestellt werden "
         "(nur für Bereitschaftsbetrieb relevant).", [], ""),
        ("label", "Wenn die am Anschluss ausgegebene angerufene Nummer nicht bekannt ist (an "
         "TVAs wird oft nicht die Anschlussnummer, sondern 1 ausgegeben), sollte die MSN "
         "abgeschaltet werden.", [], ""),
    ]),
    ("Konfiguration des Trivo21 f. die EIB-Seite",
     ["F10", "Return", "Down", "Down", "Down", "Return"], "Escape", [
        ("push button", "Abbrechen", [], ""),
        ("text", "Gesendeter Befehl", [], ""),
        ("text", "Antwort des Trivo21", [], ""),
        ("progress bar", "Fortschritt", [], "läuft"),
        ("text", "Meldung", [], ""),
    ]),
]


class Dialogs(ReaderTest):
    # The exchange dialog is read while its exchange runs: the adapter does not answer.
    eib_options = ["--fault", "silence"]

    def test_every_control_of_the_five_dialogs_is_named_by_its_label(self):
        for caption, keys, close, controls in DIALOGS:
            with self.subTest(caption):
                dialog = self.open_dialog(caption, *keys)
                try:
                    # The gauge says what it shows from its first drawing on.
                    try:
                        wait_for(lambda: self.tree(dialog) == controls, "controls as expected")
                    except AssertionError:
                        pass  # the comparison below shows how they differ
                    self.assertEqual(self.tree(dialog), controls)
                    self.check_labels_name_back(dialog)
                finally:
                    self.close_dialog(close)

    def check_labels_name_back(self, dialog):
        """A label is the label for what it labels, and the other way round."""
        for node in children(dialog):
            for kind, back in ((Atspi.RelationType.LABELLED_BY, Atspi.RelationType.LABEL_FOR),
                               (Atspi.RelationType.LABEL_FOR, Atspi.RelationType.LABELLED_BY)):
                for target in targets(node, kind):
                    self.assertIn(node, targets(target, back),
                                  "%s of %s" % (target.get_name(), node.get_name()))


class Lists(ReaderTest):
    def test_each_list_says_the_item_in_view_before_and_after_an_arrow_key(self):
        lists = [
            ("Konfiguration ", ["F10", "Return", "Return"], "Schnittstelle", ["COM1", "COM2"]),
            ("Parameter-Einstellungen ", ["F10", "Return", "Down", "Return"],
             "Auflegen (kein Daten-Transfer)", HANG_UP[2:4]),
            ("Parameter-Einstellungen ", ["F10", "Return", "Down", "Return"],
             "Bereitschaft Beenden", STANDBY[1:3]),
        ]
        for caption, keys, name, (before, after) in lists:
            with self.subTest(name):
                self.open_dialog(caption, *keys)
                try:
                    spin = self.tab_to(name, ROLE.SPIN_BUTTON)
                    self.assertEqual(text_of(spin), before)
                    for key, shown in (("Down", after), ("Up", before)):
                        self.step(spin, key)
                        self.assertEqual(text_of(spin), shown)
                finally:
                    self.close_dialog("Escape")

    def test_the_speed_list_says_its_one_speed(self):
        self.open_dialog("Konfiguration ", "F10", "Return", "Return")
        try:
            self.assertEqual(text_of(self.tab_to("Baudrate", ROLE.SPIN_BUTTON)), "9600")
        finally:
            self.close_dialog("Escape")

    def step(self, spin, key):
        """Presses the key and waits for the reader to hear of the new item in view."""
        name = spin.get_name()
        before = len(self.events.seen)
        press(key)
        wait_for(lambda: any(kind.startswith("object:property-change:accessible-value") and
                             role == ROLE.SPIN_BUTTON and source == name
                             for kind, role, source, _ in self.events.seen[before:]),
                 "new value of " + name)


EIB_SIDE = ("Konfiguration des Trivo21 f. die EIB-Seite",
            ["F10", "Return", "Down", "Down", "Down", "Return"])
PC_SIDE = ("Senden zum Trivo21", ["F10", "Return", "Down", "Down", "Return"])


class ExchangeEnd(ReaderTest):
    """One exchange to its end: the end text is announced once, with the button's new name,
    the focus stays on the button, and the gauge says what its colour means."""

    def expect_end(self, side, text, meaning):
        caption, keys = side
        dialog = self.open_dialog(caption, *keys)
        button = children(dialog)[0]
        end = text + "\nOK"
        wait_for(lambda: end in self.events.announcements(), "announcement of the end")
        self.assertEqual(button.get_name(), "OK")
        self.assertTrue(states(button).contains(STATE.FOCUSED))
        by_name = {node.get_name(): node for node in children(dialog)}
        self.assertEqual(text_of(by_name["Meldung"]), text)
        gauge = by_name["Fortschritt"]
        self.assertEqual(gauge.get_description(), meaning)
        self.assertEqual((gauge.get_current_value(), gauge.get_maximum_value()), (21, 22))
        self.close_dialog("Return")
        said = self.events.announcements()
        self.assertEqual(said[-1], end, said)
        self.assertEqual(sum(text in announced for announced in said), 1, said)


class EibSideConfigured(ExchangeEnd):
    def test_success_is_announced(self):
        self.expect_end(EIB_SIDE, "Trivo21 erfolgreich konfiguriert\n"
                        "Terminaladapter kann jetzt an EIB angeschlossen werden", "fertig")


class EibSideTimedOut(ExchangeEnd):
    eib_options = ["--fault", "silence"]

    def test_the_time_out_is_announced(self):
        self.expect_end(EIB_SIDE, "Trivo21 konnte nicht konfiguriert werden", "fehlgeschlagen")


class EibProtocolNotAllowed(ExchangeEnd):
    eib_options = ["--eib", "disallow"]

    def test_the_refused_protocol_is_announced(self):
        self.expect_end(EIB_SIDE, "Trivo21 erlaubt EIB-Protokoll nicht", "fehlgeschlagen")


class PcSideConnected(ExchangeEnd):
    port = "COM2"
    pc_options = ["--dial", "connect"]

    def test_the_connection_is_announced(self):
        self.expect_end(PC_SIDE, "Verbindung aufgebaut, EIB-SW kann gestartet werden", "fertig")


class PcSideReleased(ExchangeEnd):
    port = "COM2"
    pc_options = ["--dial", "release"]

    def test_the_released_dial_is_announced(self):
        self.expect_end(PC_SIDE, "Verbindung konnte nicht aufgebaut werden", "fehlgeschlagen")


class Cancelled(ReaderTest):
    port = "COM2"
    pc_options = ["--dial", "silent"]

    def test_the_status_is_said_as_it_changes_and_a_cancel_in_the_main_window(self):
        caption, keys = PC_SIDE
        dialog = self.open_dialog(caption, *keys)
        dialling = "Trivo21 erfolgreich konfiguriert\nVerbindung wird hergestellt"
        wait_for(lambda: dialling in self.events.announcements(), "the status while dialling")
        gauge = [node for node in children(dialog) if node.get_name() == "Fortschritt"][0]
        self.assertEqual(gauge.get_description(), "läuft")
        self.close_dialog("Escape")
        wait_for(lambda: "abgebrochen" in self.events.announcements(), "announcement of the cancel")
        # The program's one notification, said anew for each announcement.
        notification = [node for node in children(self.app)
                        if node.get_role() == ROLE.NOTIFICATION]
        self.assertEqual([node.get_name() for node in notification], ["abgebrochen"])
        self.assertEqual(self.events.announcements().count("abgebrochen"), 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
