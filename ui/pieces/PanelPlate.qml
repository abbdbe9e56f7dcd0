import QtQuick
import Ostrel.Themes
import Ostrel.Ui.Painting
import Ostrel.Ui.Pieces

// The background plate of a panel; fills whatever space it is given.
PlateDrawing {
    cornerRadius: 12
    colors: Look.panelColors(ThemeStore.current.hasPanelGradient,
                             ThemeStore.current.panelGradient, ThemeStore.current.panel)
    edge: ThemeStore.current.panelEdge
}
