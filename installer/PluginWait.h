#pragma once

#include <chrono>

// How long installing an app waits for the system to list its plugins, and how often it
// asks. The shipped values are the defaults; tests shorten them.
struct PluginWait {
    std::chrono::milliseconds limit{20000};
    std::chrono::milliseconds interval{500};

    bool operator==(const PluginWait&) const = default;
};
