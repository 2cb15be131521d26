import QtQuick 2.15
import QmlComponents 1.0
import Styles 1.0

// A strip of settings that opens downwards from nothing: from the right, a close button, a
// separator and a row of controls that scrolls sideways when it does not fit, its edges
// fading out.
Rectangle {
    id: bar

    property bool expanded: false
    // Its colours and its buttons'.
    property ReaderPalette barPalette: Style.activePalette.reader
    default property alias contents: contentRow.data
    readonly property real expandedHeight: 52
    // The width at which everything on it shows without scrolling.
    readonly property real fullWidth: contentRow.width + fixedRow.width

    signal closed()

    function collapse() {
        expanded = false
        closed()
    }

    height: expanded ? expandedHeight : 0
    clip: true
    color: barPalette.barBg

    Behavior on height { NumberAnimation { duration: Style.motion.veryLongDuration; easing.type: Easing.OutQuint } }

    Row {
        id: fixedRow

        anchors {
            right: parent.right
            top: parent.top
        }
        height: bar.expandedHeight
        layoutDirection: Qt.RightToLeft

        Item {
            width: 6
            height: 1
        }
        IconButton {
            objectName: "settingBarClose"
            anchors.verticalCenter: parent.verticalCenter
            icon: "\uf00d"
            iconSize: 16
            horizontalPadding: 8
            verticalPadding: 8
            radius: 13
            buttonPalette: bar.barPalette
            Accessible.name: qsTr("Close")
            onClicked: bar.collapse()
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: 36
            color: bar.barPalette.sideText
        }
    }

    Flickable {
        id: flick

        anchors {
            left: parent.left
            right: fixedRow.left
            top: parent.top
        }
        height: bar.expandedHeight
        clip: true
        flickableDirection: Flickable.HorizontalFlick
        contentWidth: Math.max(width, contentRow.width)
        contentHeight: height
        boundsBehavior: Flickable.StopAtBounds

        Row {
            id: contentRow

            // Against the separator when it fits.
            x: flick.contentWidth - width
            height: parent.height
            spacing: 16
            padding: 10
        }
    }

    // The edges fade where there is more to scroll to.
    Rectangle {
        anchors {
            left: flick.left
            top: flick.top
            bottom: flick.bottom
        }
        width: Math.min(52, flick.contentX)
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: bar.color }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }
    Rectangle {
        anchors {
            right: flick.right
            top: flick.top
            bottom: flick.bottom
        }
        width: Math.min(52, Math.max(0, flick.contentWidth - flick.width - flick.contentX))
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 1.0; color: bar.color }
        }
    }
}
