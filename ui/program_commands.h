// SPDX-License-Identifier: MIT
// What the main window offers that the program's own parts carry out: the commissioning
// protocol and its dialog live in program/, which ui/ may not reach. The program fills this
// record at start-up, before the window is made; the menu command calls through it. A member
// left null: the command does nothing.
#pragma once

struct ProgramCommandsRecord {
    void (*runProtocolDialog)(); // "Protokoll...": the sets, print, save as PDF
};

extern ProgramCommandsRecord ProgramCommands;
