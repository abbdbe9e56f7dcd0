#pragma once

// macOS: sysctl hw.activecpu (sched_getaffinity(2) here).

// How many processor cores this process may run on: the cores of its affinity mask on Linux
// (sched_getaffinity(2), so `taskset -c 0` means one), the active cores on macOS
// (sysctl hw.activecpu), which has no affinity masks. Always at least 1. Free of Qt, so that
// the stand-in tools compile it in.
namespace AvailableCores {

unsigned count() noexcept;

} // namespace AvailableCores
