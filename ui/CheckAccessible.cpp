#include "CheckAccessible.h"

#include "AccessibleCheck.h"

#include <QQuickItem>
#include <QQuickWindow>

CheckAccessible::CheckAccessible(QQuickItem* item) : QAccessibleObject(item) {}

QAccessibleInterface* CheckAccessible::create(const QString& className, QObject* object) {
    // Qt asks every factory for each class of the object, the most derived first: answering
    // for that one puts this interface before the one Qt Quick would build.
    if (object == nullptr || className != QLatin1String(object->metaObject()->className())) {
        return nullptr;
    }
    auto* item = qobject_cast<QQuickItem*>(object);
    if (item == nullptr || AccessibleCheck::of(item) == nullptr) {
        return nullptr;
    }
    return new CheckAccessible(item);
}

QQuickItem* CheckAccessible::item() const {
    // Null once the key is gone, and while it is being torn down.
    return qobject_cast<QQuickItem*>(object());
}

AccessibleCheck* CheckAccessible::check() const {
    return item() != nullptr ? AccessibleCheck::of(item()) : nullptr;
}

QWindow* CheckAccessible::window() const {
    return item() != nullptr ? item()->window() : nullptr;
}

QAccessibleInterface* CheckAccessible::parent() const {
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

QAccessibleInterface* CheckAccessible::child(int) const {
    return nullptr;
}

int CheckAccessible::childCount() const {
    return 0;
}

int CheckAccessible::indexOfChild(const QAccessibleInterface*) const {
    return -1;
}

QString CheckAccessible::text(QAccessible::Text kind) const {
    const AccessibleCheck* facts = check();
    if (facts == nullptr) {
        return {};
    }
    switch (kind) {
    case QAccessible::Name:
        return facts->name();
    case QAccessible::Value:
        return facts->value();
    default:
        return {};
    }
}

QAccessible::Role CheckAccessible::role() const {
    return QAccessible::CheckBox;
}

QAccessible::State CheckAccessible::state() const {
    QAccessible::State state;
    QQuickItem* key = item();
    if (key == nullptr) {
        state.invalid = true;
        return state;
    }
    const AccessibleCheck* facts = check();
    state.checkable = true;
    state.checked = facts != nullptr && facts->checked();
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

QRect CheckAccessible::rect() const {
    QQuickItem* key = item();
    if (key == nullptr || key->window() == nullptr || !key->isVisible() ||
        qFuzzyIsNull(key->opacity())) {
        return {};
    }
    const QPoint topLeft = key->window()->mapToGlobal(key->mapToScene(QPointF()).toPoint());
    return {topLeft, QSize(int(key->width()), int(key->height()))};
}

void* CheckAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface) {
        return static_cast<QAccessibleActionInterface*>(this);
    }
    return QAccessibleObject::interface_cast(type);
}

QStringList CheckAccessible::actionNames() const {
    QStringList names{toggleAction(), pressAction()};
    if (state().focusable) {
        names.append(setFocusAction());
    }
    return names;
}

void CheckAccessible::doAction(const QString& action) {
    QQuickItem* key = item();
    AccessibleCheck* facts = check();
    // A key that cannot be used cannot be pressed by a screen reader either.
    if (key == nullptr || facts == nullptr || !key->isEnabled()) {
        return;
    }
    if (action == setFocusAction()) {
        key->forceActiveFocus(Qt::OtherFocusReason);
    } else if (action == toggleAction() || action == pressAction()) {
        emit facts->pressAction();
    }
}

QStringList CheckAccessible::keyBindingsForAction(const QString&) const {
    return {};
}
