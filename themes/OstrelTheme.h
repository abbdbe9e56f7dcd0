#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One colour theme of the window. Colours stay hexadecimal texts until they are drawn
// (see HexColor.h), so a theme is a plain value that compares field by field.
struct OstrelTheme {
    struct Colors {
        QString caseTop;
        QString caseBottom;
        QString caseText;
        QString panel;
        QString panelEdge;
        QString labelText;
        QString keyLight;
        QString ink;
        QString knobCapTop;
        QString knobCapBottom;
        QString sharedModule;
        QString lampOn;
        QString namePlate;
        QString namePlateBorder;
        QStringList trackColors;

        bool operator==(const Colors&) const = default;
    };

    struct Palette {
        QString accent;
        QString glow;

        bool operator==(const Palette&) const = default;
    };

    // A soft radial glow over the backdrop; positions are fractions of the backdrop's size,
    // the radius a fraction of its height.
    struct Glow {
        double x = 0;
        double y = 0;
        double radius = 0;
        double strength = 0;
        double breathes = 0;
        QString color;

        bool operator==(const Glow&) const = default;
    };

    struct Backdrop {
        QStringList mesh;
        double flow = 0;
        qint64 stars = 0;
        QStringList motions;
        QList<Glow> glows;

        bool operator==(const Backdrop&) const = default;
    };

    QString id;
    QString name;
    QString about;
    QString collection;
    Colors colors;
    Palette palette;
    // Absent means the panels are flat; an empty list is kept as given.
    std::optional<QStringList> panelGradient;
    Backdrop backdrop;
    double glowStrength = 0;

    bool operator==(const OstrelTheme&) const = default;

    // The theme built into the program, used when no document theme can be had.
    static const OstrelTheme& fallback();
};
