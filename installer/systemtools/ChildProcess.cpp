#include "ChildProcess.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <installer/SystemError.h>
#include <platform/process/CloseOnExecPipe.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Closes a descriptor when its owner leaves scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    void reset() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = -1;
    }

private:
    int m_fd;
};

SystemError startFailure(const QString& program, int error) {
    return SystemError(program + QStringLiteral(" could not be started: ") +
                       QString::fromLocal8Bit(std::strerror(error)));
}

// Spawn actions that are released whatever happens.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&m_actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

// A child starts with no signals blocked and the default action for SIGPIPE, whatever the
// calling thread had blocked or the program chose to ignore; both would otherwise be inherited.
// It leads a process group of its own.
class SpawnAttributes {
public:
    SpawnAttributes() {
        posix_spawnattr_init(&m_attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&m_attributes, &defaults);
        // Its own process group, so a time limit can end whatever it started as well.
        posix_spawnattr_setpgroup(&m_attributes, 0);
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                    POSIX_SPAWN_SETPGROUP);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    const posix_spawnattr_t* get() const { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;

bool passed(const Deadline& deadline) {
    return deadline && Clock::now() >= *deadline;
}

// What poll() is given: the milliseconds left, rounded up, or -1 to wait without end.
int pollTimeout(const Deadline& deadline) {
    if (!deadline) {
        return -1;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
    return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
}

// Reads what the pipe holds now, without waiting; says whether it reached its end.
bool readAvailable(int fd, QByteArray& output, const Deadline& deadline) {
    char buffer[16384];
    // Bounded by the deadline too: a writer that never pauses would otherwise keep us here.
    while (!passed(deadline)) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            output.append(buffer, count);
        } else if (count == 0) {
            return true;
        } else if (errno != EINTR) {
            return errno != EAGAIN && errno != EWOULDBLOCK;
        }
    }
    return false;
}

// Ends every process of the child's group, the child first among them, and reaps the child.
void killGroup(pid_t child, int& status) {
    ::kill(-child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// Collects the child's output until the child itself exits, and then what is left in the
// pipe, however long others keep the pipe open: something the tool started in the background
// may hold its output open for good, and the answer is the tool's, not theirs. Once the
// deadline passes, the child's whole group is killed. The child is always reaped. Says
// whether the group had to be killed.
bool collect(pid_t child, int fd, QByteArray& output, int& status, const Deadline& deadline) {
    // While the child runs, short waits on the pipe catch its exit within moments without a
    // busy loop, growing while it takes longer.
    auto nap = std::chrono::milliseconds(1);
    bool open = true;
    for (;;) {
        const pid_t waited = ::waitpid(child, &status, WNOHANG);
        if (waited == child || (waited < 0 && errno != EINTR)) {
            if (open) {
                readAvailable(fd, output, deadline);
            }
            return false;
        }
        if (passed(deadline)) {
            killGroup(child, status);
            return true;
        }
        const int wait = static_cast<int>(
            deadline ? std::min<std::int64_t>(nap.count(), pollTimeout(deadline)) : nap.count());
        if (open) {
            pollfd ready{fd, POLLIN, 0};
            const int polled = ::poll(&ready, 1, wait);
            if (polled > 0) {
                open = !readAvailable(fd, output, deadline);
                continue;
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        }
        nap = std::min(nap * 2, std::chrono::milliseconds(10));
    }
}

} // namespace

namespace ChildProcess {

Result run(const QString& program, const QStringList& arguments,
           std::optional<std::chrono::milliseconds> limit) {
    const Deadline deadline =
        limit ? Deadline(Clock::now() + std::max(*limit, std::chrono::milliseconds(0)))
              : std::nullopt;
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> encoded{path};
    for (const QString& argument : arguments) {
        if (argument.contains(QChar(u'\0'))) {
            throw startFailure(program, EINVAL);
        }
        encoded.push_back(QFile::encodeName(argument));
    }
    std::vector<char*> argv;
    argv.reserve(encoded.size() + 1);
    for (QByteArray& argument : encoded) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    // Close-on-exec keeps the write end out of children other threads start meanwhile, which
    // would otherwise hold the pipe open and delay the end of our output.
    int ends[2];
    if (CloseOnExecPipe::open(ends) != 0) {
        throw startFailure(program, errno);
    }
    Descriptor readEnd(ends[0]);
    Descriptor writeEnd(ends[1]);

    SpawnActions actions;
    posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const SpawnAttributes attributes;
    pid_t child = 0;
    const int spawnError = ::posix_spawn(&child, path.constData(), actions.get(), attributes.get(),
                                         argv.data(), environ);
    writeEnd.reset();
    if (spawnError != 0) {
        throw startFailure(program, spawnError);
    }

    // Read without blocking, so the pipe is only ever read between checks on the child.
    ::fcntl(readEnd.get(), F_SETFL, ::fcntl(readEnd.get(), F_GETFL) | O_NONBLOCK);

    Result result;
    int status = 0;
    result.timedOut = collect(child, readEnd.get(), result.output, status, deadline);
    result.exitedNormally = !result.timedOut && WIFEXITED(status);
    result.exitCode = result.exitedNormally ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace ChildProcess
