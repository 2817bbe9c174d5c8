// SPDX-License-Identifier: MIT
// The ids the program and its resources share: the commands of the main menu and the
// button bar, and the controls of the dialogs that the program's procedures address.
// Controls that no procedure addresses (frames, group boxes, labels) keep their literal
// ids in the templates.
#pragma once

#include "platform/windows.h"

// Commands of the main menu "MYMENU" and of the button bar.
constexpr WPARAM IDM_CONFIG = 2222;
constexpr WPARAM IDM_PARAMS = 2223;
constexpr WPARAM IDM_SEND_PC = 2224;
constexpr WPARAM IDM_SEND_EIB = 2225;
constexpr WPARAM IDM_CHECK_EIB = 2226; // the check of the EIB side's adapter, which writes nothing
constexpr WPARAM IDM_ABOUT = 2230;
constexpr WPARAM IDM_HELP = 2231;
constexpr WPARAM IDM_BIG_BUTTONS = 2300;
constexpr WPARAM IDM_SMALL_BUTTONS = 2301;
constexpr WPARAM IDM_PROTOCOL = 2240;   // the commissioning protocol, last in the first menu
constexpr WPARAM IDM_CHECK_PORT = 8888; // posted by the main window itself, not in the menu
constexpr WPARAM IDM_EXIT = 9999;

// Controls of the exchange dialog "SEND".
constexpr int ExchangeButton = 1;
constexpr int CommandField = 101;
constexpr int ReplyField = 102;
constexpr int GaugeControl = 103;
constexpr int StatusField = 104;

// Controls of the interface dialog "KONFIGURATION".
namespace InterfaceControls
{
constexpr int portList = 101;
constexpr int speedList = 102;
constexpr int msnField = 103;
constexpr int helpButton = 3;
constexpr int switchPicture = 888;
constexpr int boxPicture = 889;
} // namespace InterfaceControls

// Controls of the parameter-set dialog "PARAMETER".
namespace ParameterControls
{
constexpr int subscriberField = 101;
constexpr int hangUpList = 102;
constexpr int standbyList = 103;
constexpr int nameBox = 104;
constexpr int areaField = 105;
constexpr int firstRadio = 109;  // no zero before the caller's number
constexpr int middleRadio = 110; // "0"
constexpr int lastRadio = 111;   // "00"
constexpr int msnOffBox = 112;
constexpr int deleteButton = 3;
constexpr int helpButton = 4;
} // namespace ParameterControls

// Controls of the protocol dialog "PROTOKOLL".
namespace ProtocolControls
{
constexpr int setBox = 101;        // the set whose protocol is made
constexpr int overviewField = 102; // every set with its latest outcome
constexpr int printButton = 103;
constexpr int pdfButton = 104;
} // namespace ProtocolControls

// The logo of the about box "INFO".
constexpr int LogoPicture = 106;
