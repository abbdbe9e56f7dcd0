#include "StagingFolder.h"

#include "InstallError.h"
#include "Installer.h"
#include "RemoveTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

StagingFolder::~StagingFolder() {
    removeTree(m_path);
}

QString StagingFolder::filePath(const QString& name) const {
    return m_path + QLatin1Char('/') + name;
}

// The staging folder is made inside the location (or, while that does not exist yet, inside
// its nearest existing ancestor). Items finished in it then reach the location with a rename
// on the same file system, and whoever may write the location may make it.
QString Installer::stagingFolder(const QString& near) const {
    QString base = QDir::cleanPath(QFileInfo(near).absoluteFilePath());
    while (!QFileInfo(base).isDir() && base != QLatin1String("/")) {
        base = QFileInfo(base).path();
    }
    QByteArray pattern = QFile::encodeName(base == QLatin1String("/") ? QString() : base) +
                         "/.ostrel-staging-XXXXXX";
    // mkdtemp makes the folder private (0700) and never reuses an existing name.
    if (!::mkdtemp(pattern.data())) {
        throw InstallError::cantWrite(near);
    }
    return QFile::decodeName(pattern);
}
