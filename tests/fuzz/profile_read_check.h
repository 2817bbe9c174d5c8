// SPDX-License-Identifier: MIT
// What a profile read must leave in its buffer, said once for the two profile fuzzers: the
// buffer has guard bytes behind the size the read is given, none of which it may write; what
// it returns ends in the NULs it must; a list read whole is every name, cut it is its
// beginning. And the key and value that an input's last line gives to write.
#pragma once

#include "fuzz_check.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace profile_check
{

constexpr int guardSize = 16;
constexpr char guard = '\xA5';

// Makes buffer `size` bytes for a read, with the guard bytes behind them.
inline void guardedBuffer(std::vector<char>& buffer, int size)
{
    buffer.assign(static_cast<std::size_t>(size) + guardSize, guard);
}

// After a read into the first `size` bytes of a guarded buffer that returned `result`: the
// guard is whole, and the result ends in one NUL (a value) or two (a list of names).
inline void checkReadBuffer(const std::vector<char>& buffer, int size, int result, bool list)
{
    for (int i = size; i < size + guardSize; ++i)
        CHECK(buffer[static_cast<std::size_t>(i)] == guard);
    CHECK(result >= 0 && result <= size - 1);
    CHECK(buffer[static_cast<std::size_t>(result)] == '\0');
    if (list && size >= 2) {
        // Two NULs end the list: the last name's and one more, or two after a cut.
        const std::size_t end = static_cast<std::size_t>(result);
        CHECK(end == 0
                  ? buffer[1] == '\0'
                  : buffer[end - 1] == '\0' || (result == size - 2 && buffer[end + 1] == '\0'));
    }
    if (!list)
        CHECK(std::strlen(buffer.data()) == static_cast<std::size_t>(result));
}

// A list read into `size` bytes (2 or more) is the whole list, every name with its NUL, when
// it fits, and else its beginning, size - 2 bytes of it.
inline void checkListRead(std::string_view got, std::string_view whole, int size)
{
    if (size < 2)
        return;
    if (whole.size() + 1 <= static_cast<std::size_t>(size))
        CHECK(got == whole);
    else
        CHECK(got.size() == static_cast<std::size_t>(size) - 2 &&
              got == whole.substr(0, got.size()));
}

// The input's escapes undone: '\x01' stands for LF, '\x02' for CR and '\x03' for '='.
inline std::string decoded(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = c == '\x01' ? '\n' : c == '\x02' ? '\r' : c == '\x03' ? '=' : c;
    return out;
}

struct KeyAndValue {
    std::string key;
    std::string value;
};

// The key and value of the input's last line, up to a NUL: the part before its first '=' is
// the key, the rest the value (none without '=').
inline KeyAndValue lastLineWrite(std::string_view bytes)
{
    const std::size_t lastBreak = bytes.find_last_of("\r\n");
    std::string_view last = bytes.substr(lastBreak == std::string_view::npos ? 0 : lastBreak + 1);
    last = last.substr(0, last.find('\0'));
    const std::size_t equals = last.find('=');
    return {decoded(last.substr(0, equals)),
            equals == std::string_view::npos ? "" : decoded(last.substr(equals + 1))};
}

} // namespace profile_check
