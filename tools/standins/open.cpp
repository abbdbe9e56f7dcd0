// Stand-in for the system's "open" tool: start an application bundle, hand an address to the
// desktop, or reveal a path in the file browser.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <installer/proofs/InfoList.h>
#include <optional>

namespace {

int fail(const QString& why) {
    std::fprintf(stderr, "open: %s\n", qPrintable(why));
    return 1;
}

// The executable name the bundle's information list declares, if any; read with the
// installer's reader, so that no list can hang or crash this tool.
QString declaredExecutable(const QString& bundle) {
    const std::optional<InfoList> info =
        InfoList::read(QDir(bundle).filePath(QStringLiteral("Contents/Info.plist")));
    return info ? info->text(QStringLiteral("CFBundleExecutable")).value_or(QString()) : QString();
}

int openBundle(const QString& bundle) {
    QString name = declaredExecutable(bundle);
    if (name.isEmpty()) {
        name = QFileInfo(bundle).completeBaseName();
    }
    const QString executable = QDir(bundle).filePath(QStringLiteral("Contents/MacOS/") + name);
    if (!QProcess::startDetached(executable, {}, QFileInfo(bundle).absolutePath())) {
        return fail(QStringLiteral("cannot start ") + executable);
    }
    return 0;
}

int handToDesktop(const QString& what) {
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        return fail(QStringLiteral("no desktop handler (xdg-open) for ") + what);
    }
    return QProcess::startDetached(xdgOpen, {what}) ? 0
                                                    : fail(QStringLiteral("cannot start xdg-open"));
}

bool isAddress(const QString& argument) {
    const QUrl url(argument, QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1 && !QFileInfo::exists(argument);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 2 && arguments.first() == QLatin1String("-R")) {
        return handToDesktop(QFileInfo(arguments.last()).absolutePath());
    }
    if (arguments.size() != 1) {
        return fail(QStringLiteral("usage: open [-R] PATH | open URL"));
    }
    const QString target = arguments.first();
    if (isAddress(target)) {
        return handToDesktop(target);
    }
    const QFileInfo info(QDir::cleanPath(target));
    if (!info.exists()) {
        return fail(QStringLiteral("no such file: ") + target);
    }
    if (info.isDir() && info.fileName().endsWith(QLatin1String(".app"))) {
        return openBundle(info.absoluteFilePath());
    }
    return handToDesktop(info.absoluteFilePath());
}
