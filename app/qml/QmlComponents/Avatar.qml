import QtQuick 2.15
import QtQuick.Window 2.15
import Styles 1.0
import UiEffects 1.16

// A round picture; without one, or when it cannot be loaded, a circle with a reload button.
Item {
    id: avatar

    property url source
    readonly property int status: image.status

    // Requests the picture again (a failed one is not cached).
    function reload() {
        image.source = ""
        image.source = Qt.binding(function () {
            return avatar.source.toString() !== "" ? "image://covers/" + encodeURIComponent(avatar.source) : ""
        })
    }

    implicitWidth: 64
    implicitHeight: 64

    Image {
        id: image
        anchors.fill: parent
        // Through the cover loader: the picture is the store's, decoded within a budget.
        source: avatar.source.toString() !== "" ? "image://covers/" + encodeURIComponent(avatar.source) : ""
        asynchronous: true
        cache: false
        fillMode: Image.PreserveAspectCrop
        sourceSize: Qt.size(width * Screen.devicePixelRatio, height * Screen.devicePixelRatio)
        visible: false
    }
    Rectangle {
        id: circle
        anchors.fill: parent
        radius: width / 2
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        source: image
        maskSource: circle
        visible: image.status === Image.Ready
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Style.activePalette.patternOnBack
        visible: image.status !== Image.Ready

        IconButton {
            objectName: "reloadButton"
            Accessible.name: qsTr("Load the picture again")
            anchors.centerIn: parent
            icon: "\uf021"
            radius: height / 2
            normalColor: "transparent"
            visible: image.status === Image.Error || image.status === Image.Null
            onClicked: avatar.reload()
        }
    }
}
