import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls
import Styles 1.0

// A centred dialog that drops into place; it rises away when cancelled and sinks when accepted.
Controls.Dialog {
    id: dialog

    property color color: "#ffffff"
    property bool cancelled: false
    // Animated by the transitions.
    property real arriving: 1
    property real contentArriving: 1
    property real leaving: 0
    // Set before accept() when what comes next must not wait behind the dialog.
    property bool leaveAtOnce: false

    readonly property real leaveShift: leaving * (cancelled ? -100 : 100)

    parent: Controls.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // Escape reaches a popup only while it holds the focus.
    focus: true
    padding: 20
    onAboutToShow: {
        cancelled = false
        leaveAtOnce = false
    }
    onRejected: cancelled = true
    onAccepted: cancelled = false

    Controls.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.2) }

    background: Rectangle {
        radius: 20
        color: dialog.color
        transform: Translate { y: -100 * (1 - dialog.arriving) + dialog.leaveShift }
    }

    Component.onCompleted: contentItem.transform = [contentShift]

    Translate {
        id: contentShift
        y: -100 * (1 - dialog.contentArriving) + dialog.leaveShift
    }

    enter: Transition {
        ParallelAnimation {
            PropertyAction { property: "leaving"; value: 0 }
            NumberAnimation { property: "arriving"; from: 0; to: 1; duration: Style.motion.dialog; easing.type: Easing.OutQuart }
            NumberAnimation { property: "contentArriving"; from: 0; to: 1; duration: Style.motion.dialog * 1.5; easing.type: Easing.OutQuart }
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Style.motion.dialog; easing.type: Easing.OutQuart }
        }
    }
    exit: Transition {
        ParallelAnimation {
            NumberAnimation { property: "leaving"; from: 0; to: 1; duration: dialog.leaveAtOnce ? 0 : Style.motion.dialog; easing.type: Easing.InQuart }
            NumberAnimation { property: "opacity"; to: 0; duration: dialog.leaveAtOnce ? 0 : Style.motion.dialog; easing.type: Easing.InQuart }
        }
    }
}
