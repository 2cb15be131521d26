import QtQuick 2.15
import Styles 1.0
import QmlComponents 1.0

// The store's answer under a form, with a way to send again when the store was out of reach.
Column {
    id: message

    property alias text: label.text
    property bool retryOffered: false

    signal retry()

    spacing: 10
    visible: text !== ""

    BodyText {
        id: label

        objectName: "messageText"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: Style.activePalette.danger
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
    PrimaryButton {
        objectName: "messageRetry"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: message.retryOffered
        sizeType: PrimaryButton.Small
        text: qsTr("Retry")
        onClicked: message.retry()
    }
}
