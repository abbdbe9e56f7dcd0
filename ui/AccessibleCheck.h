#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

// What a screen reader reads for a key that ticks something: a check box with a name, a
// checked state and a spoken value ("Will install"). Qt Quick's Accessible properties have no
// value text, so an item that carries these gets its accessibility interface from
// CheckAccessible instead of Qt Quick. The attached object belongs to the item it is attached
// to and tells screen readers when what they read changes.
class AccessibleCheck : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AccessibleCheck is an attached property")
    QML_ATTACHED(AccessibleCheck)

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool checked READ checked WRITE setChecked NOTIFY checkedChanged)
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)

public:
    explicit AccessibleCheck(QObject* item);

    static AccessibleCheck* qmlAttachedProperties(QObject* item);
    // The check attached to `item`, or null when it carries none.
    static AccessibleCheck* of(const QObject* item);

    const QString& name() const { return m_name; }
    void setName(const QString& name);
    bool checked() const { return m_checked; }
    void setChecked(bool checked);
    const QString& value() const { return m_value; }
    void setValue(const QString& value);

signals:
    void nameChanged();
    void checkedChanged();
    void valueChanged();
    // A screen reader pressed or toggled the key; QML answers as it would to a click.
    void pressAction();

private:
    void claimInterface();

    bool m_claimed = false;
    QString m_name;
    bool m_checked = false;
    QString m_value;
};
