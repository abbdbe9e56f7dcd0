/*
 * Asks the gsettings tool whether animations are switched off, and reports false when it gets no
 * usable answer.
 */
#include "ReducedMotion.h"

#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

bool reducesMotionFromGSettings(const QByteArray& output) {
    // The setting enables animations, so "false" means reduced motion; trimming removes the line
    // end.
    return output.trimmed() == "false";
}

bool systemReducesMotion() {
    const QString gsettings = QStandardPaths::findExecutable(u"gsettings"_s);
    if (gsettings.isEmpty())
        return false;
    QProcess process;
    process.start(gsettings, {u"get"_s, u"org.gnome.desktop.interface"_s, u"enable-animations"_s});
    // This wait blocks the caller for up to two seconds and also returns false if the tool fails
    // to start.
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    return reducesMotionFromGSettings(process.readAllStandardOutput());
}
