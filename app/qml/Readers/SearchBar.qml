import QtQuick 2.15
import QmlComponents 1.0
import JsUtilities 1.0
import Styles 1.0
import orvane.folion.qmlcomponents 1.0

// The search field of a reader with the hit count and the buttons to the previous and next
// hit. The book is searched a moment after the typing stops, or at once on Enter; Enter and
// Shift+Enter then go to the next and previous hit, Escape closes the bar.
Item {
    id: bar

    property SearchModel search: null
    property bool rtl: false
    property real fieldWidth: 220
    property var buttonPalette: Style.activePalette.iconBtn
    // The chrome of a toned paper (a reader palette) colours the field and the count too.
    readonly property bool toned: !!buttonPalette && !!buttonPalette.toned
    readonly property alias field: field
    readonly property string countText: search && search.text.length > 0
        ? qsTr("%1 of %2").arg(JsUtils.localDigits(search.currentIndex + 1, rtl)).arg(JsUtils.localDigits(search.hitCount, rtl))
        : ""

    signal closed()

    function open() {
        field.forceActiveFocus()
        field.selectAll()
    }

    function close() {
        typing.stop()
        field.text = ""
        if (search)
            search.clear()
        closed()
    }

    // Enter on new text searches it; on the text already searched it moves.
    function go(backwards) {
        if (!search)
            return
        if (typing.running || search.text !== field.text) {
            typing.stop()
            search.text = field.text
        } else if (backwards) {
            search.previous()
        } else {
            search.next()
        }
    }

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row

        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        layoutDirection: bar.rtl ? Qt.RightToLeft : Qt.LeftToRight

        TextBox {
            id: field

            objectName: "searchField"
            anchors.verticalCenter: parent.verticalCenter
            width: bar.fieldWidth
            topPadding: 6
            bottomPadding: 6
            icon: "\uf002"
            rtl: bar.rtl
            color: bar.toned ? bar.buttonPalette.text : Style.activePalette.bodyText
            fillColor: bar.toned ? bar.buttonPalette.barBg : Style.activePalette.textBox.bg
            frameColor: bar.toned ? bar.buttonPalette.checkedNormalBg : Style.activePalette.textBox.border
            iconColor: bar.toned ? bar.buttonPalette.text : Style.activePalette.actionIcon
            placeholderTextColor: bar.toned ? bar.buttonPalette.sideText : Style.activePalette.textBox.placeholder
            placeholderText: qsTr("Search in the book")
            onTextChanged: typing.restart()
            Keys.onPressed: {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    bar.go(event.modifiers & Qt.ShiftModifier)
                    event.accepted = true
                } else if (event.key === Qt.Key_Escape) {
                    bar.close()
                    event.accepted = true
                }
            }
        }
        SmallText {
            objectName: "searchCount"
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 6
            rightPadding: 6
            text: bar.countText
            color: bar.toned ? bar.buttonPalette.text : Style.activePalette.labelText
        }
        BarButton {
            objectName: "searchPreviousButton"
            icon: "\uf077"
            onClicked: bar.go(true)
        }
        BarButton {
            objectName: "searchNextButton"
            icon: "\uf078"
            onClicked: bar.go(false)
        }
        BarButton {
            objectName: "searchCloseButton"
            icon: "\uf00d"
            onClicked: bar.close()
        }
    }

    Timer {
        id: typing

        interval: Style.motion.typingPause
        onTriggered: {
            if (bar.search)
                bar.search.text = field.text
        }
    }

    component BarButton: IconButton {
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        iconSize: 16
        horizontalPadding: 8
        verticalPadding: 8
        radius: 13
        buttonPalette: bar.buttonPalette
    }
}
