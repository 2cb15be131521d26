import QtQuick 2.15
import QmlComponents 1.0
import Styles 1.0

// A small panel over the page: a note of the book (its text and Close), or a web address
// that a link of the book names, opened in the browser only when the reader says so. Text
// from the book is shown as it stands, never styled. Escape closes, Enter opens an address.
Rectangle {
    id: popup

    property bool rtl: false
    // "note" or "link"
    property string kind: "note"
    property string body
    readonly property bool shown: visible
    readonly property alias closeButton: closeButton
    readonly property alias openButton: openButton

    // The reader asked to open the address.
    signal accepted(string address)
    signal closed()

    function showNote(text) {
        kind = "note"
        body = text
        visible = true
        forceActiveFocus()
    }

    function askToOpen(address) {
        kind = "link"
        body = address
        visible = true
        forceActiveFocus()
    }

    function openAddress() {
        const address = body
        close()
        accepted(address)
    }

    function close() {
        focus = false
        visible = false
        closed()
    }

    objectName: kind === "note" ? "notePopup" : "linkPopup"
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
    Keys.onPressed: {
        if (event.key === Qt.Key_Escape) {
            close()
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            if (kind === "link")
                openAddress()
            else
                close()
        } else {
            return
        }
        event.accepted = true
    }

    MouseArea {
        anchors.fill: parent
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
            visible: popup.kind === "link"
            text: qsTr("Open this address in your browser?")
            color: Style.activePalette.bodyText
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WordWrap
            font {
                family: Style.appFont
                pixelSize: Style.bodyTextSize
            }
        }
        PlainTextItem {
            objectName: "popupBody"
            width: parent.width
            textFormat: Text.PlainText
            text: popup.body
            color: popup.kind === "link" ? Style.activePalette.gray1 : Style.activePalette.bodyText
            // An address reads left to right in both languages; a note is aligned by its own
            // text's direction (the book's, not the interface's).
            LayoutMirroring.enabled: false
            wrapMode: popup.kind === "link" ? Text.WrapAnywhere : Text.WordWrap
            maximumLineCount: popup.kind === "link" ? 3 : 12
            elide: Text.ElideRight
            font {
                family: Style.appFont
                pixelSize: popup.kind === "link" ? Style.smallTextSize : Style.bodyTextSize
            }
        }
        Row {
            spacing: 8

            PrimaryButton {
                id: openButton

                objectName: "openLinkButton"
                visible: popup.kind === "link"
                sizeType: PrimaryButton.Small
                text: qsTr("Open")
                Accessible.name: text
                onClicked: popup.openAddress()
            }
            SecondaryButton {
                id: closeButton

                objectName: "popupCloseButton"
                text: popup.kind === "link" ? qsTr("Cancel") : qsTr("Close")
                Accessible.name: text
                onClicked: popup.close()
            }
        }
    }
}
