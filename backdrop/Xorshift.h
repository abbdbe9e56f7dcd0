#pragma once

#include <cstdint>

// The backdrop's pseudo-random numbers: a 64-bit xorshift generator started from a fixed
// seed at every drawing, so the same particles come back frame after frame.
struct Xorshift {
    std::uint64_t state;

    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }

    // A number in [0, 1) in steps of one millionth.
    double unit() { return double(next() % 1'000'000) / 1'000'000.0; }
};
