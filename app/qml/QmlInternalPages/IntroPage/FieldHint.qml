import QtQuick 2.15
import Styles 1.0
import QmlComponents 1.0

// What is wrong with a field, under it. Its room is kept when it says nothing, so a hint
// never moves what is below.
Item {
    id: hint

    property alias text: label.text

    implicitHeight: metrics.height * 2

    FontMetrics {
        id: metrics

        font: label.font
    }

    SmallText {
        id: label

        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: Style.activePalette.danger
        visible: text !== ""
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
}
