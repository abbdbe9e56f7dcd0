#include "ZipArchive.h"

#include <QProcess>
#include <installer/InstallError.h>
#include <installer/SystemError.h>
#include <platform/process/SystemTools.h>

void ZipArchive::unpack(const QString& zip, const QString& folder) {
    // Waiting without an event loop keeps this usable from any background thread.
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(SystemTools::program(SystemTools::ditto()),
               {QStringLiteral("-x"), QStringLiteral("-k"), zip, folder});
    if (!tool.waitForStarted(-1)) {
        throw SystemError(tool.errorString());
    }
    // Only a tool that hangs meets the limit; it is stopped and reaped, and the archive counts
    // as one that could not be unpacked.
    const auto limit = SystemTools::timeLimit(SystemTools::ditto());
    if (!tool.waitForFinished(static_cast<int>(limit.count()))) {
        tool.kill();
        tool.waitForFinished(-1);
        throw InstallError::stepFailed(InstallError::unpackFailedMessage());
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        throw InstallError::stepFailed(InstallError::unpackFailedMessage());
    }
}
