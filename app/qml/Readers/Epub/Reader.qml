import QtQuick 2.15
import QtQuick.Window 2.15
import QmlComponents 1.0
import QmlComponents.Composed 1.0 as Composed
import Readers 1.0
import Styles 1.0
import lumelo.readers 1.0
import orvane.folion.qmlcomponents 1.0
import "scripts.js" as Scripts

// The EPUB reader: the book open on two pages, laid out by the engine for exactly one page
// area and the chosen font size, turned with a diagonal wipe; the font size picker, the table
// of contents, a search through the book and the way back.
ReaderBase {
    id: reader

    // The page areas' margins, as the user chose them.
    readonly property var margins: Scripts.pageMargins(preferences.margins)
    readonly property int sideMargin: margins.side
    readonly property int pagesMargin: margins.fold
    readonly property int verticalMargin: margins.vertical
    // One page instead of a spread: chosen, or a window too narrow for two.
    readonly property bool onePage: Scripts.onePage(preferences.pageLayout, width, PrototypeController.bodyTextSize)
    readonly property int sideTextMargin: 25
    readonly property int sideTextSize: 14
    readonly property int bodyTextSize: 16
    readonly property bool bookRtl: doc.direction === Qt.RightToLeft
    readonly property int pageCount: doc.pages.length
    // A layout is waiting or running, or its spread is not drawn yet.
    readonly property bool relayouting: d.relayouting
    readonly property alias fontSettingsShown: fontToggle.checked
    readonly property alias search: searchModel
    readonly property bool searchOpen: searchBar.visible
    // The selected text as "chapter:offset" places (empty: none), and whether the spread on
    // screen has a bookmark.
    readonly property string selectionStart: sel.start
    readonly property string selectionEnd: sel.end
    readonly property bool spreadBookmarked: notes.bookmarked
    readonly property alias selectionTool: selectToolButton.checked
    readonly property alias annotationMenu: annotationMenu
    readonly property alias noteEditor: noteEditor
    readonly property var sel: annotating.sel
    readonly property var notes: annotating.notes

    // After each layout of the book and the rebuild of its pages.
    signal relaidOut()

    function next() {
        const n = doc.currentPageNo
        if (!doc.isLoaded)
            return
        const to = Scripts.nextPage(n, pageCount, d.shift, onePage)
        if (to === n)
            return
        doc.currentPageNo = to
        loadPages(d.forward())
    }

    function back() {
        const n = doc.currentPageNo
        const to = Scripts.previousPage(n, d.shift, onePage)
        if (to === n)
            return
        doc.currentPageNo = to
        loadPages(d.backward())
    }

    // Turns to the spread that holds page (0 for the first), unless it is on screen.
    function turnTo(page) {
        if (!doc.isLoaded || page < 0 || page >= pageCount)
            return
        const n = doc.currentPageNo
        if (Scripts.spreadStart(page, d.shift, onePage) === Scripts.spreadStart(n, d.shift, onePage))
            return
        doc.currentPageNo = page
        loadPages(page > n ? d.forward() : d.backward())
    }

    function changeFontSize(step) {
        const size = step === 0 ? PrototypeController.defaultBodyTextSize : PrototypeController.bodyTextSize + step
        PrototypeController.bodyTextSize = Math.max(12, Math.min(26, size))
    }

    // Shows the spread that holds the current page, turning in direction (none: at once).
    function loadPages(direction) {
        const n = doc.currentPageNo
        const sides = Scripts.spread(n, doc.direction, d.shift, onePage)
        if (!sides) {
            console.error("unknown layout direction for the document [8716874678AJ]:", doc.direction)
            return
        }
        const outline = doc.getCurrentOutline()
        const document = doc
        const single = onePage
        const margins = reader.margins
        pageLoader.loadPage(twoPageComponent, direction, function (item) {
            // The layout the pages were made for, not bound: a spread on its way out keeps it.
            item.onePage = single
            item.sideMargin = margins.side
            item.pagesMargin = margins.fold
            item.verticalMargin = margins.vertical
            // Not bound to the list: a spread on its way out must not load the pages of a new
            // layout (the new layout loads a spread of its own).
            const pages = document.pages
            if (sides.left >= 0 && sides.left < pages.length)
                item.leftPage = pages[sides.left]
            if (sides.right >= 0 && sides.right < pages.length)
                item.rightPage = pages[sides.right]
            // A new layout of the spread on screen replaces it when it is drawn.
            item.holdBack = direction !== PageLoader.ToLeft && direction !== PageLoader.ToRight
                    && pageLoader.currentItem !== null
            item.rightPageNumber = sides.right
            // Numbers from 1, as a reader counts; the cover alone has only its own.
            item.pageNumber = (sides.right >= 0 && sides.right < document.pages.length ? sides.right : sides.left) + 1
            item.pageCount = document.pages.length
            item.bookTitle = reader.title.length > 0 ? reader.title : document.title
            // The chapter reading goes on in: that of the spread's later page, which may
            // start the next one (the left page of a right-to-left book).
            const later = Math.max.apply(null, [sides.left, sides.right].filter(function (p) { return p < pages.length }))
            const title = document.tocModel && later >= 0 ? document.tocModel.titleForPage(later) : ""
            item.sectionTitle = title.length > 0 ? title : outline.title
            item.loaded.connect(pageLoader.loadFinished)
            if (item.ready)
                Qt.callLater(pageLoader.loadFinished)
        })
    }

    // The text of the selection, or of a highlight, to the clipboard.
    function copySelection(highlightId) {
        const range = highlightId && highlightId.length > 0 ? notes.rangeOf(highlightId) : { start: sel.start, end: sel.end }
        const text = range && range.start ? doc.textIndex.text(range.start, range.end) : ""
        if (text.length > 0)
            clipboard.setText(text)
        return text
    }

    function toggleBookmark() {
        const spread = notes.spread()
        if (!annotations || !spread)
            return
        annotations.toggleBookmark(notes.location(spread.start, spread.firstPage),
                                   notes.location(spread.last, spread.firstPage),
                                   doc.textIndex.text(spread.start, spread.end).substring(0, 120))
    }

    function openSearch() {
        fontToggle.checked = false
        searchBar.visible = true
        searchBar.open()
    }

    // Turns to the spread of the current search hit, unless it is on screen.
    function showHitPage() {
        const page = searchModel.currentPage
        const n = doc.currentPageNo
        if (page < 0 || page >= pageCount)
            return
        const sides = Scripts.spread(n, doc.direction, d.shift, onePage)
        if (sides && (sides.left === page || sides.right === page))
            return
        doc.currentPageNo = page
        loadPages(page > n ? d.forward() : d.backward())
    }

    function relayoutRequest() {
        if (doc.isLoaded && doc.pages.length > 0)
            d.relayouting = true
        relayoutTimer.restart()
    }

    // A new font size comes alone: it is laid out at once, unless a burst of resizes is
    // still waiting (its layout takes the new size too).
    function relayoutNow() {
        if (relayoutTimer.running)
            return
        d.relayout()
    }

    // The stylesheet for the current settings and the book's direction.
    // Sepia paper colours the text and links; night paper tones the drawn pages, pictures too.
    function cssText() {
        const sepia = reader.paper === 1
        return Scripts.loadCssTemplate(UiUtilities.readFile, PrototypeController.cssSource,
                                       d.cssTextSize, sepia ? reader.inkColor : Style.activePalette.black,
                                       Scripts.bookFamilies(PrototypeController.fontFamily, bookRtl),
                                       bookRtl, EpubFontFiles.folder, sepia ? reader.linkColor : "",
                                       { lineSpacing: preferences.lineSpacing, justified: preferences.justified && !bookRtl })
    }

    focus: true
    readerPageCount: pageCount
    currentPlace: function () { return { page: doc.currentPageNo } }
    onGoToChosen: turnTo(index)
    onPlaceRestored: turnTo(place.page)
    onAnnotationChosen: notes.go(annotation.start)
    // Escape closes the note field, then the menu, then lets go of the selection.
    dropSelection: function () {
        if (noteEditor.visible)
            noteEditor.close()
        else if (annotationMenu.visible)
            annotationMenu.close()
        else if (sel.start.length > 0)
            sel.clear()
        else
            return false
        return true
    }
    onLinkFollowed: turnTo(page)
    doc.currentPageNo: 0
    doc.width: onePage ? reader.width - 2 * sideMargin : reader.width / 2 - sideMargin - pagesMargin
    doc.height: reader.height - 2 * verticalMargin
    doc.fontSize: PrototypeController.bodyTextSize
    doc.autoLoad: false
    // A new family or direction reopens the book with it (see onCssChanged).
    doc.css: cssText()
    // Night paper as on a PDF page: the lightness turned over, the hue kept.
    doc.paper: reader.paper === 2 ? 2 : 0

    // The size the book was left at lays it out from the start: taken as soon as the host
    // hands the place over, before it loads the book.
    onPlaceChanged: d.takeKeptSize()
    onDocComponentIsCompleted: {
        d.takeKeptSize()
        docLoadingOperation.operation = function () {
            docLoadingOperation.operationState = Composed.OperationViewer.Processing
            // A new load drops the page lists asked for before it.
            d.pagesAwaited = 0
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
    onRelaidOut: d.track()
    // The same width may take one page or two: the spread is made again either way.
    onOnePageChanged: relayoutRequest()
    Keys.onPressed: {
        const ctrl = (event.modifiers & Qt.ControlModifier) !== 0
        if (event.matches(StandardKey.Find)) {
            openSearch()
        } else if (event.matches(StandardKey.Copy) && sel.start.length > 0) {
            copySelection()
        } else if (ctrl && event.key === Qt.Key_D) {
            toggleBookmark()
        } else if (event.matches(StandardKey.SelectAll)) {
            sel.selectSpread()
        } else if ((event.key === Qt.Key_Left || event.key === Qt.Key_Right) && (event.modifiers & Qt.ShiftModifier)
                   && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier))) {
            // The way the book reads: Left goes on in a right-to-left book.
            sel.extendBy((event.key === Qt.Key_Right) !== bookRtl ? 1 : -1)
        } else if ((event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)))
                   && sel.start.length > 0) {
            sel.openMenu(null)
        } else if (commonKey(event)) {
            // a key both readers share
        } else if (searchBar.visible && searchBar.field.activeFocus) {
            // An arrow the field did not use (at either end of its text) turns no page.
            return
        } else if (ctrl && (event.key === Qt.Key_Plus || event.key === Qt.Key_Equal)) {
            changeFontSize(2)
        } else if (ctrl && (event.key === Qt.Key_Minus || event.key === Qt.Key_Underscore)) {
            changeFontSize(-2)
        } else if (ctrl && event.key === Qt.Key_0) {
            changeFontSize(0)
        } else if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier)) {
            return
        } else if (event.key === Qt.Key_Left) {
            leftArrow.simulateClick()
        } else if (event.key === Qt.Key_Right) {
            rightArrow.simulateClick()
        } else if (event.key === Qt.Key_PageDown || (event.key === Qt.Key_Space && !(event.modifiers & Qt.ShiftModifier))) {
            next()
        } else if (event.key === Qt.Key_PageUp || event.key === Qt.Key_Space) {
            back()
        } else if (event.key === Qt.Key_Home) {
            turnTo(0)
        } else if (event.key === Qt.Key_End) {
            turnTo(Scripts.lastPage(pageCount, d.shift, onePage))
        } else {
            return
        }
        event.accepted = true
    }

    QtObject {
        id: d

        property bool relayouting: false
        // Page lists asked for and not come yet: a spread of the old pages that finishes
        // meanwhile does not end the layout.
        property int pagesAwaited: 0
        // 0: the first page stands alone (a first chapter of one page: a cover, a title
        // page); 1: the book opens on its first two pages.
        property int shift: 1
        // The size written into the stylesheet (only into its comments): taken once, so
        // that a new size lays the book out through fontSize instead of reopening it.
        property int cssTextSize: 14

        // The kept place was looked at (once a book), and moves are reported from then on.
        property bool restored: false
        property bool tracking: false
        // Where the book was when a new stylesheet reopened it: found again in its new pages.
        property string reopenedAt

        Component.onCompleted: cssTextSize = PrototypeController.bodyTextSize

        function takeKeptSize() {
            const place = reader.place
            if (place && place.found && place.fontSize >= 12 && place.fontSize <= 26)
                PrototypeController.bodyTextSize = place.fontSize
        }

        // The first spread is the one the book was left at; a place this file does not have
        // (the store replaced it) leaves the book at its start.
        function restore() {
            restored = true
            const kept = reader.place && reader.place.found && reader.place.position.length > 0
                    ? reader.doc.resolvePagePosition(reader.place.position) : -1
            reader.doc.currentPageNo = Math.max(0, kept)
            tracking = true
            track()
        }

        function track() {
            if (!tracking || !reader.place || reader.pageCount < 1)
                return
            reader.place.position = reader.doc.pagePosition(reader.doc.currentPageNo)
            reader.place.fontSize = reader.doc.fontSize
            reader.place.fraction = reader.doc.readShare(reader.doc.currentPageNo)
        }

        function relayout() {
            if (!reader.doc.isLoaded || reader.doc.pages.length === 0) {
                relayouting = false
                return
            }
            relayouting = true
            ++pagesAwaited
            reader.doc.relayout()
            reader.doc.reloadPages()
            // No spread follows for a book without pages.
            if (reader.doc.pages.length === 0)
                relayouting = false
            reader.relaidOut()
        }

        function forward() { return reader.bookRtl ? PageLoader.ToLeft : PageLoader.ToRight }
        function backward() { return reader.bookRtl ? PageLoader.ToRight : PageLoader.ToLeft }
    }

    // Selecting, highlighting and the annotations of the spread on screen.
    Annotating {
        id: annotating

        reader: reader
        doc: reader.doc
        pageLoader: pageLoader
        annotationMenu: annotationMenu
        selectTool: selectToolButton.checked
        shift: d.shift
        onePage: reader.onePage
        onPointerPressed: fontToggle.checked = false
    }

    Connections {
        target: reader.doc

        function onPagesChanged() {
            if (d.pagesAwaited > 0)
                --d.pagesAwaited
            if (reader.doc.pages.length > 0) {
                d.shift = reader.doc.chapterPageCount(0) === 1 ? 0 : 1
                if (!d.restored)
                    d.restore()
                if (d.reopenedAt.length > 0) {
                    const n = reader.doc.resolvePagePosition(d.reopenedAt)
                    d.reopenedAt = ""
                    if (n >= 0)
                        reader.doc.currentPageNo = n
                }
                reader.loadPages(-1)
            } else if (!relayoutTimer.running)
                d.relayouting = false
        }
        function onWidthChanged() { reader.relayoutRequest() }
        function onHeightChanged() { reader.relayoutRequest() }
        function onFontSizeChanged() {
            reader.relayoutNow()
            d.track()
        }
        function onCurrentPageNoChanged() { d.track() }
        function onCssChanged() {
            if (!reader.doc.isLoaded)
                return
            if (reader.pageCount > 0)
                d.reopenedAt = reader.doc.pagePosition(reader.doc.currentPageNo)
            d.pagesAwaited = 0
            reader.doc.unload()
            reader.doc.load()
            reader.relayoutRequest()
        }
        function onSourceChanged() {
            d.pagesAwaited = 0
            d.tracking = false
            d.restored = false
            reader.doc.currentPageNo = 0
        }
    }

    // Bursts of size changes cause one layout, 16 ms after the last. A timer, not an
    // animation: a pause of an animation lasts whole frames.
    Timer {
        id: relayoutTimer

        interval: Style.motion.frame
        running: true
        onTriggered: d.relayout()
    }

    // The layout runs on the document thread and the window goes on: the indicator is only
    // put up for a layout that takes long enough to be noticed, and a quick one draws no
    // frames for it.
    Timer {
        id: waitingTimer

        interval: Style.motion.patience
        running: d.relayouting
    }

    SearchModel {
        id: searchModel

        document: reader.doc
        onCurrentChanged: reader.showHitPage()
    }

    Rectangle {
        id: paper

        anchors.fill: parent
        color: reader.paper === 0 ? Style.activePalette.reader.paperBg : reader.paperColor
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
        onLoaded: {
            if (d.pagesAwaited === 0)
                d.relayouting = false
        }
    }

    Component {
        id: twoPageComponent

        TwoPage {
            width: pageLoader.width
            height: pageLoader.height
            bookRtl: reader.bookRtl
            paperColor: reader.paperColor
            opaquePages: doc.paper === 2
            chrome: reader.chrome
            search: searchModel
            uiRtl: reader.uiRtl
            onTocClicked: reader.showToC()
            onLinkClicked: reader.followLink(link)
            onPageNumberClicked: reader.openGoTo()
            textIndex: reader.doc.textIndex
            marks: notes.marks
            markColors: notes.colors
            selectionStart: sel.start
            selectionEnd: sel.end
            onTextPointer: sel.pointer(kind, scenePoint, modifiers, button)
        }
    }

    // The fold of the book.
    Row {
        anchors.fill: parent
        visible: reader.pageCount > 1 && !reader.onePage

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
        visible: reader.relayouting && !waitingTimer.running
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
        buttonPalette: reader.chrome
        onClicked: reader.bookRtl ? reader.next() : reader.back()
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
        buttonPalette: reader.chrome
        onClicked: reader.bookRtl ? reader.back() : reader.next()
    }

    // The bottom menu over the right page: font settings, search and exit.
    Column {
        id: bottomMenu

        objectName: "bottomMenu"
        visible: reader.barsShown || fontToggle.checked || searchBar.visible
        x: reader.onePage ? reader.sideTextMargin : parent.width / 2 + reader.sideTextMargin
        width: (reader.onePage ? parent.width : parent.width / 2) - 2 * reader.sideTextMargin
        anchors {
            bottom: parent.bottom
            bottomMargin: fontToggle.checked ? 0 : reader.sideTextMargin
        }
        z: 6

        Behavior on anchors.bottomMargin { NumberAnimation { duration: Style.motion.veryLongDuration; easing.type: Easing.OutQuint } }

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
                buttonPalette: reader.chrome
                Accessible.name: qsTr("Reading settings")
                onCheckedChanged: {
                    if (checked && searchBar.visible)
                        searchBar.close()
                }
            }
            IconButton {
                id: searchToggle

                objectName: "searchButton"
                anchors {
                    left: fontToggle.right
                    leftMargin: 4
                }
                icon: "\uf002"
                iconSize: 20
                horizontalPadding: 8
                verticalPadding: 8
                radius: 13
                buttonPalette: reader.chrome
                visible: !searchBar.visible
                onClicked: reader.openSearch()
            }
            IconButton {
                id: fullScreenButton

                objectName: "fullScreenButton"
                anchors {
                    left: searchToggle.right
                    leftMargin: 4
                }
                icon: reader.fullScreen ? "\uf066" : "\uf0b2"
                iconSize: 20
                horizontalPadding: 8
                verticalPadding: 8
                radius: 13
                buttonPalette: reader.chrome
                visible: !searchBar.visible
                Accessible.name: reader.fullScreen ? qsTr("Leave full screen") : qsTr("Full screen")
                onClicked: reader.toggleFullScreen()
            }
            IconButton {
                id: selectToolButton

                objectName: "selectToolButton"
                anchors {
                    left: fullScreenButton.right
                    leftMargin: 4
                }
                icon: "\uf246"
                iconSize: 20
                horizontalPadding: 8
                verticalPadding: 8
                radius: 13
                togglable: true
                buttonPalette: reader.chrome
                visible: !searchBar.visible
                Accessible.name: qsTr("Select text")
            }
            IconButton {
                objectName: "bookmarkButton"
                anchors {
                    left: selectToolButton.right
                    leftMargin: 4
                }
                icon: "\uf02e"
                iconSize: 20
                horizontalPadding: 8
                verticalPadding: 8
                radius: 13
                togglable: true
                checked: reader.spreadBookmarked
                buttonPalette: reader.chrome
                visible: !searchBar.visible && !!reader.annotations
                Accessible.name: reader.spreadBookmarked ? qsTr("Remove bookmark") : qsTr("Bookmark this page")
                // The model says whether there is one; the button only asks.
                onClicked: {
                    reader.toggleBookmark()
                    checked = Qt.binding(function () { return reader.spreadBookmarked })
                }
            }
            SearchBar {
                id: searchBar

                objectName: "searchBar"
                anchors {
                    left: fontToggle.right
                    leftMargin: 4
                    verticalCenter: parent.verticalCenter
                }
                height: parent.height
                fieldWidth: Math.max(80, parent.width - 2 * fontToggle.width - 200)
                visible: false
                search: searchModel
                rtl: reader.uiRtl
                buttonPalette: reader.chrome
                onClosed: {
                    field.focus = false
                    visible = false
                    reader.forceActiveFocus()
                }
            }
            IconButton {
                id: forwardButton

                objectName: "forwardButton"
                anchors.right: backButton.visible ? backButton.left : exitButton.left
                icon: reader.uiRtl ? "\uf060" : "\uf061"
                iconSize: 20
                horizontalPadding: 8
                verticalPadding: 8
                radius: 13
                buttonPalette: reader.chrome
                visible: reader.canGoForward
                Accessible.name: qsTr("Forward")
                onClicked: reader.goForward()
            }
            IconButton {
                id: backButton

                objectName: "backButton"
                anchors.right: exitButton.left
                icon: reader.uiRtl ? "\uf061" : "\uf060"
                iconSize: 20
                horizontalPadding: 8
                verticalPadding: 8
                radius: 13
                buttonPalette: reader.chrome
                visible: reader.canGoBack
                Accessible.name: qsTr("Back")
                onClicked: reader.goBack()
            }
            IconButton {
                id: exitButton

                objectName: "readerExitButton"
                anchors.right: parent.right
                icon: "\ue023"
                iconSize: 20
                horizontalPadding: 8
                verticalPadding: 8
                radius: 13
                buttonPalette: reader.chrome
                onClicked: reader.exit()
            }
        }

        FontSettingBar {
            id: fontBar

            objectName: "fontSettingBar"
            reader: reader
            // Over the other page too when its controls need the room, up to the window's
            // margins; its end stays under the menu's.
            x: parent.width - width
            width: Math.max(parent.width, Math.min(reader.width - 2 * reader.sideTextMargin, fullWidth))
            expanded: fontToggle.checked
            rtl: reader.uiRtl
            onClosed: fontToggle.checked = false
            onFamilyChosen: PrototypeController.fontFamily = family
        }
    }

    // A bookmark on the spread: a ribbon from the top of the fold (over the middle of a single
    // page), clear of the window's buttons in either corner.
    Rectangle {
        objectName: "bookmarkRibbon"
        visible: reader.spreadBookmarked
        x: reader.onePage ? (reader.width - width) / 2 : reader.width / 2 + 6
        y: 0
        width: 14
        height: 40
        color: reader.highlightColors[2]
        z: 4
    }

    // The menu closes itself before it reports a choice: what it was about is kept here.
    SelectionMenu {
        id: annotationMenu

        property string chosenId

        colors: reader.highlightColors
        rtl: reader.uiRtl
        z: 20
        onCopyChosen: reader.copySelection(chosenId)
        onColorChosen: {
            if (chosenId.length > 0)
                reader.annotations.setColor(chosenId, color)
            else
                notes.highlight(color)
        }
        onNoteChosen: {
            const id = chosenId.length > 0 ? chosenId : notes.highlight(0)
            if (id.length > 0)
                noteEditor.edit(id, reader.annotations.get(id).note || "")
        }
        onRemoveChosen: reader.annotations.remove(chosenId)
        onClosed: {
            // The reader's scope takes the keys back, not a button of the hidden menu.
            for (let item = reader.Window.activeFocusItem; item; item = item.parent) {
                if (item === annotationMenu) {
                    reader.Window.activeFocusItem.focus = false
                    break
                }
            }
            if (!noteEditor.visible)
                reader.forceActiveFocus()
        }
    }

    NoteEditor {
        id: noteEditor

        anchors.centerIn: parent
        rtl: reader.uiRtl
        z: 21
        onSaved: reader.annotations.setNote(highlightId, note)
        onClosed: {
            focus = false
            reader.forceActiveFocus()
        }
    }
}
