import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls
import Styles 1.0
import QmlComponents 1.0

// The side menu: signing out, asking for an update, removing the copies kept here.
Controls.Drawer {
    id: drawer

    property bool rtl: false

    signal logOutClicked()
    signal checkForUpdateClicked()
    signal removeCopiesClicked()

    width: 250
    edge: rtl ? Qt.RightEdge : Qt.LeftEdge
    // Opened from the menu button only: an edge swipe would fight the window's resize edges.
    interactive: opened
    // Escape reaches a popup only while it holds the focus.
    focus: true
    dragMargin: 0
    topPadding: 20
    leftPadding: 0
    rightPadding: 0

    background: Rectangle { color: Style.activePalette.drawer.bg }
    enter: Transition {
        NumberAnimation { property: "position"; to: 1; duration: Style.motion.longDuration; easing.type: Easing.OutQuint }
    }
    exit: Transition {
        NumberAnimation { property: "position"; to: 0; duration: Style.motion.longDuration; easing.type: Easing.OutQuint }
    }

    contentItem: Column {
        LayoutMirroring.enabled: drawer.rtl
        LayoutMirroring.childrenInherit: true

        Repeater {
            model: [
                { name: "logOutButton", glyph: "\ue023", text: qsTranslate("HomePage", "Log Out") },
                { name: "checkForUpdateButton", glyph: "\uf021", text: qsTranslate("HomePage", "Check for update") },
                { name: "removeCopiesButton", glyph: "\uf1f8", text: qsTranslate("HomePage", "Remove this computer's copies") }
            ]

            ClickableRectangle {
                objectName: modelData.name
                Accessible.name: modelData.text
                width: drawer.width
                height: 48
                normalColor: Style.activePalette.drawer.btnNormal
                hoverColor: Style.activePalette.drawer.btnNormal
                pressColor: Style.activePalette.drawer.btnPress
                flashColor: Style.activePalette.drawer.btnFlash
                onClicked: [drawer.logOutClicked, drawer.checkForUpdateClicked, drawer.removeCopiesClicked][index]()

                Row {
                    anchors {
                        left: parent.left
                        leftMargin: 24
                        verticalCenter: parent.verticalCenter
                    }
                    spacing: 12

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        horizontalAlignment: Text.AlignHCenter
                        icon: modelData.glyph
                        color: Style.activePalette.actionIcon
                        font.pixelSize: 16
                    }
                    BodyText {
                        anchors.verticalCenter: parent.verticalCenter
                        color: Style.activePalette.bodyText
                        font.weight: Font.Medium
                        text: modelData.text
                    }
                }
            }
        }
    }
}
