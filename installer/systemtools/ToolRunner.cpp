#include "ToolRunner.h"

#include "ChildProcess.h"

#include <algorithm>
#include <installer/SystemError.h>
#include <platform/process/SystemTools.h>

namespace ToolRunner {

QString run(const QString& path, const QStringList& arguments) {
    return runWithin(path, arguments, SystemTools::timeLimit(path));
}

QString runWithin(const QString& path, const QStringList& arguments,
                  std::chrono::milliseconds limit) {
    try {
        // A tool that outlives its limit is stopped; what it said until then is its answer.
        return QString::fromUtf8(ChildProcess::run(SystemTools::program(path), arguments,
                                                   std::min(limit, SystemTools::timeLimit(path)))
                                     .output);
    } catch (const SystemError&) {
        // A tool that cannot be started said nothing; callers judge by what it says.
        return {};
    }
}

} // namespace ToolRunner
