// SPDX-License-Identifier: MIT
// Faults of a broken adapter or line, applied to the bytes of each reply.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "sim/modem.h"
#include "sim/options.h"

namespace sim
{

// Bytes to send after waiting delayMs from the end of the previous chunk.
struct Chunk {
    std::string bytes;
    int delayMs = 0;

    bool operator==(const Chunk&) const = default;
};

constexpr int kSplitPauseMs = 60;
constexpr size_t kLongLineLength = 300;

class Shaper
{
  public:
    Shaper(const Faults& faults, unsigned seed) : faults_(faults), rng_(seed) {}

    // The chunks of one reply; the first waits firstDelayMs.
    std::vector<Chunk> Shape(const std::vector<WireLine>& reply, int firstDelayMs);
    // `size` bytes of the flood stream of the fault's kind; `counter` carries the position of
    // the text lines from one call to the next.
    std::string Flood(size_t size, std::uint64_t& counter);

  private:
    std::string Garbage();
    static const std::string& GarbagePool();

    Faults faults_;
    std::mt19937 rng_;
};

// `size` bytes of the flood stream: numbered text lines ended by CR LF. `counter` carries the
// position from one call to the next so that the lines run on unbroken.
std::string FloodText(size_t size, std::uint64_t& counter);

} // namespace sim
