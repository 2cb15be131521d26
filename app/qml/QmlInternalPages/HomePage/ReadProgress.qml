import QtQuick 2.15
import Styles 1.0
import QmlComponents 1.0

// How much of a book is read: a thin line filled from the reading side, with the share as
// text when one is given. Nothing shows for a book not read here (fraction below 0).
Item {
    id: progress

    property real fraction: -1
    property bool rtl: false
    property string text

    implicitHeight: visible ? Math.max(4, label.visible ? label.implicitHeight : 0) : 0
    visible: fraction >= 0

    Rectangle {
        id: track

        objectName: "progressTrack"
        anchors {
            left: parent.left
            right: label.visible ? label.left : parent.right
            rightMargin: label.visible ? 6 : 0
            verticalCenter: parent.verticalCenter
        }
        height: 3
        radius: 1.5
        color: Style.activePalette.patternOnBack

        Rectangle {
            objectName: "progressFill"
            // From the start of the line in the interface's direction.
            x: progress.rtl ? parent.width - width : 0
            width: parent.width * Math.max(0, Math.min(1, progress.fraction))
            height: parent.height
            radius: parent.radius
            color: Style.activePalette.primary
            LayoutMirroring.enabled: false
        }
    }
    SmallText {
        id: label

        anchors {
            right: parent.right
            verticalCenter: parent.verticalCenter
        }
        visible: progress.text !== ""
        text: progress.text
        Accessible.ignored: true
    }
}
