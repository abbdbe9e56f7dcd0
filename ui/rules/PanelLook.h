#pragma once

#include "KeyGeometry.h"
#include "TileGeometry.h"

#include <QColor>
#include <QList>
#include <QString>
#include <installer/ItemStatus.h>
#include <optional>

// The rules behind the panel pieces' look, as plain functions of theme colours, so that the
// QML that draws them holds no decisions of its own.
namespace PanelLook {

// The colours of a panel plate's diagonal gradient: the theme's gradient as given (even an
// empty one), or two copies of the panel colour, which makes the plate flat.
QList<QColor> panelColors(const std::optional<QList<QColor>>& gradient, const QColor& panel);

// The sharp one-point shadow under embossed text. Text on a panel always sits on a dark
// plate; text on the case needs a light shadow when the case itself is light.
QColor embossedShadow(bool onPanel, double caseTopLightness);

// The shadow under the big rounded title printed on the case.
QColor titleShadow(double caseTopLightness);

// The colour of a status lamp, absent when the lamp is dark. Installed products light in the
// fourth track colour; a theme with fewer track colours lights them in its accent instead.
std::optional<QColor> lampColour(ItemStatus::Case status, const QList<QColor>& trackColors,
                                 const QColor& accent);

// The word printed beside a status lamp.
QString lampWord(ItemStatus::Case status);

// What stands for a product in its row, chosen by the catalog's shape text.
enum class Drawing { dotGrid, cartridge, logoTile, emptyOutline };
Drawing drawingFor(const std::optional<QString>& shape);

// The image a logo tile shows for a product drawn as a logo.
inline constexpr char logoImage[] = "TorvineLogo";

// Whether one cell (0 to 15, row by row) of the four by four dot grid is lit.
bool dotLit(int cell);

// Where a logo tile sits in the space it is given: a centred square with rounded corners.
TileGeometry logoTile(double width, double height);

// Where a push key's cap sits in its frame. The cap is laid out above a band as deep as the
// key and drawn lower while pressed; the base behind it starts one point below the top.
KeyGeometry keyGeometry(double height, double depth, bool pressed);

} // namespace PanelLook
