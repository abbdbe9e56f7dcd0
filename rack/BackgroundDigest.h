#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <installer/Sha256Digest.h>
#include <mutex>
#include <thread>
#include <vector>

// A SHA-256 taken on a thread of its own, so hashing a download overlaps with receiving and
// writing it instead of adding to the time of each piece. The pieces waiting for it are
// copies in a few reused buffers; when they are all taken, `add` waits, so memory stays
// bounded however fast the bytes come.
class BackgroundDigest {
public:
    // Throws SystemError when the crypto library offers no SHA-256.
    BackgroundDigest();
    // Stops the thread without hashing what still waits: the digest is no longer wanted.
    ~BackgroundDigest();
    BackgroundDigest(const BackgroundDigest&) = delete;
    BackgroundDigest& operator=(const BackgroundDigest&) = delete;

    void add(const char* data, qint64 size);
    // Waits for every piece added and returns the digest of them all, in lower-case hex. Ends
    // the digest: add nothing after it.
    QString finish();

private:
    void work();

    Sha256Digest m_digest;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<char>> m_waiting; // added, not hashed yet, in order
    std::vector<std::vector<char>> m_spare;  // hashed, ready to be filled again
    int m_buffers = 0;                       // made so far, waiting and spare together
    bool m_ending = false;                   // no more pieces come
    bool m_dropping = false;                 // what still waits is not wanted
    std::thread m_thread;                    // last, so it starts after everything it uses
};
