#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

// The start bar's big key, as QML takes it from ViewRules::startKey.
class StartKeyLook {
    Q_GADGET
    QML_VALUE_TYPE(startKeyLook)

    Q_PROPERTY(QString label MEMBER label)
    // The key's face is the key-light colour; otherwise the accent.
    Q_PROPERTY(bool keyLight MEMBER keyLight)
    Q_PROPERTY(bool enabled MEMBER enabled)
    // Pressing it cancels the run instead of starting one.
    Q_PROPERTY(bool stops MEMBER stops)

public:
    QString label;
    bool keyLight = false;
    bool enabled = false;
    bool stops = false;

    bool operator==(const StartKeyLook&) const = default;
};
