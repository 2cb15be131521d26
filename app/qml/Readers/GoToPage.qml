import QtQuick 2.15
import QmlComponents 1.0
import JsUtilities 1.0
import Styles 1.0

// The go-to-page field: a page number in any of the digits a reader types; Enter goes there,
// Escape closes. 0, nothing or a number past the end gives a hint instead of a jump.
Rectangle {
    id: panel

    property int pageCount: 0
    property bool rtl: false
    // The reader's chrome: on a toned paper the panel takes its colours.
    property var chrome: null
    readonly property bool toned: !!chrome && chrome.toned
    readonly property alias field: field
    readonly property alias hint: hintText.text

    // index: 0 for the first page.
    signal chosen(int index)
    signal closed()

    function open() {
        hintText.text = ""
        field.text = ""
        visible = true
        field.forceActiveFocus()
    }

    function close() {
        field.focus = false
        visible = false
        closed()
    }

    function go() {
        const n = JsUtils.parseDigits(field.text)
        if (isNaN(n) || n < 1 || n > pageCount) {
            hintText.text = qsTr("Type a page number from %1 to %2.")
                .arg(JsUtils.localDigits(1, rtl)).arg(JsUtils.localDigits(pageCount, rtl))
            return
        }
        close()
        chosen(n - 1)
    }

    objectName: "goToPage"
    visible: false
    width: 260
    height: column.implicitHeight + 24
    radius: 16
    color: toned ? chrome.barBg : Style.activePalette.mainBg
    border {
        width: 1
        color: toned ? chrome.checkedNormalBg : Qt.rgba(0, 0, 0, 0.1)
    }
    LayoutMirroring.enabled: rtl
    LayoutMirroring.childrenInherit: true

    // Clicks on the panel stay on it.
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
            text: qsTr("Go to page")
            color: panel.toned ? panel.chrome.text : Style.activePalette.bodyText
            horizontalAlignment: Text.AlignLeft
            font {
                family: Style.appFont
                pixelSize: Style.bodyTextSize
            }
        }
        TextBox {
            id: field

            objectName: "goToField"
            width: parent.width
            topPadding: 6
            bottomPadding: 6
            icon: ""
            rtl: panel.rtl
            color: panel.toned ? panel.chrome.fieldText : Style.activePalette.bodyText
            fillColor: panel.toned ? panel.chrome.fieldBg : Style.activePalette.textBox.bg
            frameColor: panel.toned ? panel.chrome.checkedNormalBg : Style.activePalette.textBox.border
            placeholderTextColor: panel.toned ? panel.chrome.sideText : Style.activePalette.textBox.placeholder
            inputMethodHints: Qt.ImhDigitsOnly
            placeholderText: qsTr("Page number")
            Accessible.name: qsTr("Page number")
            onTextChanged: hintText.text = ""
            Keys.onPressed: {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    panel.go()
                    event.accepted = true
                } else if (event.key === Qt.Key_Escape) {
                    panel.close()
                    event.accepted = true
                }
            }
        }
        PlainTextItem {
            id: hintText

            objectName: "goToHint"
            width: parent.width
            visible: text.length > 0
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignLeft
            color: panel.toned ? panel.chrome.sideText : Style.activePalette.gray1
            font {
                family: Style.appFont
                pixelSize: Style.smallTextSize
            }
        }
    }
}
