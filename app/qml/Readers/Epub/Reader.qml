import QtQuick 2.15
import QmlComponents 1.0
import QmlComponents.Composed 1.0 as Composed
import Readers 1.0
import Styles 1.0
import lumelo.readers 1.0
import "scripts.js" as Scripts

// The EPUB reader: the book open on two pages, laid out by the engine for exactly one page
// area and the chosen font size, turned with a diagonal wipe; the font size picker, the table
// of contents and the way back.
ReaderBase {
    id: reader

    readonly property int sideMargin: 96
    readonly property int pagesMargin: 60
    readonly property int verticalMargin: 96
    readonly property int sideTextMargin: 25
    readonly property int sideTextSize: 14
    readonly property int bodyTextSize: 16
    readonly property bool bookRtl: doc.direction === Qt.RightToLeft
    readonly property int pageCount: doc.pages.length
    // A layout is waiting or running, or its spread is not drawn yet.
    readonly property bool relayouting: d.relayouting
    readonly property alias fontSettingsShown: fontToggle.checked

    // After each layout of the book and the rebuild of its pages.
    signal relaidOut()

    function next() {
        const n = doc.currentPageNo
        if (!doc.isLoaded)
            return
        const to = Scripts.nextPage(n, pageCount)
        if (to === n)
            return
        doc.currentPageNo = to
        loadPages(d.forward())
    }

    function back() {
        const n = doc.currentPageNo
        const to = Scripts.previousPage(n)
        if (to === n)
            return
        doc.currentPageNo = to
        loadPages(d.backward())
    }

    // Shows the spread that holds the current page, turning in direction (none: at once).
    function loadPages(direction) {
        const n = doc.currentPageNo
        const sides = Scripts.spread(n, doc.direction)
        if (!sides) {
            console.error("unknown layout direction for the document [8716874678AJ]:", doc.direction)
            return
        }
        const outline = doc.getCurrentOutline()
        const document = doc
        pageLoader.loadPage(twoPageComponent, direction, function (item) {
            if (sides.left >= 0 && sides.left < document.pages.length)
                item.leftPage = Qt.binding(function () { return sides.left < document.pages.length ? document.pages[sides.left] : null })
            if (sides.right >= 0 && sides.right < document.pages.length)
                item.rightPage = Qt.binding(function () { return sides.right < document.pages.length ? document.pages[sides.right] : null })
            item.rightPageNumber = sides.right
            item.pageCount = document.pages.length
            item.bookTitle = reader.title.length > 0 ? reader.title : document.title
            item.sectionTitle = outline.title
            item.loaded.connect(pageLoader.loadFinished)
            if (item.ready)
                Qt.callLater(pageLoader.loadFinished)
        })
    }

    function relayoutRequest() {
        relayoutAnimation.restart()
    }

    // The stylesheet for the current settings and the book's direction.
    function cssText() {
        return Scripts.loadCssTemplate(UiUtilities.readFile, PrototypeController.cssSource,
                                       d.cssTextSize, Style.activePalette.black,
                                       Scripts.bookFamilies(PrototypeController.fontFamily, bookRtl),
                                       bookRtl, EpubFontFiles.folder)
    }

    focus: true
    doc.currentPageNo: 1
    doc.width: reader.width / 2 - sideMargin - pagesMargin
    doc.height: reader.height - 2 * verticalMargin
    doc.fontSize: PrototypeController.bodyTextSize
    doc.autoLoad: false
    // A new family or direction reopens the book with it (see onCssChanged).
    doc.css: cssText()

    onDocComponentIsCompleted: {
        docLoadingOperation.operation = function () {
            docLoadingOperation.operationState = Composed.OperationViewer.Processing
            doc.load()
            reader.relayoutRequest()
        }
    }
    onPageChange: {
        if (from === to)
            return
        const direction = from < to ? d.forward() : d.backward()
        doc.currentPageNo = to
        hideToC()
        loadPages(direction)
    }
    Keys.onPressed: {
        if (event.key === Qt.Key_Left) {
            leftArrow.simulateClick()
            event.accepted = true
        } else if (event.key === Qt.Key_Right) {
            rightArrow.simulateClick()
            event.accepted = true
        }
    }

    QtObject {
        id: d

        property bool relayouting: false
        // The size written into the stylesheet (only into its comments): taken once, so
        // that a new size lays the book out through fontSize instead of reopening it.
        property int cssTextSize: 14

        Component.onCompleted: cssTextSize = PrototypeController.bodyTextSize

        function forward() { return reader.bookRtl ? PageLoader.ToLeft : PageLoader.ToRight }
        function backward() { return reader.bookRtl ? PageLoader.ToRight : PageLoader.ToLeft }
    }

    Connections {
        target: reader.doc

        function onPagesChanged() {
            if (reader.doc.pages.length > 1)
                reader.loadPages(-1)
            else if (!relayoutAnimation.running)
                d.relayouting = false
        }
        function onWidthChanged() { reader.relayoutRequest() }
        function onHeightChanged() { reader.relayoutRequest() }
        function onFontSizeChanged() { reader.relayoutRequest() }
        function onCssChanged() {
            if (!reader.doc.isLoaded)
                return
            reader.doc.unload()
            reader.doc.load()
            reader.relayoutRequest()
        }
        function onSourceChanged() { reader.doc.currentPageNo = 1 }
    }

    // Bursts of size changes cause one layout. The layout blocks the window while it runs,
    // so the waiting indicator is put up, and drawn, before it starts.
    SequentialAnimation {
        id: relayoutAnimation

        running: true

        PauseAnimation { duration: 16 }
        ScriptAction {
            script: {
                if (reader.doc.isLoaded && reader.doc.pages.length > 0)
                    d.relayouting = true
            }
        }
        // A frame for the indicator to reach the screen.
        PauseAnimation { duration: 17 }
        ScriptAction {
            script: {
                if (!reader.doc.isLoaded || reader.doc.pages.length === 0)
                    return
                reader.doc.relayout()
                reader.doc.reloadPages()
                // No spread follows for a book of one page.
                if (reader.doc.pages.length <= 1)
                    d.relayouting = false
                reader.relaidOut()
            }
        }
    }

    Rectangle {
        id: paper

        anchors.fill: parent
        color: Style.activePalette.reader.paperBg
    }

    // A tap on the pages closes the font settings.
    MouseArea {
        anchors.fill: parent
        onClicked: fontToggle.checked = false
    }

    PageLoader {
        id: pageLoader

        objectName: "pageLoader"
        anchors.fill: parent
        onLoaded: d.relayouting = false
    }

    Component {
        id: twoPageComponent

        TwoPage {
            width: pageLoader.width
            height: pageLoader.height
            bookRtl: reader.bookRtl
            onTocClicked: reader.showToC()
        }
    }

    // The fold of the book.
    Row {
        anchors.fill: parent
        visible: reader.pageCount > 1

        Rectangle {
            width: parent.width / 2
            height: parent.height
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.00; color: "#22000000" }
                GradientStop { position: 0.40; color: "#00000000" }
                GradientStop { position: 0.90; color: "#00000000" }
                GradientStop { position: 0.98; color: "#22000000" }
                GradientStop { position: 1.00; color: "#33000000" }
            }
        }
        Rectangle {
            width: parent.width / 2
            height: parent.height
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.00; color: "#33000000" }
                GradientStop { position: 0.02; color: "#22000000" }
                GradientStop { position: 0.10; color: "#00000000" }
                GradientStop { position: 0.60; color: "#00000000" }
                GradientStop { position: 1.00; color: "#22000000" }
            }
        }
    }

    WaitingIndicator {
        objectName: "relayoutWaiting"
        anchors.centerIn: parent
        width: 30
        height: 20
        z: 5
        visible: reader.relayouting
    }

    IconButton {
        id: leftArrow

        objectName: "leftArrow"
        anchors {
            verticalCenter: parent.verticalCenter
            horizontalCenter: parent.left
            horizontalCenterOffset: reader.sideMargin / 2
        }
        icon: "\uf177"
        iconSize: 20
        horizontalPadding: 8
        verticalPadding: 8
        radius: 13
        buttonPalette: Style.activePalette.reader
        onLazyClicked: reader.bookRtl ? reader.next() : reader.back()
    }

    IconButton {
        id: rightArrow

        objectName: "rightArrow"
        anchors {
            verticalCenter: parent.verticalCenter
            horizontalCenter: parent.right
            horizontalCenterOffset: -reader.sideMargin / 2
        }
        icon: "\uf178"
        iconSize: 20
        horizontalPadding: 8
        verticalPadding: 8
        radius: 13
        buttonPalette: Style.activePalette.reader
        onLazyClicked: reader.bookRtl ? reader.back() : reader.next()
    }

    // The bottom menu over the right page: font settings and exit.
    Column {
        id: bottomMenu

        objectName: "bottomMenu"
        x: parent.width / 2 + reader.sideTextMargin
        width: parent.width / 2 - 2 * reader.sideTextMargin
        anchors {
            bottom: parent.bottom
            bottomMargin: fontToggle.checked ? 0 : reader.sideTextMargin
        }
        z: 6

        Behavior on anchors.bottomMargin { NumberAnimation { duration: 1000; easing.type: Easing.OutQuint } }

        Item {
            width: parent.width
            height: fontToggle.height

            IconButton {
                id: fontToggle

                objectName: "fontSettingsButton"
                anchors.left: parent.left
                icon: "\uf866"
                iconSize: 20
                horizontalPadding: 8
                verticalPadding: 8
                radius: 13
                togglable: true
                buttonPalette: Style.activePalette.reader
            }
            IconButton {
                objectName: "readerExitButton"
                anchors.right: parent.right
                icon: "\ue023"
                iconSize: 20
                horizontalPadding: 8
                verticalPadding: 8
                radius: 13
                buttonPalette: Style.activePalette.reader
                onLazyClicked: reader.exit()
            }
        }

        FontSettingBar {
            id: fontBar

            objectName: "fontSettingBar"
            width: parent.width
            expanded: fontToggle.checked
            rtl: reader.uiRtl
            onClosed: fontToggle.checked = false
            onFamilyChosen: PrototypeController.fontFamily = family
        }
    }
}
