/*
 * Finds out whether installing a catalog item would touch the program's own bundle. locations()
 * lists where that bundle is or would be, and firstReaching() compares those places with the paths
 * the item writes or replaces. Both sides are brought to one form first, so that case, accents or
 * links don't hide a match.
 */
#include "OwnBundle.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A path as the file system tells names apart: absolute and clean, then composed and folded.
QString comparable(const QString& path) {
    // For example, "/Applications/Ostrel.app/" and "/applications/OSTREL.app" both become
    // "/applications/ostrel.app". overlaps() relies on the trailing slash being gone.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath())
        .normalized(QString::NormalizationForm_C)
        .toCaseFolded();
}

bool overlaps(const QString& a, const QString& b) {
    // The added slash makes only whole path components count: "/a/x.app" overlaps
    // "/a/x.app/contents" but not "/a/x.app2".
    return a == b || a.startsWith(b + QLatin1Char('/')) || b.startsWith(a + QLatin1Char('/'));
}

// A location as written and, where it exists, as reached through any links in its path.
QStringList formsOf(const QString& location) {
    QStringList forms{comparable(location)};
    // canonicalFilePath() is empty for a path that doesn't exist, which leaves just the written
    // form.
    const QString canonical = QFileInfo(location).canonicalFilePath();
    if (!canonical.isEmpty()) {
        forms.append(comparable(canonical));
    }
    return forms;
}

} // namespace

namespace OwnBundle {

QStringList locations(const QString& applications, const std::optional<QString>& runningBundle,
                      const std::optional<CatalogItem>& own) {
    QStringList found;
    if (runningBundle) {
        found << *runningBundle
              << applications + QLatin1Char('/') + QFileInfo(*runningBundle).fileName();
    }
    if (own) {
        for (const AppPart& part : own->appParts()) {
            found << applications + QLatin1Char('/') + part.path;
        }
    }
    found.removeDuplicates();
    return found;
}

std::optional<QString> firstReaching(const CatalogItem& item, const QString& applications,
                                     const QStringList& locations) {
    QStringList ownForms;
    for (const QString& location : locations) {
        ownForms << formsOf(location);
    }
    // An item that isn't an app adds no parts of its own, but what it replaces still counts.
    QList<AppPart> paths = item.kind == CatalogItem::Kind::app ? item.appParts() : QList<AppPart>{};
    paths << item.replaces.value_or(QList<AppPart>{});
    for (const AppPart& part : paths) {
        const QString location = applications + QLatin1Char('/') + part.path;
        for (const QString& form : formsOf(location)) {
            for (const QString& own : ownForms) {
                if (overlaps(form, own)) {
                    return part.path;
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace OwnBundle
