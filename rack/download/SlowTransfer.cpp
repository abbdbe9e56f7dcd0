#include "SlowTransfer.h"

SlowTransfer::SlowTransfer(std::chrono::milliseconds window, std::int64_t bytesPerSecond)
    : m_window(window), m_bytesPerSecond(bytesPerSecond) {}

bool SlowTransfer::tooSlow(std::chrono::milliseconds elapsed, std::int64_t total) {
    m_samples.push_back({elapsed, total});
    if (elapsed < m_window) {
        return false;
    }
    const auto windowStart = elapsed - m_window;
    while (m_samples.size() > 1 && m_samples[1].at <= windowStart) {
        m_samples.pop_front();
    }
    // The average over the whole time since the baseline sample, which is at least the
    // window: bytes ÷ span < rate, kept in integers.
    const Sample& baseline = m_samples.front();
    const std::int64_t span = (elapsed - baseline.at).count();
    return (total - baseline.total) * 1000 < m_bytesPerSecond * span;
}
