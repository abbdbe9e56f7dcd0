#pragma once

#include <QObject>
#include <QtQmlIntegration>

// A theme card's frame (PickerRules::cardFrame), as QML takes it from ViewRules::cardFrame.
class CardFrameLook {
    Q_GADGET
    QML_VALUE_TYPE(cardFrameLook)

    Q_PROPERTY(double borderWidth MEMBER borderWidth)
    Q_PROPERTY(bool accentBorder MEMBER accentBorder)
    Q_PROPERTY(double borderOpacity MEMBER borderOpacity)
    Q_PROPERTY(double glowOpacity MEMBER glowOpacity)

public:
    double borderWidth = 1;
    // The border is in the accent colour and opaque; otherwise white at borderOpacity.
    bool accentBorder = false;
    double borderOpacity = 0.15;
    // Opacity of the glow in the accent glow colour; 0 for none.
    double glowOpacity = 0;

    bool operator==(const CardFrameLook&) const = default;
};
