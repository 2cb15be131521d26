import QtQuick 2.15
import QmlComponents 1.0
import JsUtilities 1.0
import Styles 1.0

// The open book: two half pages side by side with their side texts (the book's title over
// the left page; the page number, the page count, the contents button and the section title
// over the right one).
Row {
    id: twoPage

    property var leftPage: null
    property var rightPage: null
    // The book's search, for the hits on both pages.
    property var search: null
    property int rightPageNumber: 0
    // The number a reader sees (from 1), in the interface's digits.
    property int pageNumber: 0
    property bool uiRtl: false
    property int pageCount: 0
    property string bookTitle
    property string sectionTitle
    // Numbers of a right-to-left book are written with Persian digits.
    property bool bookRtl: false
    property color paperColor: "white"
    // The pages' images are opaque (night paper): marks go over them.
    property bool opaquePages: false
    // The side texts' and the contents button's colours.
    property ReaderPalette chrome: Style.activePalette.reader
    // One page, on the right half that then takes the whole width.
    property bool onePage: false
    property int sideMargin: 96
    property int pagesMargin: 60
    property int verticalMargin: 96
    readonly property int sideTextMargin: 25
    readonly property int sideTextSize: 14
    // Both sides show their image or have nothing to show.
    readonly property bool ready: leftHalf.settled && rightHalf.settled
    // Kept out of sight until both images came, so that it replaces the spread on screen in
    // one frame instead of showing blank pages first; a slow page shows itself waiting
    // after a moment.
    property bool holdBack: false
    readonly property bool drawable: leftHalf.drawable && rightHalf.drawable
    readonly property alias leftHalf: leftHalf
    readonly property alias rightHalf: rightHalf
    // The text places, highlights and selection of both pages (see HalfPage).
    property var textIndex: null
    property var marks: []
    property var markColors: []
    property string selectionStart
    property string selectionEnd

    signal loaded()
    signal tocClicked()
    // A link on either page: { uri, external }.
    signal linkClicked(var link)
    // The page number was clicked: the go-to-page field.
    signal pageNumberClicked()
    // The pointer on either page, for a text selection (see HalfPage).
    signal textPointer(string kind, point scenePoint, int modifiers, int button)

    opacity: !holdBack || drawable || patience.elapsed ? 1 : 0

    onReadyChanged: {
        if (ready)
            loaded()
    }

    Timer {
        id: patience

        property bool elapsed: false

        interval: Style.motion.patience
        running: twoPage.holdBack
        onTriggered: elapsed = true
    }

    HalfPage {
        id: leftHalf

        objectName: "leftHalf"
        paperColor: twoPage.paperColor
        opaquePage: twoPage.opaquePages
        textIndex: twoPage.textIndex
        marks: twoPage.marks
        markColors: twoPage.markColors
        selectionStart: twoPage.selectionStart
        selectionEnd: twoPage.selectionEnd
        notesOnLeft: true
        onTextPointer: twoPage.textPointer(kind, scenePoint, modifiers, button)
        visible: !twoPage.onePage
        width: twoPage.onePage ? 0 : twoPage.width / 2
        height: twoPage.height
        page: twoPage.leftPage
        search: twoPage.search
        onLinkClicked: twoPage.linkClicked(link)
        leftMargin: twoPage.sideMargin
        rightMargin: twoPage.pagesMargin
        topMargin: twoPage.verticalMargin
        bottomMargin: twoPage.verticalMargin

        PlainTextItem {
            objectName: "bookTitleText"
            anchors {
                top: parent.top
                right: parent.right
                topMargin: 40
                rightMargin: twoPage.sideTextMargin
            }
            width: parent.width * 0.64
            horizontalAlignment: Text.AlignRight
            maximumLineCount: 1
            elide: Text.ElideRight
            text: twoPage.bookTitle
            color: twoPage.chrome.sideText
            font {
                family: Style.appFont
                pixelSize: twoPage.sideTextSize
            }
        }
    }

    HalfPage {
        id: rightHalf

        objectName: "rightHalf"
        paperColor: twoPage.paperColor
        opaquePage: twoPage.opaquePages
        textIndex: twoPage.textIndex
        marks: twoPage.marks
        markColors: twoPage.markColors
        selectionStart: twoPage.selectionStart
        selectionEnd: twoPage.selectionEnd
        notesOnLeft: false
        onTextPointer: twoPage.textPointer(kind, scenePoint, modifiers, button)
        width: twoPage.onePage ? twoPage.width : twoPage.width / 2
        height: twoPage.height
        page: twoPage.rightPage
        search: twoPage.search
        onLinkClicked: twoPage.linkClicked(link)
        leftMargin: twoPage.onePage ? twoPage.sideMargin : twoPage.pagesMargin
        rightMargin: twoPage.sideMargin
        topMargin: twoPage.verticalMargin
        bottomMargin: twoPage.verticalMargin

        Row {
            id: numberRow

            anchors {
                top: parent.top
                right: parent.right
                // Below the window's own buttons.
                topMargin: 40
                rightMargin: twoPage.sideTextMargin
            }
            // The line stands at the corner; the count follows the number in reading order.
            layoutDirection: twoPage.uiRtl ? Qt.RightToLeft : Qt.LeftToRight
            spacing: 0

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 25
                height: 2
                color: twoPage.chrome.sideText
            }
            Item {
                width: 5
                height: 1
            }
            PlainTextItem {
                objectName: "pageNumberText"
                text: qsTr("Page %1").arg(JsUtils.localDigits(twoPage.pageNumber, twoPage.uiRtl))
                color: twoPage.chrome.bodyText
                font {
                    family: Style.appFont
                    pixelSize: twoPage.sideTextSize
                }
            }
            PlainTextItem {
                objectName: "pageCountText"
                // After the number, so it reads "page n of count" in the interface's direction.
                text: (twoPage.uiRtl ? "%1/" : "/%1").arg(JsUtils.localDigits(twoPage.pageCount, twoPage.uiRtl))
                color: twoPage.chrome.sideText
                rightPadding: twoPage.uiRtl ? 4 : 0
                leftPadding: twoPage.uiRtl ? 0 : 4
                font {
                    family: Style.appFont
                    pixelSize: twoPage.sideTextSize
                }
            }
        }

        // A click on the page number opens the go-to-page field.
        MouseArea {
            objectName: "pageNumberArea"
            anchors.fill: numberRow
            cursorShape: Qt.PointingHandCursor
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Go to page")
            onClicked: twoPage.pageNumberClicked()
        }

        Row {
            anchors {
                top: parent.top
                left: parent.left
                topMargin: 32
                leftMargin: twoPage.sideTextMargin
            }
            spacing: 4

            IconButton {
                objectName: "tocButton"
                icon: "\uf03a"
                iconSize: 16
                horizontalPadding: 8
                verticalPadding: 8
                radius: 13
                buttonPalette: twoPage.chrome
                Accessible.name: qsTr("Table of contents")
                onClicked: twoPage.tocClicked()
            }
            PlainTextItem {
                objectName: "sectionTitleText"
                anchors.verticalCenter: parent.verticalCenter
                width: 0.6 * (rightHalf.width - 80)
                horizontalAlignment: Text.AlignLeft
                maximumLineCount: 1
                elide: Text.ElideRight
                text: twoPage.sectionTitle
                color: twoPage.chrome.sideText
                font {
                    family: Style.appFont
                    pixelSize: twoPage.sideTextSize
                }
            }
        }
    }
}
