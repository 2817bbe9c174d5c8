// SPDX-License-Identifier: MIT
// The registry of resources compiled into the program, keyed by upper-case name.
#include "platform/resource.h"

#include <map>
#include <string>

#include "platform/text.h"

namespace
{

// Keeps one table per kind of resource, filled by the register functions and read by the find
// functions. Both sides pass the name through key(), so "Main" and "MAIN" meet in the same entry.
// The tables hold pointers, not copies: registered templates and bytes must outlive every look-up.
// Registering a name again within one kind replaces the earlier entry.
struct Blob {
    const unsigned char* bytes;
    std::size_t size;
};

// Null gives an empty key. The cast to unsigned char keeps bytes from 0x80 up from turning
// negative where char is signed.
std::string key(LPCSTR name)
{
    std::string upper;
    for (const char* p = name; p && *p; ++p)
        upper += static_cast<char>(AnsiToUpper(static_cast<unsigned char>(*p)));
    return upper;
}

// Function-local statics: registrations run during static initialisation of other files.
std::map<std::string, const DialogTemplate*>& dialogs()
{
    static std::map<std::string, const DialogTemplate*> table;
    return table;
}

std::map<std::string, const MenuTemplate*>& menus()
{
    static std::map<std::string, const MenuTemplate*> table;
    return table;
}

std::map<std::string, Blob>& bitmaps()
{
    static std::map<std::string, Blob> table;
    return table;
}

std::map<std::string, Blob>& icons()
{
    static std::map<std::string, Blob> table;
    return table;
}

// Shared by bitmaps and icons. On FALSE, bytes and size are left as they were.
BOOL find(std::map<std::string, Blob>& table, LPCSTR name, const unsigned char** bytes,
          std::size_t* size)
{
    // Values below 0x10000 are Windows integer resource ids, not addresses: key() would read
    // memory at address 101 for id 101.
    if (name == nullptr || reinterpret_cast<std::uintptr_t>(name) < 0x10000)
        return FALSE;
    auto it = table.find(key(name));
    if (it == table.end())
        return FALSE;
    *bytes = it->second.bytes;
    *size = it->second.size;
    return TRUE;
}

} // namespace

void PlatformRegisterDialog(const DialogTemplate* dialogTemplate)
{
    // The name is folded into the key now; later changes to the template's name would not move the
    // entry.
    dialogs()[key(dialogTemplate->name)] = dialogTemplate;
}

void PlatformRegisterMenu(const MenuTemplate* menuTemplate)
{
    menus()[key(menuTemplate->name)] = menuTemplate;
}

const MenuTemplate* PlatformFindMenu(LPCSTR name)
{
    // Must come before key(), which dereferences the name.
    if (name == nullptr || reinterpret_cast<std::uintptr_t>(name) < 0x10000)
        return nullptr;
    auto it = menus().find(key(name));
    return it == menus().end() ? nullptr : it->second;
}

void PlatformRegisterBitmap(LPCSTR name, const unsigned char* bytes, std::size_t size)
{
    bitmaps()[key(name)] = Blob{bytes, size};
}

void PlatformRegisterIcon(LPCSTR name, const unsigned char* bytes, std::size_t size)
{
    icons()[key(name)] = Blob{bytes, size};
}

const DialogTemplate* PlatformFindDialog(LPCSTR name)
{
    if (name == nullptr || reinterpret_cast<std::uintptr_t>(name) < 0x10000)
        return nullptr;
    auto it = dialogs().find(key(name));
    return it == dialogs().end() ? nullptr : it->second;
}

BOOL PlatformFindBitmapBytes(LPCSTR name, const unsigned char** bytes, std::size_t* size)
{
    // Bitmaps and icons have separate tables, so one name can stand in both.
    return find(bitmaps(), name, bytes, size);
}

BOOL PlatformFindIconBytes(LPCSTR name, const unsigned char** bytes, std::size_t* size)
{
    return find(icons(), name, bytes, size);
}
