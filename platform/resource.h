// SPDX-License-Identifier: MIT
// Resources compiled into the program, found by name without regard to case.
//
//   PlatformRegisterDialog(template)           a dialog template for DialogBox/CreateDialog
//   PlatformRegisterBitmap(name, bytes, size)  a bitmap as the bytes of a .bmp file
//   PlatformRegisterIcon(name, bytes, size)    an icon as the bytes of a .bmp file (32x32)
//
// The files under resources/ register themselves at start-up through a static
// PlatformResources object; a later registration of the same name replaces the earlier.
#pragma once

#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/types.h"

void PlatformRegisterDialog(const DialogTemplate* dialogTemplate);
void PlatformRegisterBitmap(LPCSTR name, const unsigned char* bytes, std::size_t size);
void PlatformRegisterIcon(LPCSTR name, const unsigned char* bytes, std::size_t size);

const DialogTemplate* PlatformFindDialog(LPCSTR name);
// The menu template registered with PlatformRegisterMenu (declared in menu.h), or nullptr.
const MenuTemplate* PlatformFindMenu(LPCSTR name);

// Runs a registration function once at static initialisation.
struct PlatformResources {
    explicit PlatformResources(void (*registerAll)()) { registerAll(); }
};

// For the platform's own use: the registered bytes of a bitmap or icon; FALSE when missing.
BOOL PlatformFindBitmapBytes(LPCSTR name, const unsigned char** bytes, std::size_t* size);
BOOL PlatformFindIconBytes(LPCSTR name, const unsigned char** bytes, std::size_t* size);
