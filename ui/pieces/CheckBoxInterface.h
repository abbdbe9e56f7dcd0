#pragma once

#include <QAccessibleObject>
#include <QString>
#include <QStringList>

class CheckBoxFacts;
class QQuickItem;

// The accessibility interface of an item that carries CheckBoxFacts: a check box whose name,
// checked state and value come from the facts, and whose place in the tree, geometry,
// focus and enabled state come from the item as Qt Quick's own interfaces take them, so the
// rest of the window's tree stays consistent with it. Pressing or toggling it works the key
// like a click; it has no children of its own.
class CheckBoxInterface : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit CheckBoxInterface(QQuickItem* item);

    // Adds create() to Qt's factories, once: Qt asks them whenever it first needs an item's
    // interface.
    static void install();
    // For QAccessible::installFactory: this interface for an item that carries facts, and
    // nothing for anything else.
    static QAccessibleInterface* create(const QString& className, QObject* object);
    // Puts this interface in place of one Qt Quick already built for `item`.
    static void claim(QObject* item);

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
    CheckBoxFacts* facts() const;
};
