// SPDX-License-Identifier: MIT
// Files that a program keeps for its user alone (a log).
//
//   PlatformAppendFile(path)          opens path for writing at its end, creating it readable
//                                     and writable by its user alone (0600); a symbolic link at
//                                     path is not followed. HFILE_ERROR on failure (errno says
//                                     why)
//   PlatformWriteFile(file, bytes, n) writes all n bytes, however the system splits them: 0,
//                                     or HFILE_ERROR (errno says why; ENOSPC for a write that
//                                     took nothing)
//   PlatformFileSize(file)            its size in bytes, or HFILE_ERROR
//   PlatformCloseFile(file)           0, or HFILE_ERROR on a handle that is not open
#pragma once

#include <cstddef>

#include "platform/types.h"

using HFILE = int;
constexpr HFILE HFILE_ERROR = -1;

HFILE PlatformAppendFile(LPCSTR path);
int PlatformWriteFile(HFILE file, const char* bytes, std::size_t count);
long PlatformFileSize(HFILE file);
int PlatformCloseFile(HFILE file);
