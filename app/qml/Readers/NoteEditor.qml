import QtQuick 2.15
import QmlComponents 1.0
import Styles 1.0

// The small field where a highlight's note is written, in Persian or English: the text runs
// the way its first letters go. Ctrl+Enter or Save keeps it, Escape or Cancel leaves it as it
// was; an empty note removes the note, not the highlight.
Rectangle {
    id: editor

    property bool rtl: false
    // The highlight whose note this is.
    property string highlightId
    property alias text: area.text
    readonly property alias field: area.textArea
    readonly property bool shown: visible

    signal saved(string highlightId, string note)
    signal closed()

    function edit(id, note) {
        highlightId = id
        area.text = note
        visible = true
        area.textArea.forceActiveFocus()
        area.textArea.cursorPosition = area.text.length
    }

    function save() {
        const id = highlightId
        const note = area.text.trim()
        close()
        saved(id, note)
    }

    function close() {
        if (!visible)
            return
        forceActiveFocus()
        focus = false
        visible = false
        closed()
    }

    objectName: "noteEditor"
    visible: false
    width: 420
    height: column.implicitHeight + 32
    radius: 16
    color: Style.activePalette.mainBg
    border {
        width: Style.popupBorderWidth
        color: Style.activePalette.popupBorder
    }
    LayoutMirroring.enabled: rtl
    LayoutMirroring.childrenInherit: true
    Keys.onEscapePressed: close()

    MouseArea {
        anchors.fill: parent
    }

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: editor.visible
        onActivated: editor.save()
    }

    Column {
        id: column

        anchors {
            left: parent.left
            right: parent.right
            top: parent.top
            margins: 16
        }
        spacing: 12

        PlainTextItem {
            width: parent.width
            text: qsTr("Note")
            color: Style.activePalette.bodyText
            horizontalAlignment: Text.AlignLeft
            font {
                family: Style.appFont
                pixelSize: Style.bodyTextSize
                weight: Font.Medium
            }
        }
        TextArea {
            id: area

            objectName: "noteField"
            width: parent.width
            height: 120
            rtl: editor.rtl
            placeholderText: qsTr("Write a note")
            // The text's own direction: a Persian note in an English interface still reads
            // right to left.
            textArea.horizontalAlignment: {
                const first = area.text.match(/[A-Za-z\u0590-\u08FF]/)
                const rightToLeft = first ? first[0] > "\u058F" : editor.rtl
                return rightToLeft ? Text.AlignRight : Text.AlignLeft
            }
        }
        Row {
            spacing: 8

            PrimaryButton {
                objectName: "saveNoteButton"
                sizeType: PrimaryButton.Small
                text: qsTr("Save")
                Accessible.name: text
                onClicked: editor.save()
            }
            SecondaryButton {
                objectName: "cancelNoteButton"
                text: qsTr("Cancel")
                Accessible.name: text
                onClicked: editor.close()
            }
        }
    }
}
