#include "StagingFolder.h"

#include "PlacementJournal.h"
#include "RemoveTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <fcntl.h>
#include <installer/InstallError.h>
#include <sys/file.h>
#include <unistd.h>

StagingFolder::StagingFolder(QString path) : m_path(std::move(path)) {
    m_lock = ::open(QFile::encodeName(m_path).constData(),
                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_lock >= 0) {
        ::flock(m_lock, LOCK_EX | LOCK_NB);
    }
}

StagingFolder::~StagingFolder() {
    removeTree(m_path);
    if (m_lock >= 0) {
        ::close(m_lock);
    }
}

QString StagingFolder::filePath(const QString& name) const {
    return m_path + QLatin1Char('/') + name;
}

// The staging folder is made inside the location (or, while that does not exist yet, inside
// its nearest existing ancestor). Items finished in it then reach the location with a rename
// on the same file system, and whoever may write the location may make it.
// The name marks the folder as the installer's own, for recovery to find; the idle journal
// written at once ties it to this run, so recovery can tell it from a folder someone planted.
QString StagingFolder::make(const QString& near, const QString& support) {
    QString base = QDir::cleanPath(QFileInfo(near).absoluteFilePath());
    while (!QFileInfo(base).isDir() && base != QLatin1String("/")) {
        base = QFileInfo(base).path();
    }
    QByteArray pattern = QFile::encodeName(base == QLatin1String("/") ? QString() : base) +
                         "/.ostrel-staging-XXXXXX";
    // The support folder is the user's own: being an administrator would not help there.
    const InstallError cannotMake = QDir::cleanPath(near) == QDir::cleanPath(support)
                                        ? InstallError::ownFolder(near)
                                        : InstallError::cantWrite(near);
    // mkdtemp makes the folder private (0700) and never reuses an existing name.
    if (!::mkdtemp(pattern.data())) {
        throw cannotMake;
    }
    QString made = QFile::decodeName(pattern);
    if (!PlacementJournal{}.write(made)) {
        removeTree(made);
        throw cannotMake;
    }
    return made;
}
