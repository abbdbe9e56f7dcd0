/*
 * Carries a list of notes from one start of the program to the next through a small JSON file with
 * a time stamp. Writing and reading share one path and one size limit, and reading gives back
 * either the whole list or nothing. Reading leaves the file in place, so removing it is a separate
 * call.
 */
#include "CarriedNotes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <installer/placement/DurableFile.h>
#include <platform/files/BoundedFileBytes.h>
#include <unistd.h>

namespace {

QString pathIn(const QString& support) {
    return QDir(support).filePath(CarriedNotes::fileName());
}

} // namespace

namespace CarriedNotes {

QString fileName() {
    return QStringLiteral("notes-after-update.json");
}

bool keep(const QString& support, const QStringList& notes, std::int64_t now) {
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{QStringLiteral("written"), qint64(now)},
                                  {QStringLiteral("notes"), QJsonArray::fromStringList(notes)}})
            .toJson(QJsonDocument::Compact);
    // The limit is the one reading applies, so notes too large to be read back are refused before
    // the folder is made.
    if (bytes.size() > largestFile || !QDir().mkpath(support)) {
        return false;
    }
    return DurableFile::write(support, fileName(), bytes);
}

std::optional<QStringList> read(const QString& support, std::int64_t now) {
    const std::optional<QByteArray> bytes =
        BoundedFile::bytesOf(pathIn(support), BoundedFile::Kind::notes);
    if (!bytes) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    const QJsonObject top = document.object();
    const QJsonValue written = top.value(QLatin1String("written"));
    const QJsonValue notes = top.value(QLatin1String("notes"));
    // JSON that is no object leaves `top` empty, and both values then fail their type checks.
    if (error.error != QJsonParseError::NoError || !written.isDouble() || !notes.isArray()) {
        return std::nullopt;
    }
    // A stamp ahead of the clock is no fresher than one long past: neither came from a
    // relaunch that just happened.
    const std::int64_t age = now - written.toInteger(now + freshFor + 1);
    // A number that is not whole takes the default, now + 601, so its age is -601 and it is
    // refused; an age of exactly 600 still passes.
    if (age < 0 || age > freshFor) {
        return std::nullopt;
    }
    QStringList result;
    for (const auto& note : notes.toArray()) {
        if (!note.isString()) {
            return std::nullopt;
        }
        result.append(note.toString());
    }
    return result;
}

void drop(const QString& support) {
    // Removes whatever is at the name, a link itself rather than what it points to.
    ::unlink(QFile::encodeName(pathIn(support)).constData());
}

} // namespace CarriedNotes
