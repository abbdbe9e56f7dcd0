#pragma once

#include <chrono>
#include <cstdint>
#include <deque>

// Tells when a transfer has become too slow to be worth waiting for: its average rate over
// the last `window` is below `bytesPerSecond`, judged once the transfer is `window` old. An
// idle timer alone cannot see this: a server that sends one byte now and then resets it for
// ever.
class SlowTransfer {
public:
    SlowTransfer(std::chrono::milliseconds window, std::int64_t bytesPerSecond);

    // Notes that `total` bytes had arrived `elapsed` after the transfer began (both never
    // decreasing from one call to the next); true when the transfer is too slow.
    bool tooSlow(std::chrono::milliseconds elapsed, std::int64_t total);

private:
    struct Sample {
        std::chrono::milliseconds at;
        std::int64_t total;
    };

    std::chrono::milliseconds m_window;
    std::int64_t m_bytesPerSecond;
    // The newest sample at or before the window's start, then every later one.
    std::deque<Sample> m_samples{Sample{std::chrono::milliseconds(0), 0}};
};
