#include "PlacementJournal.h"

#include "DurableFile.h"
#include "SafePath.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <platform/files/BoundedFile.h>
#include <platform/files/FolderHandle.h>

namespace {

// Hidden, as archivers' own extras are, so it is never taken for part of what was unpacked.
const QString fileName = QStringLiteral(".ostrel-journal");

// The folder's identity as text: 64-bit numbers do not survive a JSON number.
QString identityText(const std::optional<FolderHandle::Identity>& identity) {
    if (!identity) {
        return {};
    }
    return QString::number(identity->inode) + QLatin1Char(':') +
           QString::number(identity->bornSeconds) + QLatin1Char('.') +
           QString::number(identity->bornNanoseconds);
}

bool isSafeOrIdle(const PlacementJournal& journal) {
    if (!journal.placing()) {
        return journal.old.isEmpty() && journal.fresh.isEmpty();
    }
    return isSafeRelativePath(journal.target) && isSafeRelativePath(journal.old) &&
           isSafeRelativePath(journal.fresh);
}

} // namespace

bool PlacementJournal::write(const QString& staging) const {
    const std::optional<FolderHandle> folder = FolderHandle::open(staging);
    if (!folder) {
        return false;
    }
    // On a file system without birth times the journal names no folder, and recovery leaves
    // such a staging folder as it is rather than trust it.
    const QJsonObject object{{QStringLiteral("folder"), identityText(folder->identity())},
                             {QStringLiteral("target"), target},
                             {QStringLiteral("old"), old},
                             {QStringLiteral("new"), fresh}};
    return DurableFile::write(staging, fileName,
                              QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<PlacementJournal> PlacementJournal::read(const FolderHandle& staging) {
    const BoundedFile::Contents file = BoundedFile::readAt(
        staging.descriptor(), QFile::encodeName(fileName).constData(), BoundedFile::Kind::journal);
    const QString identity = identityText(staging.identity());
    if (!file.isRead() || identity.isEmpty()) {
        return std::nullopt;
    }
    const QJsonObject object =
        QJsonDocument::fromJson(QByteArray::fromStdString(file.bytes)).object();
    if (object.value(QLatin1String("folder")).toString() != identity) {
        return std::nullopt;
    }
    PlacementJournal journal{object.value(QLatin1String("target")).toString(),
                             object.value(QLatin1String("old")).toString(),
                             object.value(QLatin1String("new")).toString()};
    if (!isSafeOrIdle(journal)) {
        return std::nullopt;
    }
    return journal;
}

void PlacementJournal::remove(const QString& staging) {
    PlacementJournal{}.write(staging);
}
