/*
 * Packs the contents of a folder into a zip with the tool that yields the wanted shape: zip,
 * bsdtar or a Python script. The switch only picks program and arguments; one shared run at the
 * end starts the tool and checks its result.
 */
#include "Archivers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtDebug>

namespace Archivers {

bool zip(Shape shape, const QString& folder, const QString& zipPath) {
    // Passing the top entries by name keeps the folder's own name out of the archived paths.
    // Hidden entries are included, and sorting keeps the order steady.
    const QStringList top =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    const QString script = qEnvironmentVariable("OSTREL_TEST_SOURCE_DIR") +
                           QStringLiteral("/tests/support/archives/shaped_zip.py");
    QString program = QStringLiteral("/usr/bin/python3");
    QStringList arguments{script, folder, zipPath};
    switch (shape) {
    case Shape::infoZip:
        // Here -y stores symbolic links as links instead of the files they lead to.
        program = QStringLiteral("zip");
        arguments =
            QStringList{QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-y"), zipPath} +
            top;
        break;
    case Shape::bsdtar:
        program = QStringLiteral("bsdtar");
        arguments = QStringList{QStringLiteral("--format"), QStringLiteral("zip"),
                                QStringLiteral("-cf"), zipPath} +
                    top;
        break;
    case Shape::pythonUtf8:
        break;
    case Shape::pythonUnicodePathField:
        arguments << QStringLiteral("--unicode-path-field");
        break;
    case Shape::pythonDataDescriptors:
        arguments << QStringLiteral("--descriptors");
        break;
    case Shape::pythonZip64:
        arguments << QStringLiteral("--zip64");
        break;
    case Shape::pythonAppleDoubleBeside:
        arguments << QStringLiteral("--appledouble") << QStringLiteral("beside");
        break;
    case Shape::pythonMacosxFolder:
        arguments << QStringLiteral("--appledouble") << QStringLiteral("macosx");
        break;
    }
    // The zip tool adds to an archive that already exists, so entries from an earlier run would
    // otherwise stay in it.
    QFile::remove(zipPath);
    QProcess archiver;
    // The top names resolve against this folder. So would a relative zipPath, so pass an absolute
    // one.
    archiver.setWorkingDirectory(folder);
    archiver.setProcessChannelMode(QProcess::ForwardedChannels);
    archiver.start(program, arguments);
    if (!archiver.waitForFinished(60000) || archiver.exitStatus() != QProcess::NormalExit ||
        archiver.exitCode() != 0) {
        qWarning() << program << arguments << "failed:" << archiver.errorString();
        return false;
    }
    return true;
}

} // namespace Archivers
