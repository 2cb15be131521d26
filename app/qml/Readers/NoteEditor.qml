import QtQuick 2.15
import QmlComponents 1.0
import Styles 1.0

// The small field of a highlight's note: Ctrl+Enter or Save keeps it, Escape or Cancel leaves
// it as it was. The note is plain text in any language; the field follows its direction.
Rectangle {
    id: editor

    property string highlightId
    property bool rtl: false
    readonly property alias field: area.textArea

    signal saved(string highlightId, string note)
    signal closed()

    function open(id, note) {
        highlightId = id
        area.text = note
        visible = true
        area.textArea.forceActiveFocus()
        area.textArea.cursorPosition = area.text.length
    }

    function close() {
        if (!visible)
            return
        area.textArea.focus = false
        focus = false
        visible = false
        closed()
    }

    function save() {
        const id = highlightId
        const note = area.text
        close()
        saved(id, note)
    }

    objectName: "noteEditor"
    visible: false
    width: 320
    height: column.implicitHeight + 24
    radius: 16
    color: Style.activePalette.mainBg
    border {
        width: 1
        color: Qt.rgba(0, 0, 0, 0.15)
    }
    z: 21
    LayoutMirroring.enabled: rtl
    LayoutMirroring.childrenInherit: true

    // Escape comes up from the field, which does not use it.
    Keys.onEscapePressed: close()

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: editor.visible
        onActivated: editor.save()
    }

    // Clicks on the editor stay on it.
    MouseArea {
        anchors.fill: parent
    }

    Column {
        id: column

        anchors {
            left: parent.left
            right: parent.right
            top: parent.top
            margins: 12
        }
        spacing: 8

        PlainTextItem {
            width: parent.width
            text: qsTr("Note")
            color: Style.activePalette.bodyText
            horizontalAlignment: Text.AlignLeft
            font {
                family: Style.appFont
                pixelSize: Style.bodyTextSize
            }
        }
        TextArea {
            id: area

            objectName: "noteField"
            width: parent.width
            height: 110
            // The note's own first letters decide, as a person typing expects.
            rtl: text.length > 0 ? /^[^A-Za-z]*[\u0600-\u06ff]/.test(text) || (!/[A-Za-z]/.test(text) && editor.rtl) : editor.rtl
            placeholderText: qsTr("Write a note")
            Accessible.name: qsTr("Note")
        }
        Row {
            spacing: 8
            layoutDirection: Qt.LeftToRight

            PrimaryButton {
                objectName: "noteSaveButton"
                text: qsTr("Save")
                onClicked: editor.save()
            }
            SecondaryButton {
                objectName: "noteCancelButton"
                text: qsTr("Cancel")
                onClicked: editor.close()
            }
        }
    }
}
