import QtQuick 2.15
import QmlComponents 1.0 as Basic

// A titled waiting indicator.
Row {
    id: indicator

    property string title: qsTr("Connecting to server")
    property bool rtl: false

    spacing: 8
    layoutDirection: rtl ? Qt.RightToLeft : Qt.LeftToRight
    // rtl alone decides, whatever mirroring the page inherits.
    LayoutMirroring.enabled: false

    Basic.BodyText {
        anchors.verticalCenter: parent.verticalCenter
        text: indicator.title
    }
    Basic.WaitingIndicator {
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 13
        easingType: "Circ"
    }
}
