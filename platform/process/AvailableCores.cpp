/*
 * Counts the cores in the caller's affinity mask, or the hardware's cores when the mask cannot be
 * read.
 */
#include "AvailableCores.h"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace AvailableCores {

unsigned count() noexcept {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0) {
        return unsigned(std::max(CPU_COUNT(&cores), 1));
    }
    // hardware_concurrency may return 0 when the number is unknown.
    return std::max(std::thread::hardware_concurrency(), 1u);
}

} // namespace AvailableCores
