import QtQuick 2.15
import QmlComponents 1.0
import Styles 1.0

// The small menu of a selection or of a highlight: copy, a highlight in one of four colours
// (a new colour for a highlight), a note, and remove for a highlight. Keys: C copies, 1 to 4
// choose a colour, N writes a note, Delete removes, Escape closes.
Rectangle {
    id: menu

    // The colours of the highlights (four).
    property var colors: []
    // The highlight the menu is for; empty: a selection.
    property string highlightId
    // The selection has text to highlight (none over a picture).
    property bool canHighlight: true
    property int currentColor: -1
    property bool rtl: false

    signal copyChosen()
    signal colorChosen(int color)
    signal noteChosen()
    signal removeChosen()
    signal closed()

    // Opens at (x, y) of its parent, kept inside it.
    function openAt(px, py) {
        visible = true
        x = Math.max(8, Math.min(px - width / 2, parent.width - width - 8))
        y = Math.max(8, Math.min(py + 16, parent.height - height - 8))
        forceActiveFocus()
    }

    function close() {
        if (!visible)
            return
        // Not the focus of the reader's scope any more: the reader takes the keys back.
        focus = false
        visible = false
        closed()
    }

    objectName: "annotationMenu"
    visible: false
    width: row.implicitWidth + 16
    height: row.implicitHeight + 12
    radius: height / 2
    color: Style.activePalette.mainBg
    border {
        width: 1
        color: Qt.rgba(0, 0, 0, 0.15)
    }
    z: 20
    LayoutMirroring.enabled: rtl
    LayoutMirroring.childrenInherit: true
    Accessible.role: Accessible.PopupMenu
    Accessible.name: qsTr("Text menu")

    Keys.onPressed: {
        if (event.key === Qt.Key_Escape) {
            close()
        } else if (event.key === Qt.Key_C || (event.matches(StandardKey.Copy))) {
            copyChosen()
        } else if (event.key >= Qt.Key_1 && event.key <= Qt.Key_4 && canHighlight) {
            colorChosen(event.key - Qt.Key_1)
        } else if (event.key === Qt.Key_N && canHighlight) {
            noteChosen()
        } else if (event.key === Qt.Key_Delete && highlightId.length > 0) {
            removeChosen()
        } else {
            return
        }
        event.accepted = true
    }

    // Clicks on the menu stay on it.
    MouseArea {
        anchors.fill: parent
    }

    Row {
        id: row

        anchors.centerIn: parent
        spacing: 4

        IconButton {
            objectName: "copyButton"
            icon: "\uf0c5"
            iconSize: 16
            horizontalPadding: 8
            verticalPadding: 6
            radius: 13
            Accessible.name: qsTr("Copy")
            onClicked: menu.copyChosen()
        }
        Repeater {
            model: menu.canHighlight ? menu.colors : []

            Rectangle {
                objectName: "colorButton" + index
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                radius: 11
                color: modelData
                border {
                    width: menu.currentColor === index ? 3 : 1
                    color: Qt.darker(modelData, 1.5)
                }
                Accessible.role: Accessible.Button
                Accessible.name: [qsTr("Yellow highlight"), qsTr("Green highlight"), qsTr("Blue highlight"),
                                  qsTr("Pink highlight")][index]

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: menu.colorChosen(index)
                }
            }
        }
        IconButton {
            objectName: "noteButton"
            visible: menu.canHighlight
            icon: "\uf249"
            iconSize: 16
            horizontalPadding: 8
            verticalPadding: 6
            radius: 13
            Accessible.name: qsTr("Note")
            onClicked: menu.noteChosen()
        }
        IconButton {
            objectName: "removeButton"
            visible: menu.highlightId.length > 0
            icon: "\uf2ed"
            iconSize: 16
            horizontalPadding: 8
            verticalPadding: 6
            radius: 13
            Accessible.name: qsTr("Remove highlight")
            onClicked: menu.removeChosen()
        }
    }
}
