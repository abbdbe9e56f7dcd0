import QtQuick
import Ostrel.Themes
import Ostrel.Ui.Painting

// Four rows of four dots, some of them lit, centred in the space given.
DotGridDrawing {
    litColor: ThemeStore.current.accent
    darkColor: Qt.rgba(ThemeStore.current.labelText.r, ThemeStore.current.labelText.g,
                       ThemeStore.current.labelText.b, 0.22)
    glowColor: Qt.rgba(ThemeStore.current.glow.r, ThemeStore.current.glow.g,
                       ThemeStore.current.glow.b, 0.7)
}
