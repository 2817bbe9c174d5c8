// SPDX-License-Identifier: MIT
// Menus from templates, and the three-dimensional dialog look.
//
//   LoadMenu(instance, name)         the menu resource (name without regard to case), or nullptr
//   SetMenu(window, menu)            attaches the menu bar; FALSE for a bad window
//   GetMenu(window)                  the attached menu, or nullptr
//   CheckMenuItem(menu, id, flags)   MF_CHECKED / MF_UNCHECKED (by command); the previous state
//                                    (MF_CHECKED or MF_UNCHECKED), or -1 when there is no such item
//   GetMenuString(menu, id, buffer, size, MF_BYCOMMAND)  the item's text (Windows-1252, with
//                                    its '&'), at most size-1 bytes; the bytes copied, 0 when
//                                    there is no such item
//   Ctl3dRegister, Ctl3dAutoSubclass, Ctl3dUnregister
//                                    grey dialog faces with raised and sunken controls for
//                                    every dialog; TRUE
//
// Choosing an item sends WM_COMMAND with its id to the window. "&" marks the mnemonic: Alt
// and the letter open a pop-up, the letter chooses an item in an open pop-up.
#pragma once

#include "platform/types.h"

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;

// One item of a menu template: a command (text and id), a separator (text nullptr), or a
// pop-up (items not nullptr).
struct MenuItemTemplate {
    LPCSTR text;
    UINT id;
    const MenuItemTemplate* items;
    int itemCount;
};

struct MenuTemplate {
    LPCSTR name;
    const MenuItemTemplate* items; // the pop-ups of the menu bar
    int itemCount;
};

// Kept with the other resources (resource.cpp); PlatformFindMenu in resource.h finds it.
void PlatformRegisterMenu(const MenuTemplate* menuTemplate);

HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
BOOL SetMenu(HWND window, HMENU menu);
HMENU GetMenu(HWND window);
int CheckMenuItem(HMENU menu, UINT id, UINT flags);
int GetMenuString(HMENU menu, UINT id, LPSTR buffer, int size, UINT flags);

BOOL Ctl3dRegister(HINSTANCE instance);
BOOL Ctl3dAutoSubclass(HINSTANCE instance);
BOOL Ctl3dUnregister(HINSTANCE instance);
