#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

// What a transfer from the network may cost before it is given up: a server that is silent,
// one that trickles, and one that sends more than the thing asked for.
struct TransferLimits {
    // How long the transfer may go without receiving anything.
    std::chrono::milliseconds idle{60000};
    // The slowest average rate accepted over any `slowWindow` of the transfer, judged from the
    // window's end on.
    std::chrono::milliseconds slowWindow{60000};
    std::int64_t slowBytesPerSecond = 1024;
    // The most body bytes accepted; one more ends the transfer. None: no bound.
    std::optional<std::int64_t> maximumBytes;
    // How long the whole transfer may take, however fast it goes. None: no bound, for
    // archives, whose size is known and whose pace the rate rule keeps.
    std::optional<std::chrono::milliseconds> deadline;

    bool operator==(const TransferLimits&) const = default;
};
