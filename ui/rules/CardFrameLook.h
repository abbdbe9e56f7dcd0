#pragma once

#include <QObject>
#include <QtQmlIntegration>

// A theme card's frame, as QML takes it from ViewRules::cardFrame.
class CardFrameLook {
    Q_GADGET
    QML_VALUE_TYPE(cardFrameLook)

    Q_PROPERTY(double borderWidth MEMBER borderWidth)
    // The border is in the accent colour and opaque; otherwise white at borderOpacity.
    Q_PROPERTY(bool accentBorder MEMBER accentBorder)
    Q_PROPERTY(double borderOpacity MEMBER borderOpacity)
    // Opacity of the glow in the accent glow colour; 0 for none.
    Q_PROPERTY(double glowOpacity MEMBER glowOpacity)

public:
    double borderWidth = 0;
    bool accentBorder = false;
    double borderOpacity = 0;
    double glowOpacity = 0;

    bool operator==(const CardFrameLook&) const = default;
};
