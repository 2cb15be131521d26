import QtQuick 2.15
import QmlComponents 1.0

// The credit line at the foot of the intro page.
Row {
    id: creator

    property bool rtl: false

    spacing: 6
    layoutDirection: rtl ? Qt.RightToLeft : Qt.LeftToRight

    SmallText {
        objectName: "creditText"
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Lumelo team")
    }
    SmallText {
        anchors.verticalCenter: parent.verticalCenter
        text: "\u00b7"
    }
    Image {
        objectName: "flag"
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        source: "qrc:/images/ir-flag.png"
    }
    SmallText {
        anchors.verticalCenter: parent.verticalCenter
        text: "خلق شده توسط ایرانیان"
    }
}
