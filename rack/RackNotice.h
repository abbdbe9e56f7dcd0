#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A message for the user, shown with a single OK answer.
struct RackNotice {
    Q_GADGET
    QML_VALUE_TYPE(rackNotice)

    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)

public:
    QString title;
    QString text;

    bool operator==(const RackNotice&) const = default;
};
