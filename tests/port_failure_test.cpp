// SPDX-License-Identifier: MIT
// A port that does not open, as the user meets it: the real error box with the reason as its
// second line (and a screenshot of it), the same line on stderr and in the exchange log, and
// the interface dialog offered afterwards as before.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "gui_helpers.h"
#include "link/adapter_port.h"
#include "link/exchange_dialog.h"
#include "platform/testhooks.h"
#include "platform/windows.h"
#include "program_fixture.h"
#include "revuvodi_version.h"
#include "settings/current_settings.h"
#include "test_files.h"
#include "ui/dialog_runners.h"
#include "ui/program_handles.h"

namespace
{

class PortFailure : public testing::Test
{
  protected:
    std::string folder;

    void SetUp() override
    {
        char dir[] = "/tmp/revuvodi-portfail-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        folder = dir;
        setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/state").c_str(), 1);
        PlatformSetProfilePath((folder + "/win.ini").c_str());
        instanceHandle = PlatformInstance();
        seedExchangeSettings();
        copyField(CurrentSettings.portName, "COM2");
        AdapterPort.commId = -1;
    }
    void TearDown() override
    {
        PlatformSetDialogHook(nullptr);
        PlatformSetProfilePath(nullptr);
        removeTree(folder);
    }
};

TEST_F(PortFailure, MissingDeviceShowsWhyOnScreenOnStderrAndInTheLog)
{
    std::string device = folder + "/ttyUSB0";
    WriteProfileString("SerialDevices", "COM2", device.c_str());

    // The real box: photographed and answered once it is up.
    QString shownText;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QMessageBox* box = shownBox();
        if (box == nullptr)
            return;
        shownText = box->text();
        std::string shot = screenshotPath("port-missing-box.png");
        EXPECT_TRUE(box->grab().save(QString::fromStdString(shot), "PNG")) << shot;
        box->buttons().first()->click();
        watch.stop();
    });
    watch.start(50);
    std::vector<std::string> offered;
    PlatformSetDialogHook([&](HWND dialog) {
        offered.push_back(captionOf(dialog));
        EndDialog(dialog, IDCANCEL);
    });

    testing::internal::CaptureStderr();
    runPcSideExchange();
    std::string said = testing::internal::GetCapturedStderr();

    std::string reasonUtf8 = device + " ist nicht vorhanden: Kabel prüfen, siehe revuvodi --ports";
    EXPECT_EQ(shownText.toStdString(), "kann COM2 nicht öffnen\n" + reasonUtf8);
    // Qt's offscreen platform may say things of its own on stderr; ours is one line.
    EXPECT_EQ(said.find("revuvodi: "), said.rfind("revuvodi: ")) << said;
    EXPECT_NE(said.find("revuvodi: kann COM2 nicht öffnen: " + reasonUtf8 + "\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(offered, std::vector<std::string>{"Konfiguration "}) << "offered as before";
    EXPECT_LT(AdapterPort.commId, 0);

    std::string log = readAll(folder + "/state/revuvodi/exchange.log");
    EXPECT_NE(log.find(" === revuvodi " REVUVODI_VERSION ", PC-Seite, COM2 = " + device +
                       ", 9600 Baud\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" -- kann COM2 nicht öffnen: " + reasonUtf8 + "\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find(" == nicht gestartet\n"), std::string::npos) << log;
}

} // namespace
