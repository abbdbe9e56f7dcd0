#include "FileWorkers.h"

#include "ArchiveCopy.h"
#include "EntryCheck.h"
#include "RawNameSource.h"
#include "ToolFailure.h"
#include "WriteBackQueue.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {

// A run is small enough that the last ones even out the workers' ends, large enough that each
// worker reads long stretches of the archive forward.
constexpr std::int64_t runBytes = 1 << 20;
constexpr std::size_t runFiles = 64;

// Files [first, end) of the plan.
struct Run {
    std::size_t first = 0;
    std::size_t end = 0;
};

std::vector<Run> runsOf(const std::vector<PlannedFile>& files) {
    std::vector<Run> runs;
    std::int64_t bytes = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (runs.empty() || bytes >= runBytes || i - runs.back().first >= runFiles) {
            runs.push_back(Run{i, i});
            bytes = 0;
        }
        bytes += std::max<std::int64_t>(files[i].size, 0);
        runs.back().end = i + 1;
    }
    return runs;
}

// What the workers share: the next run to take, and the first failure, which stops them all.
class SharedWork {
public:
    explicit SharedWork(std::vector<Run> runs) : m_runs(std::move(runs)) {}

    std::optional<Run> nextRun() {
        const std::size_t next = m_next.fetch_add(1, std::memory_order_relaxed);
        if (next >= m_runs.size() || stopped()) {
            return std::nullopt;
        }
        return m_runs[next];
    }

    void fail(const std::string& message) {
        const std::lock_guard lock(m_mutex);
        if (!m_failure) {
            m_failure = message;
        }
        m_stop.store(true, std::memory_order_relaxed);
    }

    bool stopped() const { return m_stop.load(std::memory_order_relaxed); }
    const std::atomic<bool>& stopFlag() const { return m_stop; }

    std::optional<std::string> failure() const {
        const std::lock_guard lock(m_mutex);
        return m_failure;
    }

private:
    const std::vector<Run> m_runs;
    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::optional<std::string> m_failure;
};

class Worker {
public:
    // Made on the calling thread: a new disk writer reads the process's umask by setting it,
    // which must not happen while other workers create files.
    Worker(const RawNameSource& source, int writeFlags)
        : m_source(source.sibling()), m_reader(archive_read_new()),
          m_writer(archive_write_disk_new()) {
        if (!m_reader || !m_writer) {
            throw ToolFailure("out of memory");
        }
        archive_write_disk_set_options(m_writer.get(), writeFlags);
    }

    void run(SharedWork& work, const std::vector<PlannedFile>& files,
             const std::string& archivePath, WriteBackQueue& writeBack) {
        try {
            write(work, files, archivePath, writeBack);
        } catch (const std::exception& failure) {
            work.fail(failure.what());
        }
    }

private:
    void write(SharedWork& work, const std::vector<PlannedFile>& files,
               const std::string& archivePath, WriteBackQueue& writeBack) {
        archive_read_support_format_zip_seekable(m_reader.get());
        if (m_source->openIn(m_reader.get()) != ARCHIVE_OK) {
            ArchiveCopy::fail(m_reader.get(), "can't open " + archivePath);
        }
        // How many headers this worker's reader has read: the next one is entry `read`.
        std::size_t read = 0;
        archive_entry* entry = nullptr;
        while (const auto run = work.nextRun()) {
            for (std::size_t i = run->first; i < run->end && !work.stopped(); ++i) {
                const PlannedFile& file = files[i];
                while (read <= file.index) {
                    const int status = archive_read_next_header(m_reader.get(), &entry);
                    if (status == ARCHIVE_EOF) {
                        throw ToolFailure("can't read " + archivePath + ": entries are missing");
                    }
                    if (status < ARCHIVE_WARN) {
                        ArchiveCopy::fail(m_reader.get(), "can't read " + archivePath);
                    }
                    ++read;
                }
                // The plan's checks hold for this entry only if it is the one they were made on.
                const char* name = archive_entry_pathname(entry);
                if (!name || file.name != name) {
                    throw ToolFailure("can't read " + archivePath + ": entries changed");
                }
                EntryCheck::check(entry, file.name);
                ArchiveCopy::writeEntry(m_reader.get(), m_writer.get(), entry, file.name, "unpack",
                                        &work.stopFlag());
                // Its write-back starts now, while the workers inflate, so that the installer's
                // later sync of the unpacked tree finds little left to write.
                writeBack.add(i);
            }
        }
        if (!work.stopped() && archive_write_close(m_writer.get()) < ARCHIVE_WARN) {
            ArchiveCopy::fail(m_writer.get(), "can't finish unpacking");
        }
    }

    std::unique_ptr<RawNameSource> m_source;
    ArchiveReader m_reader;
    ArchiveWriter m_writer;
};

} // namespace

namespace FileWorkers {

void write(const RawNameSource& source, const std::string& archivePath,
           const std::vector<PlannedFile>& files, int writeFlags, unsigned workers) {
    if (files.empty()) {
        return;
    }
    std::vector<Run> runs = runsOf(files);
    const std::size_t count = std::clamp<std::size_t>(workers, 1, runs.size());
    std::vector<std::unique_ptr<Worker>> crew;
    for (std::size_t i = 0; i < count; ++i) {
        crew.push_back(std::make_unique<Worker>(source, writeFlags));
    }
    SharedWork work(std::move(runs));
    WriteBackQueue writeBack(files);
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < crew.size(); ++i) {
        try {
            threads.emplace_back(&Worker::run, crew[i].get(), std::ref(work), std::cref(files),
                                 std::cref(archivePath), std::ref(writeBack));
        } catch (const std::system_error&) {
            // No thread to be had: the workers already running take its share.
            break;
        }
    }
    crew.front()->run(work, files, archivePath, writeBack);
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (const auto failure = work.failure()) {
        throw ToolFailure(*failure);
    }
}

} // namespace FileWorkers
