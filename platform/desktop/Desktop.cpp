#include "Desktop.h"

#include <QCoreApplication>
#include <QProcess>
#include <platform/process/SystemTools.h>

namespace {

// Single quotes keep every character of the tool's path literal for the shell.
QString shellQuoted(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

void startOpen(const QStringList& arguments) {
    // Failing to start the tool leaves nothing to undo; the user simply sees nothing open.
    QProcess::startDetached(SystemTools::program(SystemTools::open()), arguments);
}

} // namespace

QString SystemDesktop::relaunchCommand() {
    const QString open = SystemTools::program(SystemTools::open());
    const QString tool = open == SystemTools::open() ? open : shellQuoted(open);
    return QStringLiteral("sleep 1; ") + tool + QStringLiteral(" \"$0\"");
}

bool SystemDesktop::relaunch(const QString& bundle) {
    // Quitting without a way back would leave the user with no program and no word why.
    if (!QProcess::startDetached(SystemTools::program(SystemTools::shell()),
                                 {QStringLiteral("-c"), relaunchCommand(), bundle})) {
        return false;
    }
    QCoreApplication::quit();
    return true;
}

void SystemDesktop::openApplication(const QString& bundle) {
    startOpen({bundle});
}

void SystemDesktop::openURL(const QUrl& url) {
    startOpen({url.toString(QUrl::FullyEncoded)});
}

void SystemDesktop::reveal(const QString& path) {
    startOpen({QStringLiteral("-R"), path});
}
