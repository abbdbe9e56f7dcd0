#pragma once

#include <QColor>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQmlIntegration>
#include <installer/ItemStatus.h>
#include <ui/rules/KeyGeometry.h>
#include <ui/rules/LampLight.h>
#include <ui/rules/TileGeometry.h>

// The panel pieces' rules for QML: thin calls into PanelLook with the colours of the theme
// in use, which QML passes in as it draws. Holds no state.
class Look : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString roundedFamily READ roundedFamily CONSTANT)
    Q_PROPERTY(QString monoFamily READ monoFamily CONSTANT)
    Q_PROPERTY(QString logoImage READ logoImage CONSTANT)

public:
    enum Drawing { DotGrid, Cartridge, LogoTile, EmptyOutline };
    Q_ENUM(Drawing)

    using QObject::QObject;

    QString roundedFamily() const;
    QString monoFamily() const;
    QString logoImage() const;

    // gradient is used only when hasGradient is true; its entries are colours.
    Q_INVOKABLE QVariantList panelColors(bool hasGradient, const QVariantList& gradient,
                                         const QColor& panel) const;
    Q_INVOKABLE QColor embossedShadow(bool onPanel, double caseTopLightness) const;
    Q_INVOKABLE QColor titleShadow(double caseTopLightness) const;
    // The lamp's light for a row's status.
    Q_INVOKABLE LampLight lampLight(ItemStatus::Case status, const QVariantList& trackColors,
                                    const QColor& accent) const;
    Q_INVOKABLE QString lampWord(ItemStatus::Case status) const;
    // shape: the catalog's shape text, or undefined/null when the item has none.
    Q_INVOKABLE int drawing(const QVariant& shape) const;
    Q_INVOKABLE bool dotLit(int cell) const;
    // A logo tile in a width × height space.
    Q_INVOKABLE TileGeometry logoTile(double width, double height) const;
    // A key's parts in its frame.
    Q_INVOKABLE KeyGeometry keyGeometry(double height, double depth, bool pressed) const;
};
