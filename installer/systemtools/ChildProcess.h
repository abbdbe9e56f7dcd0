#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// Runs one program as a child process and waits for it. The program is the file at the given
// path (no shell and no search of PATH), with the given arguments; its standard output comes
// back through a pipe; its standard error goes to the null device; its standard input is the
// caller's own. The child leads a process group of its own.
//
// The answer is what the child wrote until it exited (what it left in the pipe included): a
// process it started in the background may keep the pipe open long after, and neither holds
// up the run nor adds to the answer. Such processes are left running when the child exits.
//
// Built on posix_spawn rather than QProcess: it needs no event loop and no QObject living in
// the calling thread, so any thread may call it.
//
// A run may have a time limit: when it passes, the child's whole process group is killed and
// the child reaped, and what it wrote until then is the output. A tool that hangs, or leaves
// something behind that hangs, can then hold up neither status detection (on the main
// thread) nor a deadline its caller keeps.
namespace ChildProcess {

struct Result {
    QByteArray output;
    // False when the child was ended by a signal; then `exitCode` means nothing.
    bool exitedNormally = false;
    int exitCode = -1;
    // True when the time limit passed and the child's group was killed.
    bool timedOut = false;

    bool succeeded() const { return exitedNormally && exitCode == 0; }
    bool operator==(const Result&) const = default;
};

// Throws SystemError with the system's reason when the program cannot be started (no such
// file, not executable, or an argument holding a NUL character, which cannot be passed).
// Without a limit the run waits as long as the child takes.
Result run(const QString& program, const QStringList& arguments,
           std::optional<std::chrono::milliseconds> limit = std::nullopt);

} // namespace ChildProcess
