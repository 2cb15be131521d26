import QtQuick 2.15
import QtQuick.Window 2.15
import Styles 1.0
import UiEffects 1.16

// A button whose icon is an image (an SVG, say) tinted with textColor.
ClickableRectangle {
    id: button

    property url icon
    property color textColor: buttonPalette ? buttonPalette.text : Style.activePalette.actionIcon
    property color checkedTextColor: buttonPalette ? buttonPalette.checkedText : textColor
    property real horizontalPadding: 10
    property real verticalPadding: 10
    property int iconSize: 16

    implicitWidth: iconSize + 2 * horizontalPadding
    implicitHeight: iconSize + 2 * verticalPadding
    radius: height / 2
    buttonPalette: Style.activePalette.iconBtn

    Image {
        id: image
        anchors.centerIn: parent
        width: button.iconSize
        height: button.iconSize
        sourceSize: Qt.size(width * Screen.devicePixelRatio, height * Screen.devicePixelRatio)
        source: button.icon
        visible: false
    }
    ColorOverlay {
        anchors.fill: image
        source: image
        color: button.checked ? button.checkedTextColor : button.textColor
    }
}
