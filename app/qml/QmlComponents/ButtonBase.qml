import QtQuick 2.15
import Styles 1.0

// A button: an icon and a text in a row on a fully rounded clickable background.
ClickableRectangle {
    id: button

    property string icon: "\uf005"
    property string text: "Button"
    property color textColor: buttonPalette ? buttonPalette.text : Style.activePalette.bodyText
    property real horizontalPadding: 20
    property real verticalPadding: 5
    property int pixelSize: 14
    property int iconSize: 16
    // Mirrors the row: the icon follows the text.
    property bool rtl: false
    property string checkedIcon: icon
    property string checkedText: text
    property color checkedTextColor: buttonPalette ? buttonPalette.checkedText : textColor

    // Icon buttons name themselves through Accessible.name; the others say their text.
    Accessible.name: text
    implicitWidth: row.implicitWidth + 2 * horizontalPadding
    implicitHeight: row.implicitHeight + 2 * verticalPadding
    radius: height / 2

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 3
        layoutDirection: button.rtl ? Qt.RightToLeft : Qt.LeftToRight
        // rtl alone decides, whatever mirroring the page inherits.
        LayoutMirroring.enabled: false

        Icon {
            id: iconItem
            anchors.verticalCenter: parent.verticalCenter
            icon: button.checked ? button.checkedIcon : button.icon
            visible: icon !== ""
            color: button.checked ? button.checkedTextColor : button.textColor
            font.pixelSize: button.iconSize
            FadeBehavior on icon { duration: Style.motion.shortDuration }
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: button.checked ? button.checkedText : button.text
            // A button may name a format or a book: never markup.
            textFormat: Text.PlainText
            visible: text !== ""
            color: button.checked ? button.checkedTextColor : button.textColor
            font {
                family: Style.appFont
                weight: Font.Medium
                pixelSize: button.pixelSize
            }
            FadeBehavior on text { duration: Style.motion.shortDuration }
        }
    }
}
