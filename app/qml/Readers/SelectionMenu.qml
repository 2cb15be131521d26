import QtQuick 2.15
import QmlComponents 1.0
import Styles 1.0

// The small menu of a selection or of a highlight: copy, a highlight in one of four colours
// (or another colour for a highlight), its note, and removing it. Left and Right (Tab too)
// move between the buttons, Enter or Space presses one, Escape closes.
Rectangle {
    id: menu

    property bool rtl: false
    // The selection has text to copy and to highlight.
    property bool canCopy: false
    property bool canHighlight: false
    // The highlight the menu is about; "" for a new selection.
    property string highlightId
    property int highlightColor: -1
    property bool hasNote: false
    // The four colours of highlights (the reader's).
    property var colors: []
    readonly property var colorNames: [qsTr("Yellow"), qsTr("Green"), qsTr("Blue"), qsTr("Pink")]
    readonly property bool shown: visible

    signal copyChosen()
    signal colorChosen(int color)
    signal noteChosen()
    signal removeChosen()
    signal closed()

    // Opens at (x, y) of the parent, kept inside it.
    function openAt(px, py) {
        x = Math.max(8, Math.min(px - width / 2, parent.width - width - 8))
        y = Math.max(8, Math.min(py + 16, parent.height - height - 8))
        visible = true
        firstButton().forceActiveFocus()
    }

    function close() {
        if (!visible)
            return
        // The button that had the keys lets them go: the reader's scope would give them back.
        forceActiveFocus()
        focus = false
        visible = false
        closed()
    }

    function firstButton() {
        return canCopy ? copyButton : swatches.itemAt(0)
    }

    // The next shown button after (or before) the one with the keys, round the row.
    function moveFocus(forward) {
        const buttons = [copyButton]
        for (let i = 0; i < swatches.count; ++i)
            buttons.push(swatches.itemAt(i))
        buttons.push(noteButton, removeButton)
        const shown = buttons.filter(function (b) { return b && b.visible })
        if (shown.length === 0)
            return
        const at = shown.findIndex(function (b) { return b.activeFocus })
        const next = at < 0 ? 0 : (at + (forward ? 1 : shown.length - 1)) % shown.length
        shown[next].forceActiveFocus()
    }

    function choose(action) {
        close()
        action()
    }

    objectName: "selectionMenu"
    visible: false
    width: row.implicitWidth + 16
    height: row.implicitHeight + 16
    radius: height / 2
    color: Style.activePalette.mainBg
    border {
        width: Style.popupBorderWidth
        color: Style.activePalette.popupBorder
    }
    Accessible.role: Accessible.PopupMenu
    Accessible.name: highlightId !== "" ? qsTr("Highlight") : qsTr("Selection")
    LayoutMirroring.enabled: rtl
    LayoutMirroring.childrenInherit: true
    Keys.onEscapePressed: close()
    Keys.onLeftPressed: moveFocus(rtl)
    Keys.onRightPressed: moveFocus(!rtl)

    // Clicks on the menu stay in it.
    MouseArea {
        anchors.fill: parent
    }

    Row {
        id: row

        anchors.centerIn: parent
        spacing: 4

        IconButton {
            id: copyButton

            objectName: "copyButton"
            visible: menu.canCopy
            icon: "\uf0c5"
            radius: height / 2
            Accessible.name: qsTr("Copy")
            onClicked: menu.choose(menu.copyChosen)
        }
        Repeater {
            id: swatches

            model: menu.canHighlight || menu.highlightId !== "" ? 4 : 0

            ClickableRectangle {
                objectName: "highlightColor" + index
                width: 32
                height: 32
                radius: 16
                anchors.verticalCenter: parent.verticalCenter
                normalColor: menu.colors[index]
                hoverColor: Qt.darker(menu.colors[index], 1.1)
                pressColor: Qt.darker(menu.colors[index], 1.2)
                flashColor: pressColor
                checked: index === menu.highlightColor
                checkedNormalColor: normalColor
                checkedHoverColor: hoverColor
                checkedPressColor: pressColor
                Accessible.name: menu.highlightId !== "" ? qsTr("Colour: %1").arg(menu.colorNames[index])
                                                         : qsTr("Highlight in %1").arg(menu.colorNames[index])
                onClicked: menu.choose(function () { menu.colorChosen(index) })

                // The highlight's own colour is ringed.
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    visible: parent.checked
                    border {
                        width: 3
                        color: Style.activePalette.black
                    }
                }
            }
        }
        IconButton {
            id: noteButton

            objectName: "noteButton"
            visible: menu.highlightId !== "" || menu.canHighlight
            icon: "\uf249"
            radius: height / 2
            Accessible.name: menu.hasNote ? qsTr("Edit the note") : qsTr("Add a note")
            onClicked: menu.choose(menu.noteChosen)
        }
        IconButton {
            id: removeButton

            objectName: "removeHighlightButton"
            visible: menu.highlightId !== ""
            icon: "\uf1f8"
            radius: height / 2
            Accessible.name: qsTr("Remove the highlight")
            onClicked: menu.choose(menu.removeChosen)
        }
    }
}
