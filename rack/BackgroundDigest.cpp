#include "BackgroundDigest.h"

namespace {

// Enough pieces in flight to ride out a slow moment of either side, few enough to stay small
// (the network layer hands over at most 256 KiB at a time).
constexpr int bufferCount = 8;

} // namespace

BackgroundDigest::BackgroundDigest() : m_thread([this] { work(); }) {}

BackgroundDigest::~BackgroundDigest() {
    if (m_thread.joinable()) {
        {
            const std::lock_guard lock(m_mutex);
            m_ending = true;
            m_dropping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
}

void BackgroundDigest::add(const char* data, qint64 size) {
    std::vector<char> buffer;
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_spare.empty() || m_buffers < bufferCount; });
        if (m_spare.empty()) {
            ++m_buffers;
        } else {
            buffer = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    // The copy is made outside the lock, so the thread keeps hashing meanwhile.
    buffer.assign(data, data + size);
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.push_back(std::move(buffer));
    }
    m_changed.notify_all();
}

QString BackgroundDigest::finish() {
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    m_thread.join();
    return m_digest.finish();
}

void BackgroundDigest::work() {
    for (;;) {
        std::vector<char> buffer;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_waiting.empty() || m_ending; });
            if (m_dropping || m_waiting.empty()) {
                return;
            }
            buffer = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        m_digest.add(buffer.data(), static_cast<qint64>(buffer.size()));
        {
            const std::lock_guard lock(m_mutex);
            m_spare.push_back(std::move(buffer));
        }
        m_changed.notify_all();
    }
}
