// SPDX-License-Identifier: MIT
// The interface dialog's COM list names, in its tooltip, the device of the COM name in view,
// whichever way the list came to show it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWidget>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/testhooks.h"
#include "platform/windows.h"
#include "program_fixture.h"
#include "resources/resource_ids.h"
#include "settings/current_settings.h"
#include "ui/dialog_runners.h"
#include "ui/interface_dialog.h"
#include "ui/program_handles.h"

namespace
{

std::string tipOver(QWidget* widget)
{
    QToolTip::hideText();
    QPoint at(widget->width() / 2, widget->height() / 2);
    QHelpEvent ask(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &ask);
    return QToolTip::text().toStdString();
}

TEST(InterfaceTooltip, NamesTheDeviceOfTheComNameInView)
{
    ScratchProfile profile("revuvodi-tip");
    WriteProfileString("SerialDevices", "COM2", "/dev/serial/by-id/usb-adapter-if00-port0");
    instanceHandle = PlatformInstance();
    CurrentSettings = CurrentSettingsRecord{};
    copyField(CurrentSettings.portName, "COM1");
    copyField(CurrentSettings.baudText, "9600");

    HWND dialog = CreateDialog(instanceHandle, "Konfiguration", nullptr, interfaceDialogProc);
    ASSERT_NE(dialog, nullptr);
    QWidget* list = PlatformWidget(GetDlgItem(dialog, InterfaceControls::portList));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(tipOver(list), "COM1: /dev/ttyS0 (Voreinstellung)");

    SendDlgItemMessage(dialog, InterfaceControls::portList, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(tipOver(list), "COM2: /dev/serial/by-id/usb-adapter-if00-port0");

    // Scrolled with its bar, the list tells the dialog nothing; the tip still follows.
    QScrollBar* bar = list->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    bar->setValue(2);
    ASSERT_EQ(SendDlgItemMessage(dialog, InterfaceControls::portList, LB_GETTOPINDEX, 0, 0), 2);
    EXPECT_EQ(tipOver(bar), "COM3: /dev/ttyS2 (Voreinstellung)");

    DestroyWindow(dialog);
}

} // namespace
