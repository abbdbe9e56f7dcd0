#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

// The text values at the top of a bundle's information list. Lists come in XML or binary
// encoding; both are read. Anything that is not a readable list with a dictionary at its
// top counts as absent, never as an error; so does a list that is not a regular file, or is
// larger or nested deeper than any real one (see InfoListBytes).
class InfoList {
public:
    static std::optional<InfoList> read(const QString& file);
    static std::optional<InfoList> fromBytes(const QByteArray& bytes);

    // The value under `key` when it is text; values of other types count as absent.
    std::optional<QString> text(const QString& key) const;

private:
    QHash<QString, QString> m_texts;
};
