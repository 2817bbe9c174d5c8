// SPDX-License-Identifier: MIT
// The commissioning protocol: the verdict from the set's exchanges, then the pages, laid out
// twice with the same steps: once to count the pages, once to draw them (the foot of each
// page says "Seite n von m").
#include "program/protocol.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "link/exchange_record.h"
#include "platform/gdi.h"
#include "platform/print.h"
#include "platform/text.h"
#include "revuvodi_version.h"
#include "ui/main_window.h"

// Decides from a set's recorded exchanges whether the installation is complete, and lays the
// findings out as pages for a printer or a PDF. judgeInstallation reduces the rows to a few row
// indexes, two side states and a text; drawProtocol hands these to layOut, whose blocks follow
// each other down the page. They share one Sheet: a block writes at its y, moves y on and lets
// room start a new page when needed. Rows must come oldest first, since a later exchange replaces
// an earlier one. printProtocol and writeProtocolPdf put the print job around this and abort it
// when a page fails.
const char ProtocolTitle[] = "Inbetriebnahmeprotokoll";

namespace
{

const char madeAtFormat[] = "erstellt am %s";
const char installationHeading[] = "Anlage";
const char setLabel[] = "Konfiguration:";
const char eibNumberLabel[] = "ISDN-Nummer der EIB-Seite:";
const char pcNumberLabel[] = "Nummer der PC-Seite:";
const char actionLabel[] = "Vorgang:";
const char resultLabel[] = "Ergebnis:";
const char portLabel[] = "Schnittstelle:";
const char firmwareLabel[] = "Firmware (ATI):";
const char msnLabel[] = "MSN:";
const char registersLabel[] = "S-Register gesendet:";
const char eibLineLabel[] = "EIB-Protokoll (AT&V):";
const char dialledLabel[] = "Gew\xE4hlte Nummer:";
const char connectLabel[] = "Verbindung:";
// Split in two because the f after \xFC is a hex digit and would be read as part of the escape.
const char checkLabel[] = "Letzte Pr\xFC"
                          "fung:";
const char actionFormat[] = "%s am %s";
const char portFormat[] = "%s (%s), %s Baud";
const char notDoneText[] = "Noch nicht durchgef\xFChrt.";
const char noMsnText[] = "keine (MSN abgeschaltet)";
const char notReadText[] = "nicht gelesen";
const char noReplyText[] = "keine Meldung";
const char notSentText[] = "nicht gesendet";
// \x96 is the en dash in Windows-1252; it stands for a value that is not known.
const char unknownText[] = "\x96";
const char verdictHeading[] = "Ergebnis der Inbetriebnahme";
const char completeText[] = "Inbetriebnahme abgeschlossen: EIB-Seite konfiguriert, PC-Seite "
                            "konfiguriert und Verbindung aufgebaut.";
const char openText[] = "Inbetriebnahme nicht abgeschlossen:";
const char eibNotDoneText[] = "EIB-Seite: noch nicht konfiguriert";
const char pcNotDoneText[] = "PC-Seite: noch nicht konfiguriert, keine Verbindung aufgebaut";
const char sideOutcomeFormat[] = "%s: %s";
const char partlyText[] =
    "Hinweis: Nicht alle Einstellungen sind bei der Firmware der EIB-Seite aktiv.";
const char checkedFormat[] = "Pr\xFC"
                             "fung der EIB-Seite am %s: %s";
const char listHeading[] = "Alle Vorg\xE4nge dieser Anlage";
const char listContinuedHeading[] = "Alle Vorg\xE4nge dieser Anlage (Fortsetzung)";
const char noExchangesText[] = "Noch kein Vorgang aufgezeichnet.";
const char whenColumn[] = "Datum, Zeit";
const char sideColumn[] = "Seite";
const char actionColumn[] = "Vorgang";
const char portColumn[] = "Port";
const char resultColumn[] = "Ergebnis";
const char footerFormat[] = "%s \x96 revuvodi %s";
const char pageFormat[] = "Seite %d von %d";
const char documentFormat[] = "%s %s";
const char faceName[] = "Arial";

// ---- The verdict ----

// An exchange that never reached the adapter (the port did not open, a number or the port's
// settings were missing) changed nothing there.
bool reachedAdapter(const ExchangeOutcome& outcome)
{
    // Every kind not listed here counts as having reached the adapter, also one that is added to
    // the enumeration later.
    return outcome.kind != PortNotOpened && outcome.kind != NumberMissing &&
           outcome.kind != PortNotConfigured;
}

// A check writes nothing: only one that read the adapter whole says what it holds.
bool checkTells(const ExchangeOutcome& outcome)
{
    // A check that ended in any other way is passed over by judgeInstallation, so an earlier one
    // that did read the adapter stays in force.
    return outcome.kind == CheckMatches || outcome.kind == CheckDiffers;
}

bool eibDone(short kind)
{
    // A partly active configuration counts as done; judgeInstallation adds a note about it to the
    // verdict instead of failing the side.
    return kind == EibConfigured || kind == EibConfiguredPartly;
}

// The outcome's text on one line: the lines of a multi-line end text joined by " \x96 ", or by
// a blank after a line that ends in a colon (a check's differences follow their heading).
void oneLine(const ExchangeOutcome& outcome, char* text, int size)
{
    char described[600];
    describeOutcome(outcome, described, sizeof described);
    const char joint[] = " \x96 ";
    int used = 0;
    for (const char* p = described; *p != '\0';) {
        // Only CR LF counts as a line break here; a lone CR or LF is copied like any other
        // character.
        const bool lineBreak = p[0] == '\r' && p[1] == '\n';
        const bool afterColon = lineBreak && p > described && p[-1] == ':';
        // One step copies either a joint or a single character of the text. "A:\r\nB\r\nC" becomes
        // "A: B \x96 C": a blank after the colon, the dash at the other break.
        const char* piece = afterColon ? " " : lineBreak ? joint : p;
        const int length = afterColon ? 1 : lineBreak ? 3 : 1;
        // One byte is kept for the closing zero. A piece that does not fit whole ends the text, so
        // the three-byte joint is not cut in the middle.
        if (used + length > size - 1)
            break;
        std::memcpy(text + used, piece, static_cast<std::size_t>(length));
        used += length;
        p += lineBreak ? 2 : 1;
    }
    text[used] = '\0';
}

void appendLine(InstallationVerdict* verdict, const char* line)
{
    // Appends behind what is already there, so the verdict's text must be terminated;
    // judgeInstallation clears it first. The first line gets no break before it, and what exceeds
    // the array is cut off.
    const std::size_t used = std::strlen(verdict->text);
    std::snprintf(verdict->text + used, sizeof verdict->text - used, "%s%s", used > 0 ? "\r\n" : "",
                  line);
}

void appendSideLine(InstallationVerdict* verdict, const ExchangeOutcome& outcome)
{
    char described[400];
    oneLine(outcome, described, sizeof described);
    char line[512];
    std::snprintf(line, sizeof line, sideOutcomeFormat, exchangeSideName(outcome.side), described);
    appendLine(verdict, line);
}

// ---- Small texts ----

std::size_t boundedLength(const char* text, std::size_t size)
{
    // The search ends at the array's size, because a field that fills its array has no terminating
    // zero and strlen would read on past it.
    const void* end = std::memchr(text, '\0', size);
    return end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : size;
}

// A field of a record (which may fill its array) as a text.
template <std::size_t N> LPSTR fieldText(const char (&field)[N], LPSTR text, int size)
{
    // The array's size comes from its type, so this takes real arrays only and not pointers. The
    // precision in the format keeps the read inside the field, and the copy is always terminated.
    // Returning text lets the call stand directly as an argument.
    const std::size_t length = boundedLength(field, N);
    std::snprintf(text, static_cast<std::size_t>(size), "%.*s", static_cast<int>(length), field);
    return text;
}

// ---- The page ----

// One pass over the pages: where the next line goes, the fonts, and whether it draws.
struct Sheet {
    HDC dc;
    bool drawing; // false: the pages are only counted
    // Set when a page cannot be started or ended and not cleared again. The layout runs on to its
    // end, and drawProtocol reports the failure afterwards.
    bool failed;
    int page;  // the page being laid out, from 1
    int pages; // all of them (known while drawing)
    int perInch;
    // Device pixels, counted from the corner of the printable area. Body text is kept above
    // bottom; the foot's line is drawn at footTop, one body line lower.
    int left, right, top, bottom, footTop;
    // The upper edge of the next line. Each block leaves it below what it has written, in the
    // counting pass too.
    int y;
    // Created by openSheet and deleted by closeSheet, separately for each pass.
    HFONT titleFont, headingFont, bodyFont, boldFont, smallFont, smallBoldFont;
    int bodyLine, smallLine, headingLine, titleLine;
    int valueColumn; // where the values of label and value lines begin
};

int pixels(const Sheet& sheet, double millimetres)
{
    // Rounds to the nearest pixel: 20 mm at 300 per inch is 236.2, so 236.
    return static_cast<int>(millimetres * sheet.perInch / 25.4 + 0.5);
}

HFONT protocolFont(int perInch, int points, int weight)
{
    // A negative height asks for the height of the characters without the internal leading. The 36
    // is half of 72 and rounds to the nearest pixel: 10 points at 300 per inch give 3036 / 72 =
    // 42, where plain division would give 41.
    return CreateFont(-(points * perInch + 36) / 72, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_SWISS, faceName);
}

int fontLine(HDC dc, HFONT font)
{
    // The earlier font is put back, so measuring leaves the device context as it was.
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    SelectObject(dc, previous);
    return metrics.tmHeight + metrics.tmExternalLeading;
}

int textWidth(Sheet& sheet, HFONT font, const char* text, int length)
{
    // Measures in the counting pass as well, since wrapping and page breaks depend on it. The font
    // stays selected; put selects its own before it draws.
    SelectObject(sheet.dc, font);
    SIZE size{};
    GetTextExtentPoint(sheet.dc, text, length, &size);
    return size.cx;
}

void put(Sheet& sheet, HFONT font, int x, int y, const char* text, int length)
{
    // The one place where text is held back while counting, so the blocks need not ask which pass
    // they are in.
    if (!sheet.drawing || length <= 0)
        return;
    SelectObject(sheet.dc, font);
    TextOut(sheet.dc, x, y, text, length);
}

void putText(Sheet& sheet, HFONT font, int x, int y, const char* text)
{
    put(sheet, font, x, y, text, static_cast<int>(std::strlen(text)));
}

void rule(Sheet& sheet, int x1, int y, int x2)
{
    if (!sheet.drawing)
        return;
    MoveToEx(sheet.dc, x1, y, nullptr);
    LineTo(sheet.dc, x2, y);
}

// How many bytes of text make its first line within width: up to the last blank that fits,
// or as many characters as fit when one word is wider than the line (at least one).
int fitting(Sheet& sheet, HFONT font, const char* text, int length, int width)
{
    // Most values fit on one line; this spares them the measuring character by character.
    if (textWidth(sheet, font, text, length) <= width)
        return length;
    int lastBlank = 0;
    // Begins at 1 so that even a width too small for one character takes one. eachLine moves on by
    // this number and would not end if it were 0.
    int fits = 1;
    for (int n = 1; n <= length; ++n) {
        if (textWidth(sheet, font, text, n) > width)
            break;
        fits = n;
        // The blank itself belongs to the line. If "eins zwei drei" has room for ten characters,
        // the result is 10, blank included, and the next line starts at "drei".
        if (text[n - 1] == ' ')
            lastBlank = n;
    }
    return lastBlank > 0 ? lastBlank : fits;
}

// Calls line(start, length) for each line that text takes within width: its own line breaks
// ("\r\n" or "\n") first, then wrapping. Returns the number of lines.
template <typename Line>
int eachLine(Sheet& sheet, HFONT font, const char* text, int width, Line line)
{
    // The loops test at their end, so an empty text still counts as one line and a break at the
    // very end adds an empty one: "a\n" takes two lines.
    int lines = 0;
    const char* p = text;
    do {
        int length = 0;
        while (p[length] != '\0' && p[length] != '\r' && p[length] != '\n')
            ++length;
        int done = 0;
        do {
            // An empty line bypasses fitting and is passed on with length 0, so that it still
            // takes up its height.
            int n = length == 0 ? 0 : fitting(sheet, font, p + done, length - done, width);
            // Blanks at the end of a line are not shown but do count as consumed. Otherwise the
            // next line would begin with them.
            int shown = n;
            while (shown > 0 && p[done + shown - 1] == ' ')
                --shown;
            line(p + done, shown);
            ++lines;
            done += n;
        } while (done < length);
        p += length;
        // CR LF is skipped as one break, a lone CR or LF as one each. Anything else here is the
        // closing zero.
        if (p[0] == '\r' && p[1] == '\n')
            p += 2;
        else if (*p == '\n' || *p == '\r')
            ++p;
        else
            break;
    } while (true);
    return lines;
}

int lineCount(Sheet& sheet, HFONT font, const char* text, int width)
{
    // Uses the same walk as the drawing, so the height reserved from this count is the height the
    // text will take.
    return eachLine(sheet, font, text, width, [](const char*, int) {});
}

void footer(Sheet& sheet)
{
    rule(sheet, sheet.left, sheet.footTop, sheet.right);
    char left[160];
    // While counting, pages is still 0 and the page number below would be wrong, but nothing of
    // the foot is drawn in that pass.
    std::snprintf(left, sizeof left, footerFormat, MainTitle, REVUVODI_VERSION);
    const int y = sheet.footTop + pixels(sheet, 1.5);
    putText(sheet, sheet.smallFont, sheet.left, y, left);
    char right[40];
    std::snprintf(right, sizeof right, pageFormat, sheet.page, sheet.pages);
    // Measured first, so that the page number ends at the right margin whatever its number of
    // digits.
    const int width =
        textWidth(sheet, sheet.smallFont, right, static_cast<int>(std::strlen(right)));
    putText(sheet, sheet.smallFont, sheet.right - width, y, right);
}

void beginPage(Sheet& sheet)
{
    // The sheet starts with page 0, so the first call makes it 1. After a counting pass this
    // number is the total.
    ++sheet.page;
    sheet.y = sheet.top;
    if (sheet.drawing && StartPage(sheet.dc) <= 0)
        sheet.failed = true;
    if (sheet.drawing)
        SetBkMode(sheet.dc, TRANSPARENT);
}

void endPage(Sheet& sheet)
{
    // The foot belongs to the page that is ending, so it must be drawn before EndPage closes it.
    footer(sheet);
    if (sheet.drawing && EndPage(sheet.dc) <= 0)
        sheet.failed = true;
}

// Makes room for height on the page: a new page when it does not fit. True for a new page.
bool room(Sheet& sheet, int height)
{
    // At the top of a page nothing is moved, however tall the block: a fresh page would give it no
    // more room, and an empty page would be left behind.
    if (sheet.y + height <= sheet.bottom || sheet.y == sheet.top)
        return false;
    endPage(sheet);
    beginPage(sheet);
    return true;
}

// A section's heading, kept on the page with the first following pixels of its section;
// underlined unless a frame follows.
void heading(Sheet& sheet, const char* text, int following, bool underlined = true)
{
    // Called before anything is drawn, so heading and first content move to the next page
    // together. The half and third of a body line added below are not part of the request; they
    // fit into the body line that openSheet keeps free between bottom and footTop.
    room(sheet, sheet.headingLine + following);
    sheet.y += sheet.bodyLine / 2;
    putText(sheet, sheet.headingFont, sheet.left, sheet.y, text);
    sheet.y += sheet.headingLine;
    if (underlined)
        rule(sheet, sheet.left, sheet.y, sheet.right);
    sheet.y += sheet.bodyLine / 3;
}

// A label and its value beside it; the value wraps within its column.
void field(Sheet& sheet, const char* label, const char* value)
{
    const int width = sheet.right - sheet.valueColumn;
    // The value is measured before the label is drawn. A page break can then come only before
    // both, and the label stays beside its value.
    const int lines = lineCount(sheet, sheet.bodyFont, value, width);
    room(sheet, lines * sheet.bodyLine);
    putText(sheet, sheet.bodyFont, sheet.left, sheet.y, label);
    eachLine(sheet, sheet.bodyFont, value, width, [&](const char* text, int length) {
        put(sheet, sheet.bodyFont, sheet.valueColumn, sheet.y, text, length);
        sheet.y += sheet.bodyLine;
    });
}

// ---- The protocol's parts ----

void titleBlock(Sheet& sheet, const ProtocolInput& input)
{
    // The title leaves y alone, so the date can go on the same line. It is aligned to the right
    // margin and lowered by the difference of the two line heights, which brings the bottoms of
    // both lines level.
    putText(sheet, sheet.titleFont, sheet.left, sheet.y, ProtocolTitle);
    char when[40];
    char made[80];
    std::snprintf(made, sizeof made, madeAtFormat, formatWhen(input.madeAt, when, sizeof when));
    const int width = textWidth(sheet, sheet.bodyFont, made, static_cast<int>(std::strlen(made)));
    putText(sheet, sheet.bodyFont, sheet.right - width, sheet.y + sheet.titleLine - sheet.bodyLine,
            made);
    sheet.y += sheet.titleLine;
}

// The settings of the set's latest exchange: the numbers the installation was put into
// service with.
const ExchangeSettingsUsed* latestSettings(const ProtocolInput& input)
{
    // Takes the last row whatever its side or result, also one that did not reach the adapter.
    // Null when nothing is recorded; the caller then shows dashes.
    return input.count > 0 ? &input.rows[input.count - 1].used : nullptr;
}

void installationBlock(Sheet& sheet, const ProtocolInput& input)
{
    // Asks for three body lines, one for each field below, so the heading is not left alone at the
    // foot of a page.
    heading(sheet, installationHeading, 3 * sheet.bodyLine);
    field(sheet, setLabel, input.setName ? input.setName : "");
    const ExchangeSettingsUsed* used = latestSettings(input);
    char number[64];
    char msn[24];
    field(sheet, eibNumberLabel,
          used ? fieldText(used->dialNumber, number, sizeof number) : unknownText);
    field(sheet, pcNumberLabel, used ? fieldText(used->localMsn, msn, sizeof msn) : unknownText);
}

void orNone(const char* value, const char* none, char* text, int size)
{
    // value must not lie in text, since snprintf may not copy between overlapping buffers. The
    // callers read the field into a buffer of its own first.
    std::snprintf(text, static_cast<std::size_t>(size), "%s", value[0] != '\0' ? value : none);
}

void exchangeFields(Sheet& sheet, const ProtocolRow& row)
{
    const ExchangeOutcome& outcome = row.outcome;
    const ExchangeSettingsUsed& used = row.used;
    char when[40];
    // Used for one field after another; each is laid out before the next text overwrites it.
    char text[700];
    std::snprintf(text, sizeof text, actionFormat, exchangeActionName(outcome.action),
                  formatWhen(outcome.startedAt, when, sizeof when));
    field(sheet, actionLabel, text);
    field(sheet, resultLabel, describeOutcome(outcome, text, sizeof text));
    char port[16], device[260], speed[16];
    // The names come from the profile, which may hold anything: shown escaped.
    const std::string shownPort =
        EscapeText(fieldText(used.portName, port, sizeof port), TEXT_ANSI);
    const std::string shownDevice =
        EscapeText(fieldText(used.device, device, sizeof device), TEXT_ANSI);
    std::snprintf(text, sizeof text, portFormat, shownPort.c_str(), shownDevice.c_str(),
                  fieldText(used.baudText, speed, sizeof speed));
    field(sheet, portLabel, text);
    char reply[40];
    orNone(fieldText(outcome.firmwareReply, reply, sizeof reply), noReplyText, text, sizeof text);
    field(sheet, firmwareLabel, text);
    char command[104];
    fieldText(outcome.registerCommand, command, sizeof command);
    // An empty command means that nothing was sent, so both fields say so. When there was a
    // command but it carries no number, the MSN field says that the MSN is switched off.
    if (command[0] == '\0') {
        field(sheet, msnLabel, notSentText);
        field(sheet, registersLabel, notSentText);
    } else {
        char number[104];
        sentMsn(command, number, sizeof number);
        field(sheet, msnLabel, number[0] != '\0' ? number : noMsnText);
        field(sheet, registersLabel, sentRegisters(command, text, sizeof text));
    }
    char line[260];
    orNone(fieldText(outcome.eibLine, line, sizeof line), notReadText, text, sizeof text);
    field(sheet, eibLineLabel, text);
    // The dialled number and the connection line are shown for the PC side only.
    if (outcome.side == PcSide) {
        char dialled[48];
        orNone(fieldText(used.dialNumber, dialled, sizeof dialled), unknownText, text, sizeof text);
        field(sheet, dialledLabel, text);
        orNone(fieldText(outcome.dialLine, line, sizeof line), noReplyText, text, sizeof text);
        field(sheet, connectLabel, text);
    }
}

void sideBlock(Sheet& sheet, const ProtocolInput& input, short side, int configured, int checked)
{
    heading(sheet, exchangeSideName(side), 4 * sheet.bodyLine);
    // Both are row indexes, with -1 for none; 0 is the first row and therefore valid.
    if (configured < 0 && checked < 0) {
        field(sheet, resultLabel, notDoneText);
        return;
    }
    // The two parts are independent: a side that was checked but not configured shows its check
    // alone.
    if (configured >= 0)
        exchangeFields(sheet, input.rows[configured]);
    if (checked >= 0) {
        const ExchangeOutcome& check = input.rows[checked].outcome;
        char when[40];
        char described[600];
        char text[700];
        // The format for side and outcome serves here with the time in the first place. The
        // outcome keeps its line breaks, which field turns into lines of their own.
        std::snprintf(text, sizeof text, sideOutcomeFormat,
                      formatWhen(check.startedAt, when, sizeof when),
                      describeOutcome(check, described, sizeof described));
        field(sheet, checkLabel, text);
    }
}

void verdictBlock(Sheet& sheet, const InstallationVerdict& verdict)
{
    const int pad = pixels(sheet, 2.5);
    const int width = sheet.right - sheet.left - 2 * pad;
    // Measured with the font and width that draw it below, so that heading and frame are kept
    // together on one page.
    const int lines = lineCount(sheet, sheet.boldFont, verdict.text, width);
    const int height = lines * sheet.bodyLine + 2 * pad;
    heading(sheet, verdictHeading, height, false);
    // Taken after the heading, which may have started a new page; an earlier value could belong to
    // the page before.
    const int top = sheet.y;
    sheet.y += pad;
    eachLine(sheet, sheet.boldFont, verdict.text, width, [&](const char* text, int length) {
        put(sheet, sheet.boldFont, sheet.left + pad, sheet.y, text, length);
        sheet.y += sheet.bodyLine;
    });
    sheet.y += pad;
    if (sheet.drawing) {
        // Drawn last, when y has reached the lower edge. The pen is half a millimetre wide, 6
        // pixels at 300 per inch.
        HPEN frame = CreatePen(PS_SOLID, pixels(sheet, 0.5), RGB(0, 0, 0));
        HGDIOBJ previous = SelectObject(sheet.dc, frame);
        MoveToEx(sheet.dc, sheet.left, top, nullptr);
        LineTo(sheet.dc, sheet.right, top);
        LineTo(sheet.dc, sheet.right, sheet.y);
        LineTo(sheet.dc, sheet.left, sheet.y);
        LineTo(sheet.dc, sheet.left, top);
        // The old pen goes back first, because a pen still selected must not be deleted and rule
        // draws with whatever pen is selected.
        SelectObject(sheet.dc, previous);
        DeleteObject(frame);
    }
}

// The columns of the list, in millimetres from the left margin.
struct Column {
    const char* title;
    double at;
};
// listBlock reaches these by index, with 4 as the result, so the order is fixed. The distance to
// the next entry is the room a column has: 36 mm for date and time. The result runs from 94 mm to
// the right margin and is the one that wraps.
const Column columns[] = {
    {whenColumn, 0}, {sideColumn, 36}, {actionColumn, 56}, {portColumn, 80}, {resultColumn, 94},
};

void listHead(Sheet& sheet)
{
    for (const Column& column : columns)
        putText(sheet, sheet.smallBoldFont, sheet.left + pixels(sheet, column.at), sheet.y,
                column.title);
    sheet.y += sheet.smallLine;
    rule(sheet, sheet.left, sheet.y, sheet.right);
    sheet.y += sheet.smallLine / 4;
}

void listBlock(Sheet& sheet, const ProtocolInput& input)
{
    heading(sheet, listHeading, 3 * sheet.smallLine);
    // Without rows there are no column titles either, just the one sentence.
    if (input.count == 0) {
        putText(sheet, sheet.bodyFont, sheet.left, sheet.y, noExchangesText);
        sheet.y += sheet.bodyLine;
        return;
    }
    listHead(sheet);
    const int resultAt = sheet.left + pixels(sheet, columns[4].at);
    const int resultWidth = sheet.right - resultAt;
    // Every row is listed, also those that judgeInstallation passes over because they did not
    // reach the adapter.
    for (int i = 0; i < input.count; ++i) {
        const ExchangeOutcome& outcome = input.rows[i].outcome;
        char result[600];
        describeOutcome(outcome, result, sizeof result);
        const int lines = lineCount(sheet, sheet.smallFont, result, resultWidth);
        // A row is not split across pages. On a new page y is at the top, so the call of room
        // inside heading cannot start another page.
        if (room(sheet, lines * sheet.smallLine)) {
            heading(sheet, listContinuedHeading, 2 * sheet.smallLine);
            listHead(sheet);
        }
        char when[40];
        char port[16];
        putText(sheet, sheet.smallFont, sheet.left, sheet.y,
                formatWhen(outcome.startedAt, when, sizeof when));
        putText(sheet, sheet.smallFont, sheet.left + pixels(sheet, columns[1].at), sheet.y,
                exchangeSideName(outcome.side));
        putText(sheet, sheet.smallFont, sheet.left + pixels(sheet, columns[2].at), sheet.y,
                exchangeActionName(outcome.action));
        putText(sheet, sheet.smallFont, sheet.left + pixels(sheet, columns[3].at), sheet.y,
                fieldText(input.rows[i].used.portName, port, sizeof port));
        // Comes last because it moves y; the other cells of the row need y at the row's first
        // line.
        eachLine(sheet, sheet.smallFont, result, resultWidth, [&](const char* text, int length) {
            put(sheet, sheet.smallFont, resultAt, sheet.y, text, length);
            sheet.y += sheet.smallLine;
        });
    }
}

// Margins from the paper's edges, whatever part of it the printer cannot reach.
Sheet openSheet(HDC dc, bool drawing)
{
    // All zero at first: page must start at 0 for beginPage to count from 1, and failed must start
    // as false.
    Sheet sheet{};
    sheet.dc = dc;
    sheet.drawing = drawing;
    // The order matters from here on: pixels and the fonts need perInch, the line heights need the
    // fonts, and the margins need both.
    sheet.perInch = GetDeviceCaps(dc, LOGPIXELSY);
    if (sheet.perInch <= 0)
        sheet.perInch = 300;
    const int width = GetDeviceCaps(dc, HORZRES);
    const int height = GetDeviceCaps(dc, VERTRES);
    // A device that reports no paper size has its drawable area taken as the paper.
    const int paperWidth =
        GetDeviceCaps(dc, PHYSICALWIDTH) > 0 ? GetDeviceCaps(dc, PHYSICALWIDTH) : width;
    const int paperHeight =
        GetDeviceCaps(dc, PHYSICALHEIGHT) > 0 ? GetDeviceCaps(dc, PHYSICALHEIGHT) : height;
    const int offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
    const int offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    sheet.titleFont = protocolFont(sheet.perInch, 16, FW_BOLD);
    sheet.headingFont = protocolFont(sheet.perInch, 11, FW_BOLD);
    sheet.bodyFont = protocolFont(sheet.perInch, 10, FW_NORMAL);
    sheet.boldFont = protocolFont(sheet.perInch, 10, FW_BOLD);
    sheet.smallFont = protocolFont(sheet.perInch, 8, FW_NORMAL);
    sheet.smallBoldFont = protocolFont(sheet.perInch, 8, FW_BOLD);
    sheet.titleLine = fontLine(dc, sheet.titleFont);
    sheet.headingLine = fontLine(dc, sheet.headingFont);
    sheet.bodyLine = fontLine(dc, sheet.bodyFont);
    sheet.smallLine = fontLine(dc, sheet.smallFont);
    auto clamp = [](int value, int low, int high) {
        return value < low ? low : value > high ? high : value;
    };
    // Coordinates begin at the printable area, not at the paper's edge, so the part the printer
    // cannot reach is subtracted: at 300 per inch a margin of 236 pixels with an offset of 50 lies
    // at 186. The clamp keeps the margins inside the printable area and the right one from falling
    // left of the left one.
    sheet.left = clamp(pixels(sheet, 20) - offsetX, 0, width);
    sheet.right = clamp(paperWidth - pixels(sheet, 15) - offsetX, sheet.left, width);
    sheet.top = clamp(pixels(sheet, 15) - offsetY, 0, height);
    const int foot = clamp(paperHeight - pixels(sheet, 12) - offsetY, sheet.top, height);
    // The foot is built upwards from its lower edge: one small line of text, 1.5 mm of space, then
    // the rule.
    sheet.footTop = foot - sheet.smallLine - pixels(sheet, 1.5);
    sheet.bottom = sheet.footTop - sheet.bodyLine;
    sheet.valueColumn = sheet.left + pixels(sheet, 50);
    return sheet;
}

void closeSheet(Sheet& sheet)
{
    // A font still selected in a device context must not be deleted, so a stock font takes its
    // place first.
    SelectObject(sheet.dc, GetStockObject(SYSTEM_FONT));
    for (HFONT font : {sheet.titleFont, sheet.headingFont, sheet.bodyFont, sheet.boldFont,
                       sheet.smallFont, sheet.smallBoldFont})
        DeleteObject(font);
}

void layOut(Sheet& sheet, const ProtocolInput& input, const InstallationVerdict& verdict)
{
    // Both passes run exactly these steps. A block that took different heights in the two passes
    // would make the page total in the foot wrong.
    beginPage(sheet);
    titleBlock(sheet, input);
    installationBlock(sheet, input);
    sideBlock(sheet, input, EibSide, verdict.eibConfigured, verdict.eibChecked);
    // Checks are tracked for the EIB side only, so there is none to pass here.
    sideBlock(sheet, input, PcSide, verdict.pcConfigured, -1);
    verdictBlock(sheet, verdict);
    listBlock(sheet, input);
    endPage(sheet);
}

} // namespace

void judgeInstallation(const ProtocolRow* rows, int count, InstallationVerdict* verdict)
{
    *verdict = InstallationVerdict{};
    // -1 means that no such row exists; 0 would name the first one.
    verdict->eibConfigured = verdict->eibChecked = verdict->pcConfigured = -1;
    for (int i = 0; i < count; ++i) {
        const ExchangeOutcome& outcome = rows[i].outcome;
        // Such a row leaves the earlier result standing: an EIB side configured in row 0 stays
        // done when the port does not open in row 1.
        if (!reachedAdapter(outcome))
            continue;
        // The last configuring exchange counts, even if it failed. A success in row 0 followed by
        // a timeout in row 3 makes the side failed, since the later attempt did reach the adapter.
        if (outcome.side == PcSide && outcome.action == ConfigureAction) {
            verdict->pcConfigured = i;
        } else if (outcome.side == EibSide && outcome.action == ConfigureAction) {
            verdict->eibConfigured = i;
            // An earlier check describes the adapter as it was before this configuration, so it no
            // longer counts. With a check in row 1 and a configuration in row 2, no check is
            // reported.
            verdict->eibChecked = -1;
        } else if (outcome.side == EibSide && checkTells(outcome)) {
            verdict->eibChecked = i;
        }
    }
    // A check writes nothing, so it does not configure the side: the verdict stands on the
    // configuring exchanges, and a later check is told beside it.
    const int eibLatest = verdict->eibConfigured;
    if (eibLatest >= 0)
        verdict->eibState = eibDone(rows[eibLatest].outcome.kind) ? SideDone : SideFailed;
    // For the PC side only an established connection counts as done; any other ending is a
    // failure.
    if (verdict->pcConfigured >= 0)
        verdict->pcState =
            rows[verdict->pcConfigured].outcome.kind == Connected ? SideDone : SideFailed;
    verdict->complete = verdict->eibState == SideDone && verdict->pcState == SideDone;

    if (verdict->complete) {
        appendLine(verdict, completeText);
    } else {
        appendLine(verdict, openText);
        // A side that is done gets no line here, so the list under the heading names just what is
        // still open.
        if (verdict->eibState == SideNotDone)
            appendLine(verdict, eibNotDoneText);
        else if (verdict->eibState == SideFailed)
            appendSideLine(verdict, rows[eibLatest].outcome);
        if (verdict->pcState == SideNotDone)
            appendLine(verdict, pcNotDoneText);
        else if (verdict->pcState == SideFailed)
            appendSideLine(verdict, rows[verdict->pcConfigured].outcome);
    }
    // Stands outside the branch above, so the note appears as well when the PC side is still open.
    if (verdict->eibState == SideDone && verdict->eibConfigured >= 0 &&
        rows[verdict->eibConfigured].outcome.kind == EibConfiguredPartly)
        appendLine(verdict, partlyText);
    // The check is reported but changes neither state nor complete: a difference found later does
    // not undo a finished installation.
    if (verdict->eibChecked >= 0) {
        const ExchangeOutcome& check = rows[verdict->eibChecked].outcome;
        char when[40];
        char described[400];
        oneLine(check, described, sizeof described);
        char line[512];
        std::snprintf(line, sizeof line, checkedFormat,
                      formatWhen(check.startedAt, when, sizeof when), described);
        appendLine(verdict, line);
    }
}

LPSTR sentMsn(const char* registerCommand, LPSTR text, int size)
{
    const char prefix[] = "AT$M=";
    text[0] = '\0';
    // The 5 is the length of the prefix. A command that begins in any other way gives an empty
    // text, which exchangeFields shows as a switched-off MSN.
    if (registerCommand == nullptr || std::strncmp(registerCommand, prefix, 5) != 0)
        return text;
    const char* number = registerCommand + 5;
    // The number ends at the line break or at the end of the command: "AT$M=123\nXYZ" gives "123".
    const std::size_t length = std::strcspn(number, "\n");
    std::snprintf(text, static_cast<std::size_t>(size), "%.*s", static_cast<int>(length), number);
    return text;
}

LPSTR sentRegisters(const char* registerCommand, LPSTR text, int size)
{
    text[0] = '\0';
    if (registerCommand == nullptr)
        return text;
    // The registers stand on the line after the first break, or on the only line when there is no
    // break. From "AT$M=123\nXYZ  " this takes "XYZ", without the blanks at its end. A third line
    // would be left out.
    const char* line = std::strchr(registerCommand, '\n');
    line = line != nullptr ? line + 1 : registerCommand;
    std::size_t length = std::strcspn(line, "\n");
    while (length > 0 && line[length - 1] == ' ')
        --length;
    std::snprintf(text, static_cast<std::size_t>(size), "%.*s", static_cast<int>(length), line);
    return text;
}

LPSTR formatWhen(std::int64_t milliseconds, LPSTR text, int size)
{
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    const std::tm* local = std::localtime(&seconds);
    // strftime returns 0 when the text does not fit and leaves the buffer undefined, so the dash
    // replaces it. The date and time need 20 bytes with the closing zero.
    if (local == nullptr ||
        std::strftime(text, static_cast<std::size_t>(size), "%d.%m.%Y %H:%M:%S", local) == 0)
        std::snprintf(text, static_cast<std::size_t>(size), "%s", unknownText);
    return text;
}

int drawProtocol(HDC dc, const ProtocolInput* input)
{
    InstallationVerdict verdict;
    judgeInstallation(input->rows, input->count, &verdict);
    // Counts on the same device context that will draw, so fonts, widths and page size agree in
    // both passes.
    Sheet counting = openSheet(dc, false);
    layOut(counting, *input, verdict);
    closeSheet(counting);
    Sheet drawing = openSheet(dc, true);
    // Must be set before the second layout, whose first foot already prints the total.
    drawing.pages = counting.page;
    layOut(drawing, *input, verdict);
    closeSheet(drawing);
    return drawing.failed ? -1 : drawing.page;
}

int printProtocol(HDC dc, const ProtocolInput* input)
{
    char name[160];
    std::snprintf(name, sizeof name, documentFormat, ProtocolTitle,
                  input->setName ? input->setName : "");
    // With no output name the job goes to the device of dc. The caller owns dc, and it is not
    // deleted here.
    DOCINFO info{sizeof(DOCINFO), name, nullptr};
    if (StartDoc(dc, &info) <= 0)
        return -1;
    // The job has been started by now, so a failure has to abort it. A failed StartDoc above
    // leaves no job to end.
    if (drawProtocol(dc, input) < 0) {
        AbortDoc(dc);
        return -1;
    }
    return EndDoc(dc) > 0 ? 0 : -1;
}

int writeProtocolPdf(const ProtocolInput* input, const char* path)
{
    // This device context is created here, so it is deleted here too, after success and failure
    // alike.
    HDC dc = CreateDC("PDF", nullptr, nullptr, nullptr);
    if (dc == nullptr)
        return -1;
    char name[160];
    std::snprintf(name, sizeof name, documentFormat, ProtocolTitle,
                  input->setName ? input->setName : "");
    DOCINFO info{sizeof(DOCINFO), name, path};
    // Stays -1 until EndDoc has succeeded; a job that was drawn but could not be finished counts
    // as failed.
    int result = -1;
    if (StartDoc(dc, &info) > 0) {
        if (drawProtocol(dc, input) < 0)
            AbortDoc(dc);
        else if (EndDoc(dc) > 0)
            result = 0;
    }
    DeleteDC(dc);
    return result;
}
