// SPDX-License-Identifier: MIT
// The program's private files over POSIX file descriptors.
#include "platform/file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

HFILE PlatformAppendFile(LPCSTR path)
{
    // The mode counts only when the file is created; an existing one keeps its permissions.
    int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    return fd >= 0 ? fd : HFILE_ERROR;
}

int PlatformWriteFile(HFILE file, const char* bytes, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        // If 6 of 10 bytes are taken, the next round offers the last 4.
        ssize_t n = ::write(file, bytes + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A zero return sets no errno, so one is supplied.
            if (n == 0)
                errno = ENOSPC;
            return HFILE_ERROR;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

long PlatformFileSize(HFILE file)
{
    struct stat st {
    };
    return ::fstat(file, &st) == 0 ? static_cast<long>(st.st_size) : HFILE_ERROR;
}

int PlatformCloseFile(HFILE file)
{
    // Not repeated on EINTR: Linux has already released the descriptor, whose number may be in use
    // again.
    return ::close(file) == 0 ? 0 : HFILE_ERROR;
}
