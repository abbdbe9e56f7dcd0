#pragma once

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <deque>
#include <installer/proofs/Sha256Digest.h>
#include <mutex>
#include <thread>

// A SHA-256 taken on a thread of its own, so hashing a download overlaps with receiving and
// writing it instead of adding to the time of each piece. The pieces waiting for it share the
// caller's bytes (no copy); when too many bytes wait, `add` waits, so memory stays bounded
// however fast the bytes come.
class BackgroundDigest {
public:
    // Throws SystemError when the crypto library offers no SHA-256.
    BackgroundDigest();
    // Stops the thread without hashing what still waits: the digest is no longer wanted.
    ~BackgroundDigest();
    BackgroundDigest(const BackgroundDigest&) = delete;
    BackgroundDigest& operator=(const BackgroundDigest&) = delete;

    // Keeps a shared reference to `piece` until it is hashed; the caller must not change its
    // bytes through another reference meanwhile (QByteArray detaches on any change).
    void add(const QByteArray& piece);
    // Waits for every piece added and returns the digest of them all, in lower-case hex. Ends
    // the digest: add nothing after it.
    QString finish();

private:
    void work();

    Sha256Digest m_digest;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_waiting; // added, not hashed yet, in order
    qint64 m_waitingBytes = 0;        // their bytes, the one being hashed included
    bool m_ending = false;            // no more pieces come
    bool m_dropping = false;          // what still waits is not wanted
    std::thread m_thread;             // last, so it starts after everything it uses
};
