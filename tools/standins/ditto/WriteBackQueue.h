#pragma once

#include "UnpackPlan.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Starts the write-back to disk of files as they are finished, on a thread of its own: starting
// it can wait for room in the disk's queue, and the workers must not wait with it. The names
// are relative to the working folder. What is still queued when the queue goes is dropped, not
// waited for: the caller's own sync writes those files later all the same.
class WriteBackQueue {
public:
    // `files` outlives the queue; files are added by their index in it.
    explicit WriteBackQueue(const std::vector<PlannedFile>& files);
    ~WriteBackQueue();
    WriteBackQueue(const WriteBackQueue&) = delete;
    WriteBackQueue& operator=(const WriteBackQueue&) = delete;

    // Queues files[index], just written and closed. Called from any thread.
    void add(std::size_t index);

private:
    void run();

    const std::vector<PlannedFile>& m_files;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::size_t> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};
