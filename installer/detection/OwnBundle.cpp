#include "OwnBundle.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A path as the file system tells names apart: absolute and clean, then composed and folded.
QString comparable(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath())
        .normalized(QString::NormalizationForm_C)
        .toCaseFolded();
}

bool overlaps(const QString& a, const QString& b) {
    return a == b || a.startsWith(b + QLatin1Char('/')) || b.startsWith(a + QLatin1Char('/'));
}

// A location as written and, where it exists, as reached through any links in its path.
QStringList formsOf(const QString& location) {
    QStringList forms{comparable(location)};
    const QString canonical = QFileInfo(location).canonicalFilePath();
    if (!canonical.isEmpty()) {
        forms.append(comparable(canonical));
    }
    return forms;
}

} // namespace

QStringList OwnBundle::locations(const QString& applications,
                                 const std::optional<QString>& runningBundle,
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

OwnBundle::OwnBundle(const QStringList& locations) {
    for (const QString& location : locations) {
        m_forms << formsOf(location);
    }
}

std::optional<QString> OwnBundle::firstReaching(const CatalogItem& item,
                                                const QString& applications) const {
    QList<AppPart> paths = item.kind == CatalogItem::Kind::app ? item.appParts() : QList<AppPart>{};
    paths << item.replaces.value_or(QList<AppPart>{});
    for (const AppPart& part : paths) {
        const QString location = applications + QLatin1Char('/') + part.path;
        for (const QString& form : formsOf(location)) {
            for (const QString& own : m_forms) {
                if (overlaps(form, own)) {
                    return part.path;
                }
            }
        }
    }
    return std::nullopt;
}
