#include "AccessibleCheck.h"

#include "CheckAccessible.h"

#include <QAccessible>
#include <QtQml/qqml.h>
#include <utility>

namespace {

// Tells a screen reader, if one listens, to read the key again.
template <class Event, class... Arguments> void tell(Arguments&&... arguments) {
    Event event(std::forward<Arguments>(arguments)...);
    QAccessible::updateAccessibility(&event);
}

} // namespace

AccessibleCheck::AccessibleCheck(QObject* item) : QObject(item) {}

AccessibleCheck* AccessibleCheck::qmlAttachedProperties(QObject* item) {
    // Qt asks its factories whenever it first needs an item's interface; the first check key
    // adds ours to them.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&CheckAccessible::create);
        return true;
    }();
    Q_UNUSED(factoryInstalled)
    return new AccessibleCheck(item);
}

AccessibleCheck* AccessibleCheck::of(const QObject* item) {
    return qobject_cast<AccessibleCheck*>(
        qmlAttachedPropertiesObject<AccessibleCheck>(item, false));
}

// With a screen reader listening, Qt Quick's own Accessible properties announce the key the
// moment they exist, before this check is attached, and that builds the key's interface from
// Qt Quick. The first fact written here (when the check is attached) puts ours in its place.
void AccessibleCheck::claimInterface() {
    if (m_claimed) {
        return;
    }
    m_claimed = true;
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleInterface* built = QAccessible::queryAccessibleInterface(parent());
    if (built == nullptr || dynamic_cast<CheckAccessible*>(built) != nullptr) {
        return;
    }
    tell<QAccessibleEvent>(built, QAccessible::ObjectDestroyed);
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(built));
    tell<QAccessibleEvent>(parent(), QAccessible::ObjectCreated);
}

void AccessibleCheck::setName(const QString& name) {
    claimInterface();
    if (m_name == name) {
        return;
    }
    m_name = name;
    emit nameChanged();
    tell<QAccessibleEvent>(parent(), QAccessible::NameChanged);
}

void AccessibleCheck::setChecked(bool checked) {
    claimInterface();
    if (m_checked == checked) {
        return;
    }
    m_checked = checked;
    emit checkedChanged();
    QAccessible::State changed;
    changed.checked = true;
    tell<QAccessibleStateChangeEvent>(parent(), changed);
}

void AccessibleCheck::setValue(const QString& value) {
    claimInterface();
    if (m_value == value) {
        return;
    }
    m_value = value;
    emit valueChanged();
    tell<QAccessibleValueChangeEvent>(parent(), QVariant(m_value));
}
