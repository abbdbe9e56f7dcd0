#pragma once

#include <QObject>
#include <QString>

// The cases of ItemStatus, in a namespace of their own so that the views can name them
// (the rack names it ItemStatus for QML) while the installer knows nothing of QML.
namespace ItemStatusCases {
Q_NAMESPACE
enum class Case { UpToDate, Update, FromAppStore, NotInstalled };
// Known to the meta-object system so rows can carry the case as a typed value.
Q_ENUM_NS(Case)
} // namespace ItemStatusCases

// The detected state of one catalog item on this machine.
class ItemStatus {
public:
    using Case = ItemStatusCases::Case;

    // Nothing found: what an item is until it has been looked for.
    ItemStatus() : ItemStatus(Case::NotInstalled, {}, {}) {}

    static ItemStatus upToDate(const QString& version) { return {Case::UpToDate, version, {}}; }
    static ItemStatus update(const QString& from, const QString& to) {
        return {Case::Update, from, to};
    }
    static ItemStatus fromAppStore(const QString& version) {
        return {Case::FromAppStore, version, {}};
    }
    static ItemStatus notInstalled() { return {Case::NotInstalled, {}, {}}; }

    Case kind() const { return m_case; }
    // The installed version text of upToDate and fromAppStore.
    const QString& version() const { return m_first; }
    // The two texts of update.
    const QString& from() const { return m_first; }
    const QString& to() const { return m_second; }

    // Only items that are missing or outdated are ever queued.
    bool isInstallable() const { return m_case == Case::Update || m_case == Case::NotInstalled; }

    bool operator==(const ItemStatus&) const = default;

private:
    ItemStatus(Case c, QString first, QString second)
        : m_case(c), m_first(std::move(first)), m_second(std::move(second)) {}

    Case m_case;
    QString m_first;
    QString m_second;
};
