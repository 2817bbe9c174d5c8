// SPDX-License-Identifier: MIT
// The exchange fixture: the adapter in memory that answers from its table, and the SEND
// dialog driven tick by tick.
#include "exchange_fixture.h"

#include "ui/dialog_runners.h"

// Replaces the adapter and the clock, so an exchange runs in memory without waiting. The dialog
// writes to a MemoryCommDevice attached as COM1, answer() turns each complete line into a reply,
// and tick() sends one timer message and then lets the adapter answer. A reply is therefore seen
// by the dialog on the following tick at the earliest. SetUp() resets the shared exchange state
// and installs hooks that record boxes and close other dialogs; TearDown() closes the port before
// detaching the device.
FakeAdapter::FakeAdapter()
{
    replies["ATI"] = "\r\n210-2\r\n\r\nOK\r\n";
    replies["AT&V"] = "\r\nACTIVE PROFILE:\r\nE0 Q0 V1\r\nS96:032 EIB-Protokoll erlaubt\r\n"
                      "S27:000 S28:000\r\n\r\nOK\r\n";
}

// Reads on from seen, so no byte is answered twice, and keeps an unfinished line in partial until
// its line end arrives. "AT$M=12\nATS27=0\n" gets two OK replies.
void FakeAdapter::answer()
{
    while (seen < device.received.size()) {
        char c = device.received[seen++];
        if (c != '\n') {
            partial += c;
            continue;
        }
        // The table goes first, so a test can override any command, even a dial. ATD must be
        // tested before AT, which it also begins with. Other lines get no reply.
        auto it = replies.find(partial);
        if (it != replies.end())
            device.feed(it->second);
        else if (partial.rfind("ATD", 0) == 0)
            device.feed(dialReply);
        else if (partial.rfind("AT", 0) == 0)
            device.feed("\r\nOK\r\n");
        partial.clear();
    }
}

void FakeAdapter::reset()
{
    // Assigned in place, so the address attached to COM1 stays valid. The reply table is kept.
    device = MemoryCommDevice{};
    seen = 0;
    partial.clear();
}

void ExchangeTest::SetUp()
{
    seedExchangeSettings();
    pcExchange = AtExchange{};
    eibExchange = AtExchange{};
    eibCheckExchange = AtExchange{};
    AdapterPort.commId = -1;
    instanceHandle = PlatformInstance();
    mainWindow = nullptr;
    connectExchangeHost(); // the settings dialogs the exchange offers are the program's own
    PlatformAttachMemoryComm("COM1", &adapter.device);
    // The settings dialogs that an exchange may open are closed as soon as they show.
    PlatformSetDialogHook([this](HWND opened) {
        std::string caption = captionOf(opened);
        // open() sets dialog only after CreateDialog returns, so until then the caption has to
        // identify the SEND dialog.
        if (caption == "Senden zum Trivo21" || opened == dialog)
            return;
        otherDialogs.push_back(caption);
        // Posted, not sent, so the dialog gets it from its message queue after this hook has
        // returned.
        PostMessage(opened, WM_COMMAND, IDCANCEL, 0);
    });
    PlatformSetMessageBoxHook([this](HWND, LPCSTR text, LPCSTR caption, UINT type) {
        // The bytes received so far are copied, which shows what had been sent when the box
        // appeared.
        boxes.push_back({text, caption, type, adapter.device.received});
        return IDOK;
    });
}

void ExchangeTest::TearDown()
{
    // The handle may belong to a window that is already gone.
    if (dialog != nullptr && IsWindow(dialog))
        DestroyWindow(dialog);
    closeAdapterPort();
    PlatformAttachMemoryComm("COM1", nullptr);
    PlatformSetMessageBoxHook(nullptr);
    PlatformSetDialogHook(nullptr);
}

void ExchangeTest::open(DLGPROC dialogProcedure)
{
    procedure = dialogProcedure;
    exchange = dialogProcedure == pcSideExchangeProc ? &pcExchange
               : dialogProcedure == eibCheckProc     ? &eibCheckExchange
                                                     : &eibExchange;
    dialog = CreateDialog(instanceHandle, "Send", nullptr, procedure);
    ASSERT_NE(dialog, nullptr);
}

void ExchangeTest::openEibSide()
{
    open(eibSideExchangeProc);
}

void ExchangeTest::openEibCheck()
{
    open(eibCheckProc);
}

void ExchangeTest::nextCase()
{
    if (dialog != nullptr && IsWindow(dialog))
        DestroyWindow(dialog);
    adapter.reset();
}

void ExchangeTest::tick(int count)
{
    for (int i = 0; i < count; ++i) {
        SendMessage(dialog, WM_TIMER, ExchangeTimer, 0);
        adapter.answer();
    }
}

// Leaves the adapter silent; what it received waits for the next answer().
void ExchangeTest::rawTick(int count)
{
    for (int i = 0; i < count; ++i)
        SendMessage(dialog, WM_TIMER, ExchangeTimer, 0);
}

// Gives the number of ticks used, at least 1, or -1 when the limit is reached first.
int ExchangeTest::runToEnd(int limit)
{
    for (int ticks = 1; ticks <= limit; ++ticks) {
        tick();
        if (ended())
            return ticks;
    }
    return -1;
}

std::string ExchangeTest::text(int id)
{
    return itemText(dialog, id);
}

std::string configureStream(const std::string& registerCommand)
{
    return std::string("AT\nAT&F\nATE0Q0\n") + "ATI\n" + registerCommand + "\n" + "AT&V\n";
}
