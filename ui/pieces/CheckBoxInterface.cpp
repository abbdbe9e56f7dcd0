#include "CheckBoxInterface.h"

#include "CheckBoxFacts.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <utility>

namespace {

// Tells a screen reader, if one listens, of the change.
template <class Event, class... Arguments> void announce(Arguments&&... arguments) {
    Event event(std::forward<Arguments>(arguments)...);
    QAccessible::updateAccessibility(&event);
}

} // namespace

CheckBoxInterface::CheckBoxInterface(QQuickItem* item) : QAccessibleObject(item) {}

QAccessibleInterface* CheckBoxInterface::create(const QString& className, QObject* object) {
    // Qt asks every factory for each class of the object, the most derived first: answering
    // for that one puts this interface before the one Qt Quick would build.
    if (object == nullptr || className != QLatin1String(object->metaObject()->className())) {
        return nullptr;
    }
    auto* item = qobject_cast<QQuickItem*>(object);
    if (item == nullptr || CheckBoxFacts::of(item) == nullptr) {
        return nullptr;
    }
    return new CheckBoxInterface(item);
}

void CheckBoxInterface::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&CheckBoxInterface::create);
        return true;
    }();
    Q_UNUSED(installed)
}

// With a screen reader listening, Qt Quick's own Accessible properties announce the key the
// moment they exist, before its facts are attached, and that builds the key's interface from
// Qt Quick. The first fact written (when the facts are attached) puts ours in its place.
void CheckBoxInterface::claim(QObject* item) {
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleInterface* built = QAccessible::queryAccessibleInterface(item);
    if (built == nullptr || dynamic_cast<CheckBoxInterface*>(built) != nullptr) {
        return;
    }
    announce<QAccessibleEvent>(built, QAccessible::ObjectDestroyed);
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(built));
    announce<QAccessibleEvent>(item, QAccessible::ObjectCreated);
}

QQuickItem* CheckBoxInterface::item() const {
    // Null once the key is gone, and while it is being torn down.
    return qobject_cast<QQuickItem*>(object());
}

CheckBoxFacts* CheckBoxInterface::facts() const {
    return item() != nullptr ? CheckBoxFacts::of(item()) : nullptr;
}

QWindow* CheckBoxInterface::window() const {
    return item() != nullptr ? item()->window() : nullptr;
}

QAccessibleInterface* CheckBoxInterface::parent() const {
    if (item() == nullptr) {
        return nullptr;
    }
    // As Qt Quick does: the nearest enclosing item a screen reader sees, and the window in
    // place of its content item.
    QQuickWindow* window = item()->window();
    QQuickItem* content = window != nullptr ? window->contentItem() : nullptr;
    for (QQuickItem* up = item()->parentItem(); up != nullptr; up = up->parentItem()) {
        if (up == content) {
            return QAccessible::queryAccessibleInterface(window);
        }
        if (QAccessibleInterface* enclosing = QAccessible::queryAccessibleInterface(up)) {
            return enclosing;
        }
    }
    return nullptr;
}

QAccessibleInterface* CheckBoxInterface::child(int) const {
    return nullptr;
}

int CheckBoxInterface::childCount() const {
    return 0;
}

int CheckBoxInterface::indexOfChild(const QAccessibleInterface*) const {
    return -1;
}

QString CheckBoxInterface::text(QAccessible::Text kind) const {
    const CheckBoxFacts* known = facts();
    if (known == nullptr) {
        return {};
    }
    switch (kind) {
    case QAccessible::Name:
        return known->name();
    case QAccessible::Value:
        return known->value();
    default:
        return {};
    }
}

QAccessible::Role CheckBoxInterface::role() const {
    return QAccessible::CheckBox;
}

QAccessible::State CheckBoxInterface::state() const {
    QAccessible::State state;
    QQuickItem* key = item();
    if (key == nullptr) {
        state.invalid = true;
        return state;
    }
    const CheckBoxFacts* known = facts();
    state.checkable = true;
    state.checked = known != nullptr && known->checked();
    const QRect place = rect();
    QQuickWindow* window = key->window();
    state.invisible = place.isNull() || window == nullptr || !window->isVisible();
    if (window != nullptr) {
        state.offscreen = !QRect(window->mapToGlobal(QPoint()), window->size()).intersects(place);
    }
    // Like Qt Quick's check boxes: focusable unless disabled.
    state.disabled = !key->isEnabled();
    state.focusable = key->isEnabled();
    state.focused = key->hasActiveFocus();
    return state;
}

QRect CheckBoxInterface::rect() const {
    QQuickItem* key = item();
    if (key == nullptr || key->window() == nullptr || !key->isVisible() ||
        qFuzzyIsNull(key->opacity())) {
        return {};
    }
    const QPoint topLeft = key->window()->mapToGlobal(key->mapToScene(QPointF()).toPoint());
    return {topLeft, QSize(int(key->width()), int(key->height()))};
}

void* CheckBoxInterface::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface) {
        return static_cast<QAccessibleActionInterface*>(this);
    }
    return QAccessibleObject::interface_cast(type);
}

QStringList CheckBoxInterface::actionNames() const {
    QStringList names{toggleAction(), pressAction()};
    if (state().focusable) {
        names.append(setFocusAction());
    }
    return names;
}

void CheckBoxInterface::doAction(const QString& action) {
    QQuickItem* key = item();
    CheckBoxFacts* known = facts();
    // A key that cannot be used cannot be pressed by a screen reader either.
    if (key == nullptr || known == nullptr || !key->isEnabled()) {
        return;
    }
    if (action == setFocusAction()) {
        key->forceActiveFocus(Qt::OtherFocusReason);
    } else if (action == toggleAction() || action == pressAction()) {
        emit known->pressAction();
    }
}

QStringList CheckBoxInterface::keyBindingsForAction(const QString&) const {
    return {};
}
