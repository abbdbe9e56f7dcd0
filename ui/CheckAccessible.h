#pragma once

#include <QAccessibleObject>
#include <QString>
#include <QStringList>

class AccessibleCheck;
class QQuickItem;

// The accessibility interface of an item that carries AccessibleCheck: a check box whose name,
// checked state and value come from the attached check, and whose place in the tree, geometry,
// focus and enabled state come from the item as Qt Quick's own interfaces take them, so the
// rest of the window's tree stays consistent with it. Pressing or toggling it works the key
// like a click; it has no children of its own.
class CheckAccessible : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit CheckAccessible(QQuickItem* item);

    // For QAccessible::installFactory: this interface for an item that carries a check, and
    // nothing for anything else.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QRect rect() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

private:
    QQuickItem* item() const;
    AccessibleCheck* check() const;
};
