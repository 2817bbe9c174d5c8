// SPDX-License-Identifier: MIT
// The fault shaper: splits, delays, garbles or floods the bytes of each reply.
#include "sim/faults.h"

#include <algorithm>
#include <cstdio>

namespace sim
{

const std::string& Shaper::GarbagePool()
{
    // Non-printable bytes, but no CR or LF (they would end lines the garbage is meant to
    // sit between) and no NUL (that is the nul fault's). XON and XOFF are left out too: they
    // would stop the other side's output when it uses software flow control.
    static const std::string pool = [] {
        std::string p;
        for (int c = 1; c < 0x20; ++c)
            if (c != '\r' && c != '\n' && c != 0x11 && c != 0x13)
                p += static_cast<char>(c);
        for (int c = 0x7f; c <= 0xff; ++c)
            p += static_cast<char>(c);
        return p;
    }();
    return pool;
}

std::string Shaper::Garbage()
{
    const std::string& pool = GarbagePool();
    std::uniform_int_distribution<size_t> count(1, 8);
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    std::string g;
    for (size_t n = count(rng_); n > 0; --n)
        g += pool[pick(rng_)];
    return g;
}

std::string Shaper::Flood(size_t size, std::uint64_t& counter)
{
    switch (faults_.floodKind) {
    case FloodKind::Text: return FloodText(size, counter);
    case FloodKind::Nul: return std::string(size, '\0');
    case FloodKind::Garbage: {
        const std::string& pool = GarbagePool();
        std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
        std::string g;
        g.reserve(size);
        while (g.size() < size)
            g += pool[pick(rng_)];
        return g;
    }
    }
    return {};
}

std::vector<Chunk> Shaper::Shape(const std::vector<WireLine>& reply, int firstDelayMs)
{
    std::vector<Chunk> out;
    if (reply.empty())
        return out;
    if (faults_.garbage)
        out.push_back({Garbage(), 0});

    std::vector<WireLine> lines;
    for (const auto& line : reply) {
        if (faults_.longLine && line.isOk)
            lines.push_back({"\r\n", std::string(kLongLineLength, 'X'), "\r\n", false});
        lines.push_back(line);
    }

    for (auto line : lines) {
        std::string bytes;
        if (faults_.nul) {
            bytes += '\0';
            line.text.insert(line.text.empty() ? 0 : 1, 1, '\0');
        }
        bytes += line.Bytes();
        if (faults_.split && bytes.size() > 1) {
            size_t half = bytes.size() / 2;
            out.push_back({bytes.substr(0, half), 0});
            out.push_back({bytes.substr(half), kSplitPauseMs});
        } else {
            out.push_back({bytes, 0});
        }
    }
    out.front().delayMs = firstDelayMs;
    return out;
}

std::string FloodText(size_t size, std::uint64_t& counter)
{
    // Lines of 64 bytes; counter is the byte position in the endless stream.
    constexpr size_t kLine = 64;
    std::string out;
    out.reserve(size);
    while (out.size() < size) {
        std::uint64_t lineNo = counter / kLine;
        size_t offset = counter % kLine;
        char buf[kLine + 1];
        int n = std::snprintf(buf, sizeof buf, "FLOOD %010llu ",
                              static_cast<unsigned long long>(lineNo));
        std::string line(buf, static_cast<size_t>(n));
        for (char c = 'A'; line.size() < kLine - 2; c = c == 'Z' ? 'A' : static_cast<char>(c + 1))
            line += c;
        line += "\r\n";
        size_t take = std::min(kLine - offset, size - out.size());
        out.append(line, offset, take);
        counter += take;
    }
    return out;
}

} // namespace sim
