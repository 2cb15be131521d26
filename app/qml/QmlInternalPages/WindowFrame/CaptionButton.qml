import QtQuick 2.15
import QmlComponents 1.0
import Styles 1.0

// One caption button of the window frame: a glyph of the icon font on a square that lights up
// under the pointer.
Rectangle {
    id: button

    property string glyph
    // Some glyphs exist only in the solid face of the free icon font.
    property bool solid: false
    property color textColor
    property color hoverColor
    property color hoverTextColor: textColor
    readonly property bool hovered: area.containsMouse

    signal clicked()

    width: 46
    height: 32
    Accessible.role: Accessible.Button
    Accessible.onPressAction: button.clicked()
    color: area.pressed ? Qt.darker(hoverColor, 1.2) : hovered ? hoverColor : "transparent"

    Behavior on color {
        ColorAnimation { duration: Style.motion.veryShortDuration }
    }

    PlainTextItem {
        anchors.centerIn: parent
        text: button.glyph
        color: button.hovered ? button.hoverTextColor : button.textColor
        font {
            family: "Font Awesome 5 Free"
            styleName: button.solid ? "Solid" : "Regular"
            pixelSize: 14
        }
    }

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
