#include "BackgroundDigest.h"

namespace {

// Enough bytes in flight to ride out a slow moment of either side (the digest outruns the
// network here), few enough to stay small.
// A piece larger than this is still taken, alone.
constexpr qint64 waitingBound = qint64{1024} * 1024;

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

void BackgroundDigest::add(const QByteArray& piece) {
    if (piece.isEmpty()) {
        return;
    }
    bool wasIdle = false;
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this, &piece] {
            return m_waitingBytes == 0 || m_waitingBytes + piece.size() <= waitingBound;
        });
        wasIdle = m_waiting.empty();
        m_waiting.push_back(piece);
        m_waitingBytes += piece.size();
    }
    // The thread only ever sleeps on an empty queue, so it needs waking only then.
    if (wasIdle) {
        m_changed.notify_all();
    }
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
        QByteArray piece;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_waiting.empty() || m_ending; });
            if (m_dropping || m_waiting.empty()) {
                return;
            }
            piece = m_waiting.front();
        }
        m_digest.add(piece.constData(), piece.size());
        {
            const std::lock_guard lock(m_mutex);
            m_waiting.pop_front();
            m_waitingBytes -= piece.size();
        }
        m_changed.notify_all();
    }
}
