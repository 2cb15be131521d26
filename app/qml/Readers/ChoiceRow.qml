import QtQuick 2.15
import QmlComponents 1.0
import Styles 1.0

// A choice among a few, side by side as icon buttons, the one in use checked. Each button is
// a Tab stop that Space or Enter chooses, and says its name.
Row {
    id: row

    // One entry a choice: the accessible names, the buttons' object names, their glyphs and
    // (optional) glyph sizes.
    property var names: []
    property var objectNames: []
    property var icons: []
    property var iconSizes: []
    property int current: -1
    property var buttonPalette: Style.activePalette.reader
    // The one in use stands out of the bar it lies on.
    property color checkedColor: buttonPalette ? buttonPalette.fieldBg : "white"
    // Choices that cannot be made here, by index.
    property var disabled: []

    signal chosen(int index)

    spacing: 4

    Repeater {
        model: row.icons.length

        IconButton {
            required property int index

            objectName: row.objectNames[index] || ""
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            icon: row.icons[index]
            iconSize: row.iconSizes[index] || 16
            horizontalPadding: 8
            verticalPadding: 8
            radius: 13
            checked: row.current === index
            buttonPalette: row.buttonPalette
            checkedNormalColor: row.checkedColor
            checkedHoverColor: row.checkedColor
            checkedPressColor: row.checkedColor
            enabled: row.disabled.indexOf(index) < 0
            opacity: enabled ? 1 : 0.4
            Accessible.name: row.names[index] || ""
            onClicked: row.chosen(index)
        }
    }
}
