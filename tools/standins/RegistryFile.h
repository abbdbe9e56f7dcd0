#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>

// One small JSON file of entries that a stand-in tool keeps in the user's data folder, at
// <data>/ostrel-standins/<name>.json. Changes are made under a lock file and written to a
// temporary file that then replaces the old one, so two runs at once never lose each
// other's change and a reader never sees half a file. A missing or corrupt file reads as
// empty.
class RegistryFile {
public:
    using Entries = QList<QJsonObject>;

    explicit RegistryFile(const QString& name);

    const QString& path() const { return m_path; }

    Entries entries() const;

    // Reads the entries, lets `change` edit them and writes them back, all under the lock.
    // False when the lock cannot be taken in time or the file cannot be written.
    bool update(const std::function<void(Entries&)>& change) const;

private:
    QString m_path;
};
