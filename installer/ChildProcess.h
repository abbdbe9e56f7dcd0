#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// Runs one program as a child process and waits for it. The program is the file at the given
// path (no shell and no search of PATH), with the given arguments; its standard output comes
// back whole through a pipe that is read to its end before the child is waited for; its
// standard error goes to the null device; its standard input is the caller's own.
//
// Built on posix_spawn rather than QProcess: it needs no event loop and no QObject living in
// the calling thread, so any thread may call it, and the read-to-the-end-then-wait order is
// exactly what it does.
//
// A run may have a time limit: when it passes, the child is killed and reaped, and what it
// wrote until then is the output. A tool that hangs can then hold up neither status
// detection (on the main thread) nor a deadline its caller keeps.
namespace ChildProcess {

struct Result {
    QByteArray output;
    // False when the child was ended by a signal; then `exitCode` means nothing.
    bool exitedNormally = false;
    int exitCode = -1;
    // True when the time limit passed and the child was killed.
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
