/*
 * Indexes pass from add() through a mutex-guarded deque to one thread, which takes them in order,
 * reopens each file by name and starts its write-back with the lock released.
 */
#include "WriteBackQueue.h"

#include <fcntl.h>
#include <platform/files/UniqueFd.h>
#include <platform/files/WriteBack.h>
#include <system_error>

WriteBackQueue::WriteBackQueue(const std::vector<PlannedFile>& files) : m_files(files) {
    try {
        m_thread = std::thread(&WriteBackQueue::run, this);
    } catch (const std::system_error&) {
        // No thread to be had: the files are written back later, by the caller's sync.
    }
}

WriteBackQueue::~WriteBackQueue() {
    {
        // Without the lock, the flag could change between the thread's test and its sleep; the
        // wake-up would be lost and join() would hang.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_ready.notify_one();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void WriteBackQueue::add(std::size_t index) {
    // With no thread to empty the queue, indexes would only pile up.
    if (!m_thread.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(index);
    }
    m_ready.notify_one();
}

void WriteBackQueue::run() {
    WriteBack::lowerCallingThread();
    for (;;) {
        std::size_t index = 0;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping) {
                return;
            }
            index = m_queue.front();
            m_queue.pop_front();
        }
        const std::string& name = m_files[index].name;
        // A link as the last component fails to open and is skipped; O_NONBLOCK keeps a pipe from
        // holding the thread.
        const UniqueFd file(::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (file.get() >= 0) {
            WriteBack::start(file.get());
        }
    }
}
