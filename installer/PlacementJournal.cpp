#include "PlacementJournal.h"

#include "DurableFile.h"
#include "SafePath.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <platform/BoundedFile.h>

namespace {

const QString fileName = QStringLiteral("journal");

} // namespace

bool PlacementJournal::write(const QString& staging) const {
    const QJsonObject object{{QStringLiteral("target"), target},
                             {QStringLiteral("old"), old},
                             {QStringLiteral("new"), fresh}};
    return DurableFile::write(staging, fileName,
                              QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<PlacementJournal> PlacementJournal::read(const QString& staging) {
    const QByteArray path = QFile::encodeName(staging + QLatin1Char('/') + fileName);
    return fromFile(BoundedFile::read(path.constData(), BoundedFile::Kind::journal));
}

std::optional<PlacementJournal> PlacementJournal::readAt(int staging) {
    return fromFile(BoundedFile::readAt(staging, QFile::encodeName(fileName).constData(),
                                        BoundedFile::Kind::journal));
}

std::optional<PlacementJournal> PlacementJournal::fromFile(const BoundedFile::Contents& file) {
    if (!file.isRead()) {
        return std::nullopt;
    }
    const QJsonObject object =
        QJsonDocument::fromJson(QByteArray::fromStdString(file.bytes)).object();
    PlacementJournal journal{object.value(QLatin1String("target")).toString(),
                             object.value(QLatin1String("old")).toString(),
                             object.value(QLatin1String("new")).toString()};
    if (!isSafeRelativePath(journal.target) || !isSafeRelativePath(journal.old) ||
        !isSafeRelativePath(journal.fresh)) {
        return std::nullopt;
    }
    return journal;
}

void PlacementJournal::remove(const QString& staging) {
    QFile::remove(staging + QLatin1Char('/') + fileName);
    DurableFile::syncFolder(staging);
}
