import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls
import Styles 1.0

Controls.TabButton {
    id: tab

    contentItem: Text {
        text: tab.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: tab.checked ? Style.activePalette.black : Style.activePalette.gray1
        font {
            family: Style.appFont
            weight: Font.Medium
            pixelSize: Style.largeBtnTextSize
        }
        transform: Translate { y: tab.checked ? -3 : 0 }
    }
    background: Item {
        implicitHeight: 40
        Rectangle {
            anchors {
                horizontalCenter: parent.horizontalCenter
                bottom: parent.bottom
                bottomMargin: 1
            }
            width: 20
            height: 3
            radius: 1.5
            color: Style.activePalette.primary
            visible: tab.checked
        }
    }
}
