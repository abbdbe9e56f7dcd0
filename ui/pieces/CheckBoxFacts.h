#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration>
#include <functional>

// What a screen reader reads for a key that ticks something: a check box with a name, a
// checked state and a spoken value ("Will install"). The facts belong to the item they are
// attached to (with ReadsAsCheckBox) and tell screen readers when what they read changes;
// CheckBoxInterface presents them.
class CheckBoxFacts : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool checked READ checked WRITE setChecked NOTIFY checkedChanged)
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)

public:
    // beforeFirstFact runs once, before the first fact is written: QML writes them all when it
    // attaches the facts.
    CheckBoxFacts(QObject* item, std::function<void()> beforeFirstFact);

    // The facts attached to `item`, or null when it carries none.
    static CheckBoxFacts* of(const QObject* item);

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
    void beforeWrite();

    std::function<void()> m_beforeFirstFact;
    QString m_name;
    bool m_checked = false;
    QString m_value;
};
