#pragma once

#include <QString>
#include <QStringList>
#include <chrono>

// Runs the system's command-line tools, named by their macOS paths (`platform/process/SystemTools`
// says which program plays each one here), and answers what they wrote. A tool that cannot be
// started says nothing; callers judge by what it says.
namespace ToolRunner {

// Each run is stopped when the tool's time limit passes (SystemTools).
QString run(const QString& path, const QStringList& arguments);
// The same, stopped sooner once `limit` has passed, so that a caller's own deadline holds.
QString runWithin(const QString& path, const QStringList& arguments,
                  std::chrono::milliseconds limit);

} // namespace ToolRunner
