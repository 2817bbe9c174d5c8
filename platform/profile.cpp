// SPDX-License-Identifier: MIT
// WIN.INI over one real INI file, shared with other processes.
//
// Reads go through a cache of the parsed file that is checked against the file's identity
// (device, inode, size, mtime, ctime) on every call, so a change by another process is seen
// at once while repeated reads cost one stat() and a hash lookup (for a moment after a change,
// while the file's time cannot yet tell a further change apart, also a read and compare).
//
// Writes hold an exclusive flock() on "<profile>.lock" (beside the real file when the
// profile is a symlink), re-read the file under it, change the lines, write a temporary file
// of a fresh name beside it ("<profile>.tmp.XXXXXX", created exclusively, never through a
// symlink), fsync it, rename it over the profile and fsync the folder. A failed write removes
// its temporary file; a crash leaves the old or the new file and perhaps the temporary file
// of the write it interrupted, which the lock file names and the next writer removes. A file
// found under a temporary name, or a symlink, is never touched: somebody else may own it in
// a shared folder.
//
// Only regular files are read or replaced. The profile is looked at with stat() before it is
// opened, and opened with O_NONBLOCK and checked again with fstat(), so that a FIFO, a
// device or a socket put at its path neither blocks the program nor is read or replaced;
// the lock file likewise.
//
// The text rules (what a line means, what a write changes) are profile_text.cpp's; this file
// is the file around them. A new profile is created with mode 0600 (it may hold numbers and
// passwords), a created folder with 0700; a replaced profile keeps its mode and, where we
// may, its owner.
#include "platform/profile.h"

#include "platform/text.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// What identifies one state of the file; any difference means it has to be read again.
struct FileIdentity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    static FileIdentity of(const struct stat& st)
    {
        FileIdentity id;
        id.exists = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        id.size = st.st_size;
        id.mtime = st.st_mtim;
        id.ctime = st.st_ctim;
        return id;
    }
    bool operator==(const FileIdentity& o) const
    {
        if (exists != o.exists)
            return false;
        if (!exists)
            return true;
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

long long nanoseconds(const timespec& t)
{
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

long long now()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return nanoseconds(t);
}

// File times advance in clock ticks (up to 10 ms); a change made within the tick of the
// last one, to the same size and in place, leaves the identity as it was. While the file's
// time is that close to when we read it, reads compare the bytes again.
constexpr long long racyWindow = 20'000'000;

struct Cache {
    bool valid = false;
    std::string path;
    FileIdentity identity;
    bool racy = false;
    // The profile holds changes that its file refused (it is read-only): reads give them for
    // as long as the file stays as it was.
    bool held = false;
    ProfileText profile;

    void store(const std::string& forPath, const FileIdentity& id, std::string bytes, long long at)
    {
        if (!valid || held || bytes != profile.bytes())
            profile.assign(std::move(bytes));
        valid = true;
        path = forPath;
        identity = id;
        racy = id.exists && nanoseconds(id.mtime) + racyWindow > at;
        held = false;
    }
};

std::mutex mutex;
std::string explicitPath;
std::string currentPath;
Cache cache;

std::string defaultPath()
{
    const char* env = std::getenv("REVUVODI_WIN_INI");
    if (env && *env)
        return env;
    env = std::getenv("XDG_CONFIG_HOME");
    if (env && env[0] == '/')
        return std::string(env) + "/revuvodi/win.ini";
    std::string home = PlatformHomeFolder();
    if (home.empty())
        return "win.ini";
    return home + "/.config/revuvodi/win.ini";
}

// Assigned only when it changes, so that PlatformProfilePath()'s pointer stays valid.
const std::string& profilePath()
{
    std::string path = explicitPath.empty() ? defaultPath() : explicitPath;
    if (path != currentPath)
        currentPath = std::move(path);
    return currentPath;
}

// Why a file at the profile's path is not one we may read or replace; nullptr for a
// regular file.
const char* notAFile(mode_t mode)
{
    if (S_ISREG(mode))
        return nullptr;
    if (S_ISDIR(mode))
        return "ist ein Ordner, keine Datei";
    if (S_ISFIFO(mode))
        return "ist eine FIFO, keine Datei";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "ist ein Ger\u00e4t, keine Datei";
    if (S_ISSOCK(mode))
        return "ist ein Socket, keine Datei";
    if (S_ISLNK(mode))
        return "ist ein Verweis, der ins Leere zeigt";
    return "ist keine gew\u00f6hnliche Datei";
}

// Says a problem with the profile once for each path: the program does not evaluate the
// results of profile calls, so this is the only place a user learns why.
void reportOnce(std::string& reportedPath, const char* what, const std::string& path,
                const std::string& reason)
{
    if (reportedPath == path)
        return;
    reportedPath = path;
    // The path is the user's, in whatever bytes; it is shown escaped.
    std::fprintf(stderr, "revuvodi: %s: %s: %s\n", what, EscapeText(path, TEXT_UTF8).c_str(),
                 reason.c_str());
}

std::string readNotReportedFor;
std::string writeNotReportedFor;

void reportRead(const std::string& path, const std::string& reason)
{
    reportOnce(readNotReportedFor, "Einstellungen nicht gelesen", path, reason);
}

void reportWrite(const std::string& path, const std::string& reason)
{
    reportOnce(writeNotReportedFor, "Einstellungen k\u00f6nnen nicht gespeichert werden", path,
               reason);
}

enum class ReadResult { Read, Missing, Unreadable };

// Reads the whole file. Missing also when a folder on the way is missing; Unreadable, with
// the reason, when something is there that cannot be read as a profile.
ReadResult readFile(const std::string& path, FileIdentity& identity, std::string& bytes,
                    struct stat& st, std::string& reason)
{
    identity = FileIdentity{};
    bytes.clear();
    // A look first: opening a FIFO would wait for a writer, and opening a tty may change
    // its lines.
    if (stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ReadResult::Missing;
        reason = std::strerror(errno);
        return ReadResult::Unreadable;
    }
    if (const char* kind = notAFile(st.st_mode)) {
        reason = kind;
        return ReadResult::Unreadable;
    }
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return ReadResult::Missing;
        reason = std::strerror(errno);
        return ReadResult::Unreadable;
    }
    // Something else may have been put there since the look.
    if (fstat(fd, &st) != 0 || notAFile(st.st_mode)) {
        reason = notAFile(st.st_mode) ? notAFile(st.st_mode) : std::strerror(errno);
        close(fd);
        return ReadResult::Unreadable;
    }
    identity = FileIdentity::of(st);
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = std::strerror(errno);
            close(fd);
            identity = FileIdentity{};
            bytes.clear();
            return ReadResult::Unreadable;
        }
        if (n == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    close(fd);
    return ReadResult::Read;
}

// The profile as it is now, for reading; a file we cannot read reads as empty.
ProfileText& current()
{
    const std::string& path = profilePath();
    struct stat st = {};
    FileIdentity seen;
    if (stat(path.c_str(), &st) == 0)
        seen = FileIdentity::of(st);
    if (cache.valid && cache.path == path && cache.identity == seen && (!cache.racy || cache.held))
        return cache.profile;

    FileIdentity identity;
    std::string bytes;
    std::string reason;
    if (readFile(path, identity, bytes, st, reason) == ReadResult::Unreadable) {
        reportRead(path, reason);
        // Remembered as seen, so that the next read does not try again until it changes.
        identity = seen;
        bytes.clear();
    }
    cache.store(path, identity, std::move(bytes), now());
    return cache.profile;
}

// --- writing ---------------------------------------------------------------------------

std::string realTarget(const std::string& path)
{
    struct stat st = {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* resolved = realpath(path.c_str(), nullptr)) {
            std::string target = resolved;
            std::free(resolved);
            return target;
        }
    }
    return path;
}

std::string folderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

int failWritesWith = 0;
int replacements = 0;

bool writeAll(int fd, std::string_view bytes)
{
    if (failWritesWith != 0) {
        // As a full disk does: part of it goes out, then the error.
        (void)!write(fd, bytes.data(), bytes.size() / 2);
        errno = failWritesWith;
        return false;
    }
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::uint64_t mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::string tempName(std::string_view target, std::uint64_t seed, std::uint64_t n)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uint64_t draw = mix(seed ^ mix(n));
    std::string name(target);
    name += ".tmp.";
    for (int i = 0; i < 6; ++i) {
        name += letters[draw % 62];
        draw /= 62;
    }
    return name;
}

bool tempSeeded = false;
std::uint64_t tempSeed = 0;
std::uint64_t tempCount = 0;

// The lock file names the temporary file of the write that holds it (the six characters
// after "<profile>.tmp."), so that the next writer can remove what a writer that died left
// behind. The name is recorded before the file is created, since a process killed while the
// kernel creates the file never learns that it did; a name under which something is found
// already is never recorded.
void recordTemp(int lockFd, const std::string& target, const std::string& temp)
{
    const std::string suffix = temp.substr(target.size() + 5);
    (void)!pwrite(lockFd, suffix.data(), suffix.size(), 0);
}

// Overwritten rather than truncated: ext4 flushes a file truncated to nothing when it is
// closed, which would cost every write a disk flush.
void clearTemp(int lockFd)
{
    static const char none[6] = {};
    (void)!pwrite(lockFd, none, sizeof none, 0);
}

// A temporary file of a fresh name beside target, opened for writing; -1 with errno set when
// none can be made.
int createTemp(int lockFd, const std::string& target, std::string& temp)
{
    if (!tempSeeded) {
        std::random_device source;
        tempSeed = (static_cast<std::uint64_t>(source()) << 32) ^ source() ^
                   static_cast<std::uint64_t>(getpid());
        tempSeeded = true;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = tempName(target, tempSeed, tempCount++);
        struct stat st = {};
        if (lstat(temp.c_str(), &st) == 0)
            continue;
        recordTemp(lockFd, target, temp);
        // O_EXCL never opens what is there, a symlink included, so a planted file or link
        // is passed over and left as it is.
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
            return fd;
        clearTemp(lockFd);
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

void removeLeftTemp(int lockFd, const std::string& target)
{
    char suffix[7] = {};
    ssize_t n = pread(lockFd, suffix, 6, 0);
    if (n <= 0 || suffix[0] == '\0')
        return;
    bool named = n == 6;
    for (int i = 0; named && i < 6; ++i)
        named = std::isalnum(static_cast<unsigned char>(suffix[i])) != 0;
    const std::string temp = target + ".tmp." + suffix;
    struct stat st = {};
    // Only our own plain file goes, should somebody else have put one there since.
    if (named && lstat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
        st.st_nlink == 1)
        unlink(temp.c_str());
    clearTemp(lockFd);
}

// Puts the bytes in place of the file in one step; the new file's identity on success, the
// reason on failure.
bool replaceFile(int lockFd, const std::string& target, std::string_view bytes,
                 const struct stat* oldStat, FileIdentity& written, std::string& reason)
{
    std::string temp;
    int fd = createTemp(lockFd, target, temp);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    bool ok = true;
    if (oldStat) {
        ok = fchmod(fd, oldStat->st_mode & 07777) == 0;
        if (ok && (oldStat->st_uid != geteuid() || oldStat->st_gid != getegid()))
            (void)!fchown(fd, oldStat->st_uid, oldStat->st_gid);
    }
    ok = ok && writeAll(fd, bytes) && fsync(fd) == 0 && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        reason = std::strerror(errno);
        close(fd);
        unlink(temp.c_str());
        clearTemp(lockFd);
        return false;
    }
    clearTemp(lockFd);
    ++replacements;
    // The rename is only durable once the folder is; some file systems cannot fsync a folder,
    // and the new file is in place either way.
    int folder = open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    struct stat st = {};
    if (fstat(fd, &st) == 0)
        written = FileIdentity::of(st);
    else
        written = FileIdentity{};
    close(fd);
    return true;
}

class LockFile
{
  public:
    explicit LockFile(const std::string& path) : path_(path + ".lock")
    {
        // Never waits to open, never through a symlink, and only a regular file locks.
        fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
                   0600);
        if (fd_ < 0) {
            reason_ = std::strerror(errno);
            return;
        }
        struct stat st = {};
        if (fstat(fd_, &st) != 0 || notAFile(st.st_mode)) {
            reason_ = notAFile(st.st_mode) ? notAFile(st.st_mode) : std::strerror(errno);
            close(fd_);
            fd_ = -1;
            return;
        }
        // flock(), not fcntl(): its lock belongs to this open file, so threads and other
        // descriptors of the same process do not share or drop it. It waits only for another
        // writer, which holds it for one write.
        while (flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                reason_ = std::strerror(errno);
                close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~LockFile()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    bool held() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

  private:
    std::string path_;
    std::string reason_;
    int fd_ = -1;
};

// The file's bytes after the pairs, each applied to what the one before it made.
std::string changedBytes(const ProfileText& text, LPCSTR section, const ProfileKeyValue* pairs,
                         int count)
{
    std::string changed = text.bytes();
    ProfileText step;
    for (int i = 0; i < count; ++i) {
        const ProfileText& from = i == 0 ? text : step;
        std::string next;
        ProfileTextChange(from, section, pairs[i].key, pairs[i].value, next);
        if (i + 1 < count)
            step.assign(next);
        changed = std::move(next);
    }
    return changed;
}

// Whether the user made the profile read-only: its mode lets us read it but not write it.
// Root may write any file, so for root the mode itself is the word: readable by someone and
// writable by no one (mode 000 says nothing of the kind, and root reads and writes it).
bool readOnly(const std::string& target, const struct stat& st)
{
    if (!S_ISREG(st.st_mode))
        return false;
    if (geteuid() == 0)
        return (st.st_mode & 0222) == 0 && (st.st_mode & 0444) != 0;
    return faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES &&
           faccessat(AT_FDCWD, target.c_str(), R_OK, AT_EACCESS) == 0;
}

const char readOnlyReason[] =
    "ist schreibgesch\u00fctzt; \u00c4nderungen gelten nur, solange das Programm l\u00e4uft";

// A read-only profile is not replaced: the write is said once and refused, and the change
// is kept in memory, so that the program goes on with what it wrote until it ends (or until
// somebody changes the file).
BOOL refuseReadOnly(const std::string& path, LPCSTR section, const ProfileKeyValue* pairs,
                    int count)
{
    reportWrite(path, readOnlyReason);
    ProfileText& now = current();
    std::string changed = changedBytes(now, section, pairs, count);
    if (changed != now.bytes())
        now.assign(std::move(changed));
    cache.held = true;
    return FALSE;
}

bool validPair(const ProfileKeyValue& pair)
{
    return (!pair.key || ProfileValidKey(pair.key)) &&
           (!pair.value || ProfileValidValue(pair.value));
}

BOOL writeProfile(LPCSTR section, const ProfileKeyValue* pairs, int count)
{
    const std::string& path = profilePath();
    const std::string target = realTarget(path);
    bool onlyDeletes = true;
    for (int i = 0; i < count; ++i)
        onlyDeletes = onlyDeletes && (!pairs[i].key || !pairs[i].value);
    struct stat st = {};
    if (lstat(target.c_str(), &st) == 0) {
        if (const char* kind = notAFile(st.st_mode)) {
            reportWrite(path, kind);
            return FALSE;
        }
        if (readOnly(target, st))
            return refuseReadOnly(path, section, pairs, count);
    } else if (errno == ENOENT && onlyDeletes) {
        // Deleting from a profile that is not there: no folder or lock file to make for it.
        return TRUE;
    }
    if (!PlatformMakeFoldersFor(target)) {
        reportWrite(path, std::strerror(errno));
        return FALSE;
    }
    LockFile lock(target);
    if (!lock.held()) {
        reportWrite(lock.path(), lock.reason());
        return FALSE;
    }

    removeLeftTemp(lock.fd(), target);

    // Another process may have written since we last looked: start from the file as it is.
    FileIdentity identity;
    std::string bytes;
    struct stat oldStat = {};
    std::string reason;
    if (readFile(target, identity, bytes, oldStat, reason) == ReadResult::Unreadable) {
        reportWrite(path, reason);
        return FALSE;
    }
    cache.store(path, identity, std::move(bytes), now());
    // Made read-only since the look above.
    if (identity.exists && readOnly(target, oldStat))
        return refuseReadOnly(path, section, pairs, count);

    std::string changed = changedBytes(cache.profile, section, pairs, count);
    if (changed == cache.profile.bytes() && (identity.exists || changed.empty()))
        return TRUE;

    FileIdentity written;
    if (!replaceFile(lock.fd(), target, changed, identity.exists ? &oldStat : nullptr, written,
                     reason)) {
        reportWrite(path, reason);
        cache.valid = false;
        return FALSE;
    }
    cache.store(path, written, std::move(changed), now());
    return TRUE;
}

} // namespace

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size)
{
    if (size <= 0 || !buffer)
        return 0;
    std::lock_guard guard(mutex);
    return ProfileTextRead(current(), section, key, defaultValue, buffer, size);
}

void ForEachProfileKey(LPCSTR section, ProfileKeyYield yield, void* context)
{
    if (!section || !yield)
        return;
    // Copied out under the lock, handed out after it: yield may read the profile itself. One
    // buffer of "key\0value\0" pairs, not a string each: a section may hold 200,000 keys.
    std::string pairs;
    std::vector<std::size_t> values; // where each pair's value starts; its key ends before it
    {
        std::lock_guard guard(mutex);
        ProfileText& profile = current();
        if (const ProfileText::Section* s = profile.findSection(section);
            s && !s->keyOrder.empty()) {
            // The pairs take no more than the lines of the section they come from.
            const auto& lines = profile.lines();
            pairs.reserve(lines[s->keyOrder.back()].next - lines[s->keyOrder.front()].begin);
            values.reserve(s->keyOrder.size());
            for (std::size_t line : s->keyOrder) {
                const ProfileLine& key = profile.lines()[line];
                pairs.append(profile.name(key)).push_back('\0');
                values.push_back(pairs.size());
                pairs.append(profile.value(key)).push_back('\0');
            }
        }
    }
    std::size_t key = 0;
    for (std::size_t value : values) {
        yield(pairs.c_str() + key, pairs.c_str() + value, context);
        key = pairs.find('\0', value) + 1;
    }
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue)
{
    if (!section || !key)
        return static_cast<UINT>(defaultValue);
    std::lock_guard guard(mutex);
    return ProfileTextInt(current(), section, key, defaultValue);
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value)
{
    const ProfileKeyValue pair{key, value};
    if (!section || !ProfileValidSection(section) || !validPair(pair))
        return FALSE;
    std::lock_guard guard(mutex);
    return writeProfile(section, &pair, 1);
}

BOOL WriteProfileStrings(LPCSTR section, const ProfileKeyValue* pairs, int count)
{
    if (!section || !ProfileValidSection(section) || count < 0 || (count > 0 && !pairs))
        return FALSE;
    for (int i = 0; i < count; ++i)
        if (!validPair(pairs[i]))
            return FALSE;
    if (count == 0)
        return TRUE;
    std::lock_guard guard(mutex);
    return writeProfile(section, pairs, count);
}

BOOL ProfileSameName(LPCSTR a, LPCSTR b)
{
    if (!a || !b)
        return FALSE;
    return ProfileNamesMatch(ProfileTrimmed(a), ProfileTrimmed(b)) ? TRUE : FALSE;
}

int ProfileSeenName(LPCSTR name, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    return CopyTextInto(ProfileTrimmed(name ? name : ""), buffer, size);
}

void PlatformSetProfileTempSeed(unsigned seed)
{
    std::lock_guard guard(mutex);
    tempSeeded = seed != 0;
    tempSeed = seed;
    tempCount = 0;
}

std::string ProfileTempName(std::string_view target, unsigned seed, int n)
{
    return tempName(target, seed, static_cast<std::uint64_t>(n));
}

void PlatformFailProfileWrites(int error)
{
    std::lock_guard guard(mutex);
    failWritesWith = error;
}

int PlatformProfileReplacements()
{
    std::lock_guard guard(mutex);
    return replacements;
}

void PlatformSetProfilePath(const char* path)
{
    std::lock_guard guard(mutex);
    explicitPath = path ? path : "";
}

const char* PlatformProfilePath()
{
    std::lock_guard guard(mutex);
    return profilePath().c_str();
}

std::string PlatformHomeFolder()
{
    const char* env = std::getenv("HOME");
    if (env && *env)
        return env;
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return std::string();
}

bool PlatformMakeFoldersFor(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}
