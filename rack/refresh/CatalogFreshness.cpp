#include "CatalogFreshness.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <platform/files/BoundedFile.h>
#include <platform/files/MoveAside.h>
#include <platform/files/ReplacedFile.h>

namespace {

const auto publishedKey = QStringLiteral("published");

// The value in one state file; none when it is missing or moved aside as unreadable.
std::optional<std::int64_t> readState(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Read on the main thread at every refresh: a pipe planted here answers at once.
    const BoundedFile::Contents contents =
        BoundedFile::read(name.constData(), BoundedFile::Kind::state);
    if (contents.refusal == BoundedFile::Refusal::missing) {
        return std::nullopt;
    }
    if (contents.isRead()) {
        const QJsonValue value = QJsonDocument::fromJson(QByteArray::fromStdString(contents.bytes))
                                     .object()
                                     .value(publishedKey);
        // Written by us as a whole number; a fraction or a value out of range is not ours.
        if (value.isDouble() && value.toInteger(0) == value.toInteger(1)) {
            return value.toInteger();
        }
    }
    // Out of the way, so that the next write replaces nothing a person may want to see.
    moveAside(path);
    return std::nullopt;
}

} // namespace

namespace CatalogFreshness {

QString statePath(const QString& support) {
    return QDir(support).filePath(QStringLiteral("catalog-published.json"));
}

QString lastGoodPath(const QString& support) {
    return QDir(support).filePath(QStringLiteral("catalog-published.last.json"));
}

std::optional<std::int64_t> highestAccepted(const QString& support, std::int64_t now) {
    std::optional<std::int64_t> highest;
    for (const QString& path : {statePath(support), lastGoodPath(support)}) {
        const std::optional<std::int64_t> value = readState(path);
        // An earlier program kept stamps of any height: one from a wrong clock is left out.
        if (value && *value <= now + furthestKeptAhead) {
            highest = std::max(highest.value_or(*value), *value);
        }
    }
    return highest;
}

Verdict judge(const Catalog& catalog, std::optional<std::int64_t> highest, std::int64_t now) {
    if (catalog.expires && now >= *catalog.expires) {
        return Verdict::expired;
    }
    if (highest && (!catalog.published || *catalog.published < *highest)) {
        return Verdict::rolledBack;
    }
    return Verdict::fresh;
}

QString refusalText(Verdict verdict) {
    switch (verdict) {
    case Verdict::expired:
        return QStringLiteral("The product list Ostrel received has expired, so Ostrel won't use "
                              "it. Check that this Mac's date and time are right; if they are, "
                              "Velkaro Audio hasn't published a newer list yet. Try again later.");
    case Verdict::rolledBack:
        return QStringLiteral("The product list Ostrel received is older than one it has already "
                              "used, so Ostrel won't use it. Velkaro Audio's newest list may not "
                              "have reached every server yet. Try again later.");
    case Verdict::fresh:
        break;
    }
    return {};
}

bool isWorthKeeping(std::optional<std::int64_t> published, std::optional<std::int64_t> highest,
                    std::int64_t now) {
    return published && (!highest || *published > *highest) &&
           *published <= now + furthestKeptAhead;
}

bool remember(const QString& support, std::int64_t published) {
    if (!QDir().mkpath(support)) {
        return false;
    }
    const std::string json =
        QJsonDocument(QJsonObject{{publishedKey, static_cast<qint64>(published)}})
            .toJson(QJsonDocument::Compact)
            .toStdString();
    // Both are written before either is replaced, and the second file is replaced first:
    // whichever step a crash or a failure interrupts, the higher of the two files is never
    // below what was kept before.
    const QByteArray lastGood = QFile::encodeName(lastGoodPath(support));
    const QByteArray state = QFile::encodeName(statePath(support));
    return ReplacedFile::writeTogether({{lastGood.constData(), json}, {state.constData(), json}});
}

} // namespace CatalogFreshness
