import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls
import Styles 1.0

// A dialog that grows out of a corner of the control that opened it. dangleCorner: 1 top
// left, 2 top right, 3 bottom right, 4 bottom left; that corner of the background is square.
Controls.Dialog {
    id: dialog

    property int dangleCorner: 1
    property real posX: 0
    property real posY: 0
    property int orientation: Qt.Vertical
    property real posXAnimOffset: orientation === Qt.Horizontal ? 5 : 0
    property real posYAnimOffset: orientation === Qt.Vertical ? 5 : 0
    property Item parentPage: null
    property bool cancelled: false
    // Animated by the transitions: 0.3 to 1 while opening, 0 to 1 while closing.
    property real growth: 1
    property real leaving: 0

    readonly property bool cornerRight: dangleCorner === 2 || dangleCorner === 3
    readonly property bool cornerBottom: dangleCorner === 3 || dangleCorner === 4
    readonly property real leaveSign: cancelled ? -1 : 1


    parent: parentPage ? parentPage : Controls.Overlay.overlay
    x: posX
    y: posY
    modal: true
    // Escape reaches a popup only while it holds the focus.
    focus: true
    padding: 20
    onAboutToShow: cancelled = false
    onRejected: cancelled = true
    onAccepted: cancelled = false

    Controls.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.2) }

    background: Item {
        transform: [
            Scale {
                origin.x: dialog.cornerRight ? dialog.width : 0
                origin.y: dialog.cornerBottom ? dialog.height : 0
                xScale: dialog.orientation === Qt.Horizontal ? dialog.growth : 1
                yScale: dialog.orientation === Qt.Vertical ? dialog.growth : 1
            },
            Translate {
                x: dialog.leaving * dialog.leaveSign * dialog.posXAnimOffset
                y: dialog.leaving * dialog.leaveSign * dialog.posYAnimOffset
            }
        ]
        Rectangle {
            anchors.fill: parent
            radius: 20
            color: "#ffffff"
        }
        Rectangle {
            width: 20
            height: 20
            x: dialog.cornerRight ? parent.width - width : 0
            y: dialog.cornerBottom ? parent.height - height : 0
            color: "#ffffff"
        }
    }

    Component.onCompleted: contentItem.transform = [contentScale, contentShift]

    Scale {
        id: contentScale
        origin.x: (dialog.cornerRight ? dialog.width : 0) - dialog.leftPadding
        origin.y: (dialog.cornerBottom ? dialog.height : 0) - dialog.topPadding
        xScale: dialog.orientation === Qt.Horizontal ? dialog.growth : 1
        yScale: dialog.orientation === Qt.Vertical ? dialog.growth : 1
    }
    Translate {
        id: contentShift
        x: dialog.leaving * dialog.leaveSign * dialog.posXAnimOffset
        y: dialog.leaving * dialog.leaveSign * dialog.posYAnimOffset
    }

    enter: Transition {
        ParallelAnimation {
            PropertyAction { property: "leaving"; value: 0 }
            NumberAnimation { property: "growth"; from: 0.3; to: 1; duration: Style.motion.flash; easing.type: Easing.OutQuart }
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Style.motion.flash; easing.type: Easing.OutQuart }
        }
    }
    exit: Transition {
        ParallelAnimation {
            NumberAnimation { property: "leaving"; from: 0; to: 1; duration: Style.motion.flash; easing.type: Easing.OutQuart }
            NumberAnimation { property: "opacity"; to: 0; duration: Style.motion.flash; easing.type: Easing.OutQuart }
        }
    }
}
