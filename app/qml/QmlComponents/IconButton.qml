import QtQuick 2.15
import Styles 1.0

ButtonBase {
    text: ""
    icon: "\uf0c2"
    horizontalPadding: 10
    verticalPadding: 10
    iconSize: 16
    radius: 0
    buttonPalette: Style.activePalette.iconBtn
}
