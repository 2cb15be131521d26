import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls
import Styles 1.0
import JsUtilities 1.0

// A spin box that is not typed into: the value with its suffix, round plus and minus buttons.
Controls.SpinBox {
    id: picker

    property string suffix: ""
    // Persian digits.
    property bool rtl: false
    property color backgroundColor: Style.activePalette.white
    property color textColor: Style.activePalette.primary
    property color pressedColor: Qt.darker(backgroundColor, 1.1)

    editable: false
    implicitHeight: 36
    implicitWidth: 140
    textFromValue: function (value) { return JsUtils.localDigits(value, picker.rtl) + picker.suffix }
    LayoutMirroring.enabled: rtl
    LayoutMirroring.childrenInherit: true

    contentItem: Text {
        text: picker.textFromValue(picker.value, picker.locale)
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: picker.textColor
        font {
            family: Style.appFont
            weight: Font.Medium
            pixelSize: Style.bodyTextSize
        }
    }
    background: Rectangle {
        radius: height / 2
        color: picker.backgroundColor
    }
    up.indicator: Rectangle {
        x: picker.mirrored ? 0 : picker.width - width
        height: picker.height
        width: height
        radius: width / 2
        color: picker.up.pressed ? picker.pressedColor : picker.backgroundColor
        Icon { anchors.centerIn: parent; icon: "\uf067"; color: picker.textColor; font.pixelSize: 12 }
    }
    down.indicator: Rectangle {
        x: picker.mirrored ? picker.width - width : 0
        height: picker.height
        width: height
        radius: width / 2
        color: picker.down.pressed ? picker.pressedColor : picker.backgroundColor
        Icon { anchors.centerIn: parent; icon: "\uf068"; color: picker.textColor; font.pixelSize: 12 }
    }
}
