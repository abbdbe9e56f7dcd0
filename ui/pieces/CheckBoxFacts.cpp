/*
 * Holds the name, checked state and value of a key and passes changes on twice: as a Qt signal for
 * QML and as an accessibility event for screen readers. Each setter first runs beforeWrite, then
 * stores and announces the fact only if it differs. Events name parent(), the item, because that
 * is the object a screen reader knows.
 */
#include "CheckBoxFacts.h"

#include <QAccessible>
#include <utility>

namespace {

// Tells a screen reader, if one listens, to read the key again.
template <class Event, class... Arguments> void tell(Arguments&&... arguments) {
    Event event(std::forward<Arguments>(arguments)...);
    QAccessible::updateAccessibility(&event);
}

} // namespace

CheckBoxFacts::CheckBoxFacts(QObject* item, std::function<void()> beforeFirstFact)
    : QObject(item), m_beforeFirstFact(std::move(beforeFirstFact)) {}

CheckBoxFacts* CheckBoxFacts::of(const QObject* item) {
    // Facts are only ever made by attaching them, as a child of their item.
    return item != nullptr ? item->findChild<CheckBoxFacts*>(QString(), Qt::FindDirectChildrenOnly)
                           : nullptr;
}

void CheckBoxFacts::beforeWrite() {
    if (m_beforeFirstFact) {
        // The member is emptied before the call, so a fact written from inside the callback cannot
        // start it again.
        std::exchange(m_beforeFirstFact, nullptr)();
    }
}

void CheckBoxFacts::setName(const QString& name) {
    beforeWrite();
    if (m_name == name) {
        return;
    }
    m_name = name;
    emit nameChanged();
    tell<QAccessibleEvent>(parent(), QAccessible::NameChanged);
}

void CheckBoxFacts::setChecked(bool checked) {
    // Comes before the comparison so that writing the default, false, still counts as the first
    // fact.
    beforeWrite();
    if (m_checked == checked) {
        return;
    }
    m_checked = checked;
    emit checkedChanged();
    QAccessible::State changed;
    // In this event a set bit marks which state changed, not its new value, so it is true for
    // unticking as well.
    changed.checked = true;
    tell<QAccessibleStateChangeEvent>(parent(), changed);
}

void CheckBoxFacts::setValue(const QString& value) {
    beforeWrite();
    if (m_value == value) {
        return;
    }
    m_value = value;
    emit valueChanged();
    tell<QAccessibleValueChangeEvent>(parent(), QVariant(m_value));
}
