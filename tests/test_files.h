// SPDX-License-Identifier: MIT
// Files as the tests look at them: the bytes of a file, a file written whole, the lines of a
// text, a socket bound at a path, and what a path is (to tell afterwards that it was left as
// it was).
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

inline std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// A path's kind, mode, inode and bytes (of a regular file, or a symbolic link's target).
// How often part stands in text.
inline int occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A new folder of its own, stem.XXXXXX under $TMPDIR (or /tmp); "" when it cannot be made.
inline std::string freshFolder(const std::string& stem)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + ".XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

inline bool asRoot()
{
    return geteuid() == 0;
}

// Removes a folder and all in it, also what a test made unreadable or unwritable.
inline void removeTree(const std::string& root)
{
    std::error_code ignored;
    std::filesystem::permissions(root, std::filesystem::perms::owner_all, ignored);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root, ignored);
}

struct PathSeen {
    bool exists = false;
    mode_t mode = 0;
    ino_t inode = 0;
    std::string bytes;

    static PathSeen of(const std::string& path)
    {
        PathSeen seen;
        struct stat st = {};
        if (lstat(path.c_str(), &st) != 0)
            return seen;
        seen.exists = true;
        seen.mode = st.st_mode;
        seen.inode = st.st_ino;
        if (S_ISREG(st.st_mode))
            seen.bytes = readAll(path);
        if (S_ISLNK(st.st_mode))
            seen.bytes = std::filesystem::read_symlink(path).string();
        return seen;
    }
    bool operator==(const PathSeen&) const = default;
};

// The address of a Unix socket at the path (cut to what the address holds).
inline sockaddr_un unixSocketAddress(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    return address;
}

// A Unix socket bound at the path (and closed again: the socket file stays); false when it
// could not be made.
inline bool bindSocketAt(const std::string& path)
{
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = unixSocketAddress(path);
    bool ok = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return ok;
}
