// SPDX-License-Identifier: MIT
// Basic types, handles and records of the platform layer.
//
//   BOOL, BYTE, WORD, DWORD, UINT, LONG, WPARAM, LPARAM, LRESULT   integer types
//   LPSTR, LPCSTR                                                   Windows-1252 byte strings
//   HWND, HINSTANCE, HDC, HGDIOBJ, HBITMAP, HBRUSH, HMENU, HICON,   opaque handles; 0 (nullptr)
//   HCURSOR                                                         means "none" or "failed"
//   RECT, POINT, MSG, MINMAXINFO, PAINTSTRUCT, DRAWITEMSTRUCT       records
//   LOWORD, HIWORD, MAKELONG, MAKELPARAM                            word packing
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = unsigned char;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ATOM = WORD;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LPSTR = char*;
using LPCSTR = const char*;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

#define CALLBACK
#define WINAPI
#define PASCAL

struct PlatformWindow;
struct PlatformInstance;
struct PlatformDc;
struct PlatformGdiObject;
struct PlatformMenu;
struct PlatformIcon;

using HWND = PlatformWindow*;
using HINSTANCE = PlatformInstance*;
using HDC = PlatformDc*;
using HGDIOBJ = PlatformGdiObject*;
using HBITMAP = PlatformGdiObject*;
using HBRUSH = PlatformGdiObject*;
using HMENU = PlatformMenu*;
using HICON = PlatformIcon*;
using HCURSOR = PlatformIcon*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    DWORD itemData;
};

constexpr WORD LOWORD(std::uintptr_t value)
{
    return static_cast<WORD>(value & 0xFFFF);
}
constexpr WORD HIWORD(std::uintptr_t value)
{
    return static_cast<WORD>((value >> 16) & 0xFFFF);
}
constexpr LONG MAKELONG(WORD low, WORD high)
{
    return static_cast<LONG>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high)
{
    return static_cast<LPARAM>(MAKELONG(low, high));
}
