#include "RegistryListing.h"

#include <QList>
#include <QStringView>

namespace {

// The election marks the registry puts in a line's first column.
bool isElectionMark(QChar first) {
    return first == u'+' || first == u'-' || first == u'=' || first == u'!';
}

// The identifier a line names, if it names one: the text before the version's parenthesis,
// without the election mark in the first column.
QStringView identifierOf(QStringView line) {
    if (!line.isEmpty() && isElectionMark(line.front())) {
        line = line.sliced(1);
    }
    const QStringView entry = line.trimmed();
    const qsizetype open = entry.indexOf(u'(');
    return open > 0 ? entry.first(open) : QStringView();
}

} // namespace

namespace RegistryListing {

bool names(const QString& listing, const QString& identifier) {
    if (identifier.isEmpty()) {
        return false;
    }
    for (QStringView line : QStringView(listing).split(u'\n')) {
        if (identifierOf(line) == identifier) {
            return true;
        }
    }
    return false;
}

QSet<QString> identifiers(const QString& listing) {
    QSet<QString> found;
    for (QStringView line : QStringView(listing).split(u'\n')) {
        const QStringView identifier = identifierOf(line);
        if (!identifier.isEmpty()) {
            found.insert(identifier.toString());
        }
    }
    return found;
}

} // namespace RegistryListing
