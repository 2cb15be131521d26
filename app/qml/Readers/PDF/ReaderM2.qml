import QtQuick 2.15
import QtQuick.Controls 2.15
import QmlComponents 1.0
import QmlComponents.Composed 1.0 as Composed
import Readers 1.0
import Styles 1.0
import UiEffects 1.16
import JsUtilities 1.0
import orvane.folion.qmlcomponents 1.0

// The PDF reader: thumbnails beside a zoomable list of pages, a floating tool bar, a page
// counter, the table of contents and a search through the book. A drag pans the pages; a
// press held still for a moment and then dragged, Shift and a drag, or a drag with the
// selection tool selects text (across pages too), a double click a word, Shift and the arrows
// a character at a time; the selection's menu copies it or highlights it, and a highlight
// takes a note. Ctrl+D bookmarks the page.
ReaderBase {
    id: reader

    property int navigationAcceleration: 600
    property int lastNavigatedKey: -1
    // Every page view's render scale.
    property real zoom: 2.0
    // "width" and "page" fit the current page into the view (and follow the space it has),
    // "zoom" keeps the zoom the reader chose.
    property string fit: "width"
    property bool thumbnailsShown: true
    readonly property int pageCount: doc.pages.length
    // Where the view stands: the page at its middle and how far down that page the middle is
    // (a share of the page's height).
    readonly property real pageShare: mainList.shareAtMiddle
    readonly property alias search: searchModel
    readonly property bool searchOpen: searchBar !== null && searchBar.visible
    // In the tool bar, made with the other controls (see chromeShown).
    readonly property Item searchBar: bar.item ? bar.item.searchBar : null
    // Search hits, the current one stronger; lighter at night, where they lighten the paper.
    readonly property color hitColor: paper === 2 ? "#8055ff00" : "#6655ff00"
    readonly property color currentHitColor: paper === 2 ? "#80ff8c00" : "#aaff8c00"
    // A drag selects text instead of panning.
    property bool selectTool: false
    // The book's lines run right to left (the order a selection takes over whole pages).
    readonly property bool bookRtl: doc.direction === Qt.RightToLeft || (doc.direction !== Qt.LeftToRight && uiRtl)
    readonly property color selectionColor: paper === 2 ? "#996c9cff" : "#661a4fd0"
    readonly property alias selection: sel
    // Made with the other controls (see chromeShown).
    readonly property Item selectionMenu: menus.item ? menus.item.selectionMenu : null
    readonly property Item noteEditor: menus.item ? menus.item.noteEditor : null
    readonly property bool pageBookmarked: annotations !== null && annotations.revision >= 0
                                           && annotations.bookmarkOnPage(doc.currentPageNo) !== ""

    // Highlights, hits and the selection lie over the page, which a toned paper makes opaque:
    // multiplied into it like a marker on paper, the ink as dark as before; at night they
    // lighten it instead (a screen blend), the light text staying light.
    readonly property int markBlend: paper === 2 ? HighlightViewer.Screen : HighlightViewer.Multiply
    function highlightColor(index) {
        const hex = highlightColors[index] || highlightColors[0]
        const part = function (at) { return parseInt(hex.substr(at, 2), 16) / 255 }
        return Qt.rgba(part(1), part(3), part(5), paper === 2 ? 0.5 : 0.75)
    }

    function copySelection() {
        if (sel.text === "")
            return false
        clipboard.setText(sel.text)
        return true
    }

    function toggleBookmark() {
        if (!annotations || pageCount === 0)
            return
        const page = doc.currentPageNo
        // The page's first line tells it in the list.
        const view = sel.viewOf(page)
        const from = view ? sel.pageStart(view) : null
        const to = view ? sel.pageEnd(view) : null
        const text = view ? view.selectText(from.x, from.y, to.x, to.y).text : ""
        annotations.togglePageBookmark(page, text.split("\n")[0].substring(0, 120))
    }

    function highlightSelection(color) {
        if (!annotations || sel.parts.length === 0 || sel.text === "")
            return ""
        const first = sel.parts[0]
        const last = sel.parts[sel.parts.length - 1]
        let rects = []
        for (let i = 0; i < sel.parts.length; ++i) {
            const part = sel.parts[i]
            for (let j = 0; j < part.pageRects.length; ++j) {
                const r = part.pageRects[j]
                rects.push({ page: part.page, x: r.x, y: r.y, w: r.w, h: r.h })
            }
        }
        const id = annotations.addHighlight(annotations.pageLocation(first.page, first.start.x, first.start.y, first.start.index),
                                            annotations.pageLocation(last.page, last.end.x, last.end.y, last.end.index),
                                            color, sel.text, rects)
        sel.clear()
        return id
    }

    function openMenuAt(item, x, y, highlightId) {
        chromeShown = true
        const p = item.mapToItem(reader, x, y)
        const kept = highlightId !== "" ? annotations.get(highlightId) : null
        selectionMenu.highlightId = highlightId
        selectionMenu.highlightColor = kept ? kept.color : -1
        selectionMenu.hasNote = kept ? kept.hasNote : false
        selectionMenu.canCopy = kept ? kept.excerpt !== "" : sel.text !== ""
        selectionMenu.canHighlight = !kept && sel.text !== "" && annotations !== null
        if (!selectionMenu.canCopy && !selectionMenu.canHighlight && !kept)
            return
        selectionMenu.openAt(p.x, p.y)
    }

    function editNote(highlightId) {
        if (!annotations || highlightId === "")
            return
        chromeShown = true
        noteEditor.edit(highlightId, annotations.get(highlightId).note || "")
    }

    function openSearch() {
        chromeShown = true
        searchBar.visible = true
        searchBar.open()
    }

    // Brings the current hit's page into the list, and the hit itself once it is drawn.
    function showHit() {
        const page = searchModel.currentPage
        if (page < 0 || page >= pageCount)
            return
        mainList.revealPage = page
        if (doc.currentPageNo !== page)
            doc.currentPageNo = page
        else
            mainList.showCurrentPage()
        Qt.callLater(mainList.revealHit)
    }

    function zoomIn() {
        fit = "zoom"
        if (zoom < 3.0)
            zoom *= 1.15
    }

    function zoomOut() {
        fit = "zoom"
        if (zoom > 0.5)
            zoom *= 0.85
    }

    function fitWidth() {
        fit = "width"
        d.applyFit()
    }

    function fitPage() {
        fit = "page"
        d.applyFit()
    }

    // The scale that fits the current page's width (or the whole page) into the view: rounded
    // down to the page views' step of 0.1, within the zoom range.
    function fittedZoom(mode) {
        const page = pageCount > 0 ? doc.pages[Math.max(0, Math.min(doc.currentPageNo, pageCount - 1))] : null
        const size = page ? page.defaultSize : Qt.size(0, 0)
        if (size.width <= 0 || size.height <= 0 || mainList.width <= 0)
            return zoom
        let scale = (mainList.width - mainList.leftMargin - mainList.rightMargin) / size.width
        if (mode === "page")
            scale = Math.min(scale, (mainList.height - mainList.topMargin - toolBar.height - 20) / size.height)
        return Math.max(0.5, Math.min(3.0, Math.floor(scale * 10 + 1e-6) / 10))
    }

    // Scrolls a screen on (pages: 1) or back (-1).
    function turnScreen(pages) {
        const step = mainList.height - toolBar.height - 40
        mainList.cancelFlick()
        mainList.pinnedIndex = -1
        mainList.pinnedShare = -1
        const top = mainList.originY - mainList.topMargin
        const bottom = Math.max(top, mainList.originY + mainList.contentHeight + mainList.bottomMargin - mainList.height)
        // The page that comes to the middle becomes the current one without being pinned.
        mainList.stepping = true
        mainList.contentY = Math.max(top, Math.min(bottom, mainList.contentY + pages * step))
        mainList.stepping = false
    }

    // Shows page (0 for the first) with its share at the view's middle (anchor 0.5) or near its
    // top (anchor 0); a share below 0 shows the page's top.
    function showPlace(page, share, anchor) {
        if (page < 0 || page >= pageCount)
            return
        mainList.nextShare = share
        mainList.nextAnchor = anchor
        if (doc.currentPageNo !== page)
            doc.currentPageNo = page
        else
            mainList.showCurrentPage()
    }

    function goToPage(index) {
        mainList.cancelFlick()
        showPlace(index, -1, 0)
    }

    // Holding a key makes the page list run faster and faster, until the key is let go.
    function navigate(key) {
        if (key === lastNavigatedKey && navigationAcceleration < 100000000)
            navigationAcceleration *= 1.07
        lastNavigatedKey = key
        const v = navigationAcceleration
        switch (key) {
        case Qt.Key_Down: mainList.flick(0, -v); break
        case Qt.Key_Up: mainList.flick(0, v); break
        // Left shows what lies to the left, as Up shows what lies above.
        case Qt.Key_Left: mainList.flick(v, 0); break
        case Qt.Key_Right: mainList.flick(-v, 0); break
        }
    }

    focus: true
    readerPageCount: pageCount
    doc.paper: paper
    currentPlace: function () { return { page: doc.currentPageNo, share: mainList.shareAtMiddle } }
    onGoToChosen: goToPage(index)
    dropSelection: function () {
        const had = sel.parts.length > 0
        sel.clear()
        return had
    }
    onAnnotationChosen: {
        const start = annotation.start
        const target = start && start.page < pageCount ? doc.pages[start.page] : null
        const height = target ? target.defaultSize.height : 0
        if (target)
            showPlace(start.page, height > 0 ? Math.max(0, start.y / height) : -1, 0.5)
    }
    Binding {
        target: reader.annotations
        when: reader.annotations !== null
        property: "pageCount"
        value: reader.pageCount
    }
    onPlaceRestored: showPlace(place.page, place.share, 0.5)
    onLinkFollowed: {
        const target = page >= 0 && page < pageCount ? doc.pages[page] : null
        const height = target ? target.defaultSize.height : 0
        showPlace(page, height > 0 ? y / height : -1, 0)
    }
    onFitChanged: d.track()
    onThumbnailsShownChanged: d.applyFit()
    onDocComponentIsCompleted: {
        // Setting the source turned the document to its page 1; the cover comes first.
        doc.currentPageNo = 0
        // How the book was fitted when it was left; a new book (and one kept before the fit
        // was kept) fits the page's width.
        if (place && place.found && (place.fit === "page" || place.fit === "zoom"))
            fit = place.fit
        if (fit === "zoom" && place.zoom >= 0.1 && place.zoom <= 4)
            zoom = place.zoom
        docLoadingOperation.operation = function () {
            docLoadingOperation.operationState = Composed.OperationViewer.Processing
            doc.load()
        }
        docLoadingOperation.run()
    }
    onPageChange: {
        if (from !== to)
            doc.currentPageNo = to
    }
    Keys.onPressed: {
        if (event.matches(StandardKey.Find)) {
            openSearch()
            event.accepted = true
            return
        }
        if (commonKey(event)) {
            event.accepted = true
            return
        }
        // An arrow the field did not use (at either end of its text) moves no page.
        if (searchOpen && searchBar.field.activeFocus)
            return
        const ctrl = (event.modifiers & Qt.ControlModifier) !== 0
        // Selecting by keys, as in an EPUB: Shift and an arrow a character on or back the way
        // the book reads (Left goes on in a right-to-left book), Ctrl+A the page, Shift+F10 or
        // the menu key the selection's menu.
        if (event.matches(StandardKey.SelectAll)) {
            sel.selectPage()
            event.accepted = true
            return
        }
        if ((event.key === Qt.Key_Left || event.key === Qt.Key_Right) && (event.modifiers & Qt.ShiftModifier)
                && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier))) {
            sel.extendBy((event.key === Qt.Key_Right) !== bookRtl ? 1 : -1)
            event.accepted = true
            return
        }
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
            sel.openMenu()
            event.accepted = true
            return
        }
        if (ctrl) {
            if (event.key === Qt.Key_C)
                copySelection()
            else if (event.key === Qt.Key_D)
                toggleBookmark()
            else if (event.key === Qt.Key_Plus || event.key === Qt.Key_Equal)
                zoomIn()
            else if (event.key === Qt.Key_Minus || event.key === Qt.Key_Underscore)
                zoomOut()
            else if (event.key === Qt.Key_0)
                fitWidth()
            else
                return
            event.accepted = true
            return
        }
        if (event.modifiers & Qt.AltModifier)
            return
        switch (event.key) {
        case Qt.Key_PageDown:
            turnScreen(1)
            event.accepted = true
            return
        case Qt.Key_PageUp:
            turnScreen(-1)
            event.accepted = true
            return
        case Qt.Key_Space:
            turnScreen(event.modifiers & Qt.ShiftModifier ? -1 : 1)
            event.accepted = true
            return
        case Qt.Key_Home:
            goToPage(0)
            event.accepted = true
            return
        case Qt.Key_End:
            goToPage(pageCount - 1)
            event.accepted = true
            return
        }
        switch (event.key) {
        case Qt.Key_Down:
        case Qt.Key_Up:
        case Qt.Key_Left:
        case Qt.Key_Right:
            navigate(event.key)
            event.accepted = true
            break
        case Qt.Key_Plus:
            zoomIn()
            event.accepted = true
            break
        case Qt.Key_Minus:
        case Qt.Key_Underscore:
            zoomOut()
            event.accepted = true
            break
        }
    }
    // A held key repeats as release and press pairs: only a real release ends the run.
    Keys.onReleased: {
        if (event.isAutoRepeat)
            return
        lastNavigatedKey = -1
        navigationAcceleration = 600
    }

    SearchModel {
        id: searchModel

        document: reader.doc
        onCurrentChanged: reader.showHit()
    }

    onZoomChanged: {
        sel.clear()
        if (!d.fitting)
            fit = "zoom"
        d.track()
    }
    onPageShareChanged: d.trackShare()

    // The text selection: from the place a drag started to where it is now, on one page or
    // over several; each page's part comes from the engine, in reading order.
    QtObject {
        id: sel

        property int anchorPage: -1
        property point anchorPoint
        property int focusPage: -1
        property point focusPoint
        property bool words: false
        // Per page, in page order: { page, text, rects (view), pageRects (page units), start, end }.
        property var parts: []
        readonly property string text: parts.map(function (p) { return p.text }).filter(function (t) { return t !== "" }).join("\n")
        // Set while a press is selecting.
        property bool active: false

        function viewOf(page) {
            const wrapper = page >= 0 ? mainList.itemAtIndex(page) : null
            return wrapper ? wrapper.pageView : null
        }

        // By keys: characters keyFirst to keyLast of page keyPage, in reading order.
        property int keyPage: -1
        property int keyFirst: -1
        property int keyLast: -1
        // The index of keyPage's last character.
        property int keyPageLast: -1

        function selectRange(page, first, last) {
            const view = viewOf(page)
            const part = view ? view.selectRange(first, last) : null
            if (!part || part.text === "") {
                clear()
                return
            }
            part.page = page
            parts = [part]
        }

        // The selection's end a character on or back on the current page; without a selection
        // there (or with one over several pages), one starts at the page's first character.
        function extendBy(count) {
            const page = reader.doc.currentPageNo
            const view = viewOf(page)
            if (!view)
                return
            if (selectionMenu)
                selectionMenu.close()
            if (keyPage !== page) {
                const whole = view.selectRange(0, 1 << 30)
                if (whole.text === "")
                    return
                const mine = parts.length === 1 && parts[0].page === page ? parts[0] : null
                keyPage = page
                keyPageLast = whole.end.index
                keyFirst = mine ? mine.start.index : 0
                keyLast = mine ? mine.end.index + count : 0
            } else {
                keyLast += count
            }
            keyLast = Math.max(keyFirst, Math.min(keyLast, keyPageLast))
            active = false
            selectRange(page, keyFirst, keyLast)
        }

        function selectPage() {
            const page = reader.doc.currentPageNo
            keyPage = -1
            selectRange(page, 0, 1 << 30)
            openMenu()
        }

        // The menu of the selection, under its last line.
        function openMenu() {
            if (parts.length === 0)
                return
            const part = parts[parts.length - 1]
            const view = viewOf(part.page)
            const r = part.rects.length > 0 ? part.rects[part.rects.length - 1] : null
            if (view && r)
                reader.openMenuAt(view, r.x + r.width / 2, r.y + r.height, "")
        }

        function begin(page, x, y, byWords) {
            keyPage = -1
            anchorPage = page
            anchorPoint = Qt.point(x, y)
            focusPage = page
            focusPoint = Qt.point(x, y)
            words = byWords
            active = true
            update()
        }

        function extend(page, x, y) {
            if (anchorPage < 0 || page < 0)
                return
            focusPage = page
            focusPoint = Qt.point(x, y)
            update()
        }

        function clear() {
            active = false
            keyPage = -1
            anchorPage = -1
            focusPage = -1
            if (parts.length > 0)
                parts = []
        }

        // Where a page's text starts and ends, as the book reads (right to left or not).
        function pageStart(view) {
            return reader.bookRtl ? Qt.point(view.width, 0) : Qt.point(0, 0)
        }
        function pageEnd(view) {
            return reader.bookRtl ? Qt.point(-1, view.height + 1) : Qt.point(view.width + 1, view.height + 1)
        }

        function update() {
            let from = anchorPage, to = focusPage
            let a = anchorPoint, b = focusPoint
            if (from > to) {
                from = focusPage
                to = anchorPage
                a = focusPoint
                b = anchorPoint
            }
            let result = []
            for (let page = from; page <= to; ++page) {
                const view = viewOf(page)
                if (!view)
                    continue
                const p = page === from ? a : pageStart(view)
                const q = page === to ? b : pageEnd(view)
                const part = view.selectText(p.x, p.y, q.x, q.y, words && from === to)
                if (part.text !== "") {
                    part.page = page
                    result.push(part)
                }
            }
            parts = result
        }

        function rectsOn(page) {
            for (let i = 0; i < parts.length; ++i)
                if (parts[i].page === page)
                    return parts[i].rects
            return []
        }
    }

    QtObject {
        id: d

        // The kept page was looked at (once a book), and moves are reported from then on.
        property bool restored: false
        property bool tracking: false
        property real thumbnailWidth: 200
        // Set while a fit sets the zoom; any other zoom is the reader's own.
        property bool fitting: false

        // The list starts at the page the book was left at; one beyond the end of this file
        // (the store replaced it) leaves the book at its start.
        function restore() {
            restored = true
            const kept = reader.place && reader.place.found ? reader.place.page : -1
            applyFit()
            if (kept > 0 && kept < reader.doc.pages.length) {
                mainList.forceLayout()
                // A place kept without its offset opens the page at its top.
                const share = reader.place.offset
                reader.showPlace(kept, share >= 0 ? share : -1, share >= 0 ? 0.5 : 0)
            }
            thumbnails.follow()
            tracking = true
            track()
        }

        function applyFit() {
            if (reader.fit === "zoom")
                return
            fitting = true
            reader.zoom = reader.fittedZoom(reader.fit)
            fitting = false
        }

        function track() {
            if (!tracking || !reader.place || reader.doc.pages.length === 0)
                return
            reader.place.page = reader.doc.currentPageNo
            reader.place.zoom = reader.zoom
            reader.place.fit = reader.fit
            reader.place.fraction = reader.doc.readShare(reader.doc.currentPageNo)
            trackShare()
        }

        function trackShare() {
            if (tracking && reader.place && reader.doc.pages.length > 0 && !mainList.positioning
                    && mainList.pinnedShare < 0)
                reader.place.offset = mainList.shareAtMiddle
        }
    }

    Connections {
        target: reader.doc
        function onSourceChanged() {
            d.tracking = false
            d.restored = false
            reader.doc.currentPageNo = 0
        }
        function onCurrentPageNoChanged() {
            mainList.showCurrentPage()
            thumbnails.follow()
            d.track()
        }
        function onPagesChanged() {
            if (!d.restored && reader.doc.pages.length > 0)
                d.restore()
        }
    }

    LayoutMirroring.enabled: reader.uiRtl
    LayoutMirroring.childrenInherit: true

    // Thumbnails beside the pages, on the side where lines begin (mirrored with the interface),
    // with a handle to widen them. Not Qt's SplitView: its handle items outlive it in this Qt
    // when it goes during a test run.
    Item {
        id: split

        objectName: "pdfSplit"
        anchors.fill: parent

        Rectangle {
            id: thumbnailColumn

            readonly property real minimumWidth: 120

            anchors {
                left: parent.left
                top: parent.top
                bottom: parent.bottom
            }
            width: reader.thumbnailsShown ? d.thumbnailWidth : 0
            visible: reader.thumbnailsShown
            color: reader.paper === 0 ? Qt.darker(Style.activePalette.patternOnBack, 1.07) : reader.surroundColor

            // Made once the first page is on screen, with the other controls.
            Loader {
                id: thumbnails

                function follow() {
                    if (item)
                        item.follow()
                }

                anchors.fill: parent
                active: reader.chromeShown
                sourceComponent: ThumnailView {
                    objectName: "thumbnailList"
                    uiRtl: reader.uiRtl
                    model: reader.doc.pages
                    currentIndex: reader.doc.currentPageNo
                    onItemSelected: reader.doc.currentPageNo = index

                    // The list resets its current item when its pages come: the current page
                    // is marked again and brought into the column.
                    function follow() {
                        if (count === 0)
                            return
                        currentIndex = Qt.binding(function () { return reader.doc.currentPageNo })
                        positionViewAtIndex(currentIndex, ListView.Center)
                    }

                    onCountChanged: follow()
                }
            }
        }

        Rectangle {
            id: splitHandle

            objectName: "splitHandle"
            anchors {
                left: thumbnailColumn.right
                top: parent.top
                bottom: parent.bottom
            }
            width: reader.thumbnailsShown ? 3 : 0
            visible: reader.thumbnailsShown
            // Over the window's own white: on another paper the bar takes the paper's separator.
            color: reader.paper === 0 ? Style.activePalette.black : reader.barPalette.barSeparator
            opacity: reader.paper !== 0 ? (handleArea.pressed || handleArea.containsMouse ? 1 : 0.85)
                     : handleArea.pressed ? 0.5 : handleArea.containsMouse ? 0.3 : 0.13

            Behavior on opacity { NumberAnimation { duration: Style.motion.shortDuration } }

            MouseArea {
                id: handleArea

                anchors.fill: parent
                anchors.margins: -3
                hoverEnabled: true
                cursorShape: Qt.SplitHCursor
                onPositionChanged: {
                    if (!pressed)
                        return
                    const x = mapToItem(split, mouse.x, 0).x
                    const wanted = reader.uiRtl ? split.width - x : x
                    d.thumbnailWidth = Math.max(thumbnailColumn.minimumWidth, Math.min(wanted, split.width - 100))
                }
            }
        }

        Rectangle {
            anchors {
                left: splitHandle.right
                right: parent.right
                top: parent.top
                bottom: parent.bottom
            }
            color: reader.paper === 0 ? Style.activePalette.patternOnBack : reader.surroundColor

            ListView {
                id: mainList

                // Set while the list moves to a chosen page, so the move does not choose another.
                property bool positioning: false
                // With the pinned page: the share of it to show (below 0: its top, as Contain
                // shows it) at the anchor (0.5 the view's middle, 0 its top).
                property real pinnedShare: -1
                property real pinnedAnchor: 0.5
                // Set while a key scrolls the list a screen on or back.
                property bool stepping: false
                // What the next showCurrentPage pins (showPlace sets them).
                property real nextShare: -1
                property real nextAnchor: 0.5
                readonly property real shareAtMiddle: {
                    const index = indexAt(contentX + width / 2, contentY + height / 2)
                    const wrapper = index >= 0 ? itemAtIndex(index) : null
                    if (!wrapper || wrapper.height <= 0)
                        return 0
                    return Math.max(0, Math.min(1, (contentY + height / 2 - wrapper.y) / wrapper.height))
                }
                // The page chosen last (thumbnail, contents); it stays in view while the pages
                // before it load and take their real size, until the user moves the list.
                property int pinnedIndex: -1
                // The page of a search hit to scroll to once its rectangles are known.
                property int revealPage: -1

                function showCurrentPage() {
                    if (stepping || dragging || flicking || reader.doc.currentPageNo < 0 || reader.doc.currentPageNo >= count)
                        return
                    pinnedIndex = reader.doc.currentPageNo
                    pinnedShare = nextShare
                    pinnedAnchor = nextAnchor
                    nextShare = -1
                    nextAnchor = 0.5
                    keepPinnedInView()
                }

                // Scrolls the least that shows the current hit whole, clear of the tool bar.
                function revealHit() {
                    const page = revealPage
                    const wrapper = page >= 0 ? itemAtIndex(page) : null
                    if (!wrapper || wrapper.currentHitBounds.width <= 0)
                        return
                    revealPage = -1
                    const hit = wrapper.currentHitBounds
                    const top = wrapper.y + wrapper.viewY + hit.y
                    const bottom = top + hit.height
                    const shownTop = contentY + 20
                    const shownBottom = contentY + height - toolBar.height - 30
                    positioning = true
                    if (top < shownTop || bottom > shownBottom)
                        contentY = top - (height - toolBar.height) / 3
                    const left = wrapper.x + wrapper.viewX + hit.x
                    if (left < contentX || left + hit.width > contentX + width)
                        contentX = Math.max(0, left - width / 3)
                    positioning = false
                }

                function keepPinnedInView() {
                    if (pinnedIndex < 0 || pinnedIndex >= count || dragging || flicking)
                        return
                    // Sizes that changed are laid out before the frame, maybe after this: the
                    // page is placed among the pages as they will stand, or that layout moves it.
                    forceLayout()
                    positioning = true
                    if (pinnedShare >= 0 || pinnedAnchor < 0.5) {
                        positionViewAtIndex(pinnedIndex, ListView.Beginning)
                        const wrapper = itemAtIndex(pinnedIndex)
                        if (wrapper) {
                            const share = Math.max(0, pinnedShare)
                            const wanted = wrapper.y + share * wrapper.height
                                    - (pinnedAnchor >= 0.5 ? height / 2 : (pinnedShare > 0 ? 20 : topMargin))
                            const top = originY - topMargin
                            const bottom = Math.max(top, originY + contentHeight + bottomMargin - height)
                            contentY = Math.max(top, Math.min(bottom, wanted))
                        }
                    } else {
                        // Contain: a page already wholly on screen stays where it is, a page taller
                        // than the view shows its top (Visible would leave a peeking edge in view).
                        positionViewAtIndex(pinnedIndex, ListView.Contain)
                    }
                    positioning = false
                }

                objectName: "pageList"
                anchors.fill: parent
                // Pages never pass under the window's own buttons.
                anchors.topMargin: reader.windowButtonsHeight
                topMargin: 40
                bottomMargin: 40
                leftMargin: 40
                rightMargin: 40
                spacing: 40
                clip: true
                model: reader.doc.pages
                flickableDirection: Flickable.HorizontalAndVerticalFlick
                contentWidth: currentItem ? currentItem.width : width
                highlightFollowsCurrentItem: false
                cacheBuffer: 400
                // The list is LTR whatever the interface: pages are centred anyway.
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                onMovementStarted: {
                    pinnedIndex = -1
                    pinnedShare = -1
                    pinnedAnchor = 0.5
                }
                // Pages above the pinned one take their real size when their items are made (not
                // as a change of an item's height): the list moves, and the pinned page is put
                // back in view.
                onOriginYChanged: {
                    if (pinnedIndex >= 0)
                        Qt.callLater(keepPinnedInView)
                }
                onContentHeightChanged: {
                    if (pinnedIndex >= 0)
                        Qt.callLater(keepPinnedInView)
                }
                onWidthChanged: Qt.callLater(d.applyFit)
                onHeightChanged: Qt.callLater(d.applyFit)
                onContentYChanged: {
                    // While a page is pinned, the list moves only because pages take their real
                    // sizes: the pinned page stays the current one until the reader moves.
                    if (positioning || pinnedIndex >= 0)
                        return
                    const index = indexAt(contentX + width / 2, contentY + height / 2)
                    if (index >= 0 && index !== reader.doc.currentPageNo)
                        reader.doc.currentPageNo = index
                }

                delegate: Item {
                    id: wrapper

                    readonly property rect currentHitBounds: currentHits.bounds
                    readonly property real viewX: view.x
                    readonly property real viewY: view.y
                    readonly property alias pageView: view
                    // The kept highlights of this page, in page units.
                    readonly property var highlights: reader.annotations && reader.annotations.revision >= 0
                                                      ? reader.annotations.highlightsOnPage(index) : []
                    readonly property bool bookmarked: reader.annotations !== null && reader.annotations.revision >= 0
                                                       && reader.annotations.bookmarkOnPage(index) !== ""

                    // A file changed since a highlight was made (another edition) may have
                    // other words there: such a highlight stays, marked as not found.
                    property bool checked: false
                    function checkHighlights() {
                        if (checked || !reader.annotations || reader.annotations.count === 0)
                            return
                        checked = true
                        const notes = reader.annotations
                        const here = notes.highlightsBetween(notes.pageLocation(index, -1e6, -1e6),
                                                             notes.pageLocation(index, 1e6, 1e6))
                        const drawn = {}
                        wrapper.highlights.forEach(function (h) { drawn[h.id] = true })
                        for (let i = 0; i < here.length; ++i) {
                            const kept = here[i]
                            // One kept without its rectangles here (an import) takes those of
                            // its characters on this page.
                            if (!drawn[kept.id]) {
                                const part = kept.start.char !== undefined && kept.end.char !== undefined
                                        ? view.selectRange(kept.start.page < index ? 0 : kept.start.char,
                                                           kept.end.page > index ? 1 << 30 : kept.end.char)
                                        : textBetween(kept.start, kept.end)
                                if (part.text !== "")
                                    notes.setPageRects(kept.id, index, part.pageRects)
                            }
                            if (kept.start.page !== index || kept.end.page !== index)
                                continue
                            const now = textBetween(kept.start, kept.end).text
                            notes.setFound(kept.id, now.replace(/\s+/g, "") === kept.excerpt.replace(/\s+/g, ""))
                        }
                    }

                    // The selection between two kept places, on this page's part of them.
                    function textBetween(start, end) {
                        const a = start.page < index ? sel.pageStart(view) : view.fromPage(start.x, start.y, 0, 0)
                        const b = end.page > index ? sel.pageEnd(view) : view.fromPage(end.x, end.y, 0, 0)
                        return view.selectText(a.x, a.y, b.x, b.y)
                    }

                    // Page units to the view, as the view now shows the page.
                    function viewRects(rects) {
                        const width = view.width // followed: a zoom maps again
                        let out = []
                        for (let i = 0; i < rects.length; ++i) {
                            const r = view.fromPage(rects[i].x, rects[i].y, rects[i].w, rects[i].h)
                            out.push(Qt.rect(r.x, r.y, r.width, r.height))
                        }
                        return width >= 0 ? out : []
                    }

                    objectName: "page" + index
                    width: Math.max(view.width, mainList.width - 80)
                    height: view.height
                    state: "loading"
                    onHeightChanged: {
                        if (mainList.pinnedIndex >= 0)
                            Qt.callLater(mainList.keepPinnedInView)
                    }

                    Rectangle {
                        anchors.fill: view
                        z: -1
                        color: reader.paperColor
                    }
                    PageView {
                        id: view

                        objectName: "pageView"
                        anchors.centerIn: parent
                        interactive: false
                        page: modelData
                        renderScale: reader.zoom
                        width: implicitWidth
                        height: implicitHeight
                        onPageChanged: wrapper.state = "loading"
                        onPageRendered: wrapper.checkHighlights()
                        onPageLoadingFailed: wrapper.state = "failed"
                        onPageLoaded: {
                            wrapper.state = "done"
                            // The page's own size is known now: the fit follows it. Before the
                            // first page is shown, at once, or its first image would be at the
                            // wrong zoom; later, once the list has laid out what changed.
                            if (index === reader.doc.currentPageNo) {
                                if (reader.doc.firstPageShown)
                                    Qt.callLater(d.applyFit)
                                else
                                    d.applyFit()
                            }
                        }

                        // Kept highlights, the selection and the search hits, over the page.
                        Repeater {
                            model: wrapper.highlights

                            HighlightViewer {
                                objectName: "keptHighlight:" + modelData.id
                                anchors.fill: parent
                                z: 1
                                blend: reader.markBlend
                                color: reader.highlightColor(modelData.color)
                                rects: wrapper.viewRects(modelData.rects)
                            }
                        }
                        HighlightViewer {
                            objectName: "selectionHighlight"
                            anchors.fill: parent
                            z: 1
                            blend: reader.markBlend
                            color: reader.selectionColor
                            rects: sel.parts.length > 0 ? sel.rectsOn(index) : []
                        }
                        HighlightViewer {
                            objectName: "searchHighlight"
                            anchors.fill: parent
                            z: 1
                            blend: reader.markBlend
                            color: reader.hitColor
                            highlightGeometry: hits.geometry

                            SearchHits {
                                id: hits

                                search: searchModel
                                pageView: view
                            }
                        }
                        HighlightViewer {
                            objectName: "currentHitHighlight"
                            anchors.fill: parent
                            z: 1
                            blend: reader.markBlend
                            color: reader.currentHitColor
                            highlightGeometry: currentHits.geometry

                            SearchHits {
                                id: currentHits

                                search: searchModel
                                pageView: view
                                currentOnly: true
                                onGeometryChanged: {
                                    if (index === mainList.revealPage)
                                        Qt.callLater(mainList.revealHit)
                                }
                            }
                        }
                    }
                    // Links: the pointer changes over them and a click follows them. A drag
                    // pans the list (it takes the press over), unless the press was held still
                    // for a moment, Shift is down or the selection tool is on: then it selects.
                    // A double click selects a word; a click on a highlight, or the right
                    // button, opens the menu.
                    MouseArea {
                        id: pageArea

                        property bool overLink: false
                        // This press selects: its release is no click.
                        property bool selecting: false

                        // The page and the point under (x, y) of this area, wherever the drag went.
                        function placeAt(x, y) {
                            const c = mapToItem(mainList.contentItem, x, y)
                            const page = mainList.indexAt(c.x, c.y)
                            const other = page >= 0 ? mainList.itemAtIndex(page) : null
                            if (!other)
                                return null
                            const p = other.pageView.mapFromItem(mainList.contentItem, c.x, c.y)
                            return { page: page, x: p.x, y: p.y }
                        }

                        function highlightAt(x, y) {
                            if (!reader.annotations || view.width <= 0)
                                return ""
                            const r = view.fromPage(0, 0, 1, 1)
                            const scale = r.width > 0 ? r.width : 1
                            return reader.annotations.highlightAt(index, (x - r.x) / scale, (y - r.y) / scale)
                        }

                        function startSelecting(x, y) {
                            selecting = true
                            preventStealing = true
                            sel.begin(index, x, y, false)
                        }

                        objectName: "pageLinks"
                        anchors.fill: view
                        hoverEnabled: true
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        pressAndHoldInterval: 500
                        cursorShape: overLink ? Qt.PointingHandCursor : sel.active || reader.selectTool ? Qt.IBeamCursor : Qt.ArrowCursor
                        Accessible.name: qsTr("Page %1").arg(JsUtils.localDigits(index + 1, reader.uiRtl))
                        onPositionChanged: {
                            overLink = view.linkAt(mouse.x, mouse.y).uri !== undefined
                            if (!pressed || !sel.active)
                                return
                            const place = placeAt(mouse.x, mouse.y)
                            if (place)
                                sel.extend(place.page, place.x, place.y)
                        }
                        onExited: overLink = false
                        onPressed: {
                            selecting = false
                            reader.forceActiveFocus()
                            if (mouse.button === Qt.RightButton)
                                return
                            if (view.linkAt(mouse.x, mouse.y).uri !== undefined)
                                return
                            if ((mouse.modifiers & Qt.ShiftModifier) || reader.selectTool)
                                startSelecting(mouse.x, mouse.y)
                        }
                        onPressAndHold: {
                            if (mouse.button === Qt.LeftButton && !sel.active)
                                startSelecting(mouse.x, mouse.y)
                        }
                        onReleased: {
                            preventStealing = false
                            if (!sel.active)
                                return
                            const place = placeAt(mouse.x, mouse.y)
                            if (place)
                                sel.extend(place.page, place.x, place.y)
                            sel.active = false
                            if (sel.text !== "")
                                reader.openMenuAt(pageArea, mouse.x, mouse.y, "")
                            else
                                sel.clear()
                        }
                        onCanceled: {
                            preventStealing = false
                            sel.active = false
                        }
                        onClicked: {
                            if (mouse.button === Qt.RightButton) {
                                const id = highlightAt(mouse.x, mouse.y)
                                if (sel.text !== "" || id !== "")
                                    reader.openMenuAt(pageArea, mouse.x, mouse.y, sel.text !== "" ? "" : id)
                                return
                            }
                            if (selecting)
                                return
                            const link = view.linkAt(mouse.x, mouse.y)
                            if (link.uri !== undefined) {
                                reader.followLink(link)
                                return
                            }
                            if (sel.parts.length > 0 && !sel.active) {
                                sel.clear()
                                return
                            }
                            const id = highlightAt(mouse.x, mouse.y)
                            if (id !== "")
                                reader.openMenuAt(pageArea, mouse.x, mouse.y, id)
                        }
                        onDoubleClicked: {
                            if (mouse.button !== Qt.LeftButton)
                                return
                            sel.begin(index, mouse.x, mouse.y, true)
                            sel.active = false
                            if (sel.text !== "")
                                reader.openMenuAt(pageArea, mouse.x, mouse.y, "")
                            else
                                sel.clear()
                        }
                    }
                    // A highlight with a note has a mark in the page's margin, on the side
                    // where its lines start; a click opens the note.
                    Repeater {
                        model: wrapper.highlights

                        IconButton {
                            readonly property rect first: {
                                const r = wrapper.viewRects(modelData.rects.slice(0, 1))
                                return r.length > 0 ? r[0] : Qt.rect(0, 0, 0, 0)
                            }

                            objectName: "noteMark:" + modelData.id
                            visible: modelData.hasNote
                            x: view.x + (reader.bookRtl ? view.width - width - 2 : 2)
                            y: view.y + first.y + first.height / 2 - height / 2
                            icon: "\uf249"
                            iconSize: 14
                            horizontalPadding: 4
                            verticalPadding: 4
                            radius: height / 2
                            normalColor: reader.highlightColor(modelData.color)
                            Accessible.name: qsTr("Note")
                            onClicked: reader.editNote(modelData.id)
                        }
                    }
                    // A bookmarked page wears a ribbon at its top corner. The ribbon, the
                    // waiting sign and Retry are made when shown: each page has them.
                    Loader {
                        active: wrapper.bookmarked
                        x: view.x + (reader.bookRtl ? 12 : view.width - width - 12)
                        y: view.y - 4
                        sourceComponent: Icon {
                            objectName: "bookmarkRibbon"
                            icon: "\uf02e"
                            font.pixelSize: 28
                            color: "#c62828"
                        }
                    }
                    // A page that comes at once shows no waiting sign: it would only flash.
                    Patience {
                        id: patience

                        running: wrapper.state === "loading"
                    }
                    Loader {
                        anchors.centerIn: view
                        active: wrapper.state === "loading" && patience.elapsed
                        sourceComponent: WaitingIndicator {
                            objectName: "pageWaiting"
                        }
                    }
                    Loader {
                        anchors.centerIn: view
                        active: wrapper.state === "failed"
                        sourceComponent: PrimaryButton {
                            objectName: "pageRetryButton"
                            text: qsTr("Retry")
                            onClicked: {
                                wrapper.state = "loading"
                                if (view.page)
                                    view.page.loadContent()
                            }
                        }
                    }

                    states: [
                        State { name: "loading" },
                        State { name: "failed" },
                        State { name: "done" }
                    ]
                }

                // A scroll bar moves the list without a movement of its own: it lets the pin go.
                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AsNeeded
                    onPressedChanged: if (pressed) mainList.pinnedIndex = -1
                }
                ScrollBar.horizontal: ScrollBar {
                    policy: ScrollBar.AsNeeded
                    onPressedChanged: if (pressed) mainList.pinnedIndex = -1
                }
            }

            Loader {
                id: counter

                anchors {
                    top: parent.top
                    left: parent.left
                    margins: 16
                    topMargin: reader.windowButtonsHeight + 16
                }
                z: 10
                active: reader.chromeShown
                sourceComponent: Rectangle {
                    objectName: "pageCounter"
                    width: counterRow.width + 32
                    height: counterRow.height + 8
                    radius: 20
                    color: reader.paper === 0 ? "white" : reader.chrome.barBg
                    opacity: counterArea.containsMouse ? 0.9 : 0.7
                    visible: reader.pageCount > 0
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Go to page")

                    // A click opens the go-to-page field.
                    MouseArea {
                        id: counterArea

                        objectName: "pageCounterArea"
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: reader.openGoTo()
                    }

                    Row {
                        id: counterRow

                        anchors.centerIn: parent
                        // The big number decides the height: the small one sits on its baseline.
                        height: currentNumber.height
                        opacity: 0.7
                        // Numbers read left to right in both languages.
                        LayoutMirroring.enabled: false

                        PlainTextItem {
                            id: currentNumber

                            objectName: "currentPageNumber"
                            text: JsUtils.localDigits(reader.doc.currentPageNo + 1, reader.uiRtl)
                            color: reader.chrome.bodyText
                            font {
                                family: Style.appFont
                                pixelSize: 60
                                weight: Font.Light
                            }
                        }
                        PlainTextItem {
                            objectName: "pageCountText"
                            anchors.baseline: currentNumber.baseline
                            text: "/" + JsUtils.localDigits(reader.pageCount, reader.uiRtl)
                            color: reader.chrome.bodyText
                            font {
                                family: Style.appFont
                                pixelSize: 20
                                weight: Font.Light
                            }
                        }
                    }
                }
            }
        }
    }

    // The selection's menu and the note editor, over the whole reader (the menu keeps
    // inside it).
    Loader {
        id: menus

        anchors.fill: parent
        z: 16
        active: reader.chromeShown
        sourceComponent: Item {
            readonly property alias selectionMenu: selectionMenu
            readonly property alias noteEditor: noteEditor

            SelectionMenu {
                id: selectionMenu

                colors: reader.highlightColors
                z: 16
                rtl: reader.uiRtl
                onClosed: if (!noteEditor.visible) reader.forceActiveFocus()
                onCopyChosen: {
                    if (highlightId !== "")
                        clipboard.setText(reader.annotations.get(highlightId).excerpt)
                    else
                        reader.copySelection()
                }
                onColorChosen: {
                    if (highlightId !== "")
                        reader.annotations.setColor(highlightId, color)
                    else
                        reader.highlightSelection(color)
                }
                onNoteChosen: {
                    // A note on a selection first makes it a highlight, in the first colour.
                    const id = highlightId !== "" ? highlightId : reader.highlightSelection(0)
                    reader.editNote(id)
                }
                onRemoveChosen: reader.annotations.remove(highlightId)
            }

            NoteEditor {
                id: noteEditor

                anchors.centerIn: parent
                z: 16
                rtl: reader.uiRtl
                onSaved: reader.annotations.setNote(highlightId, note)
                onClosed: reader.forceActiveFocus()
            }
        }
    }

    RectangularGlow {
        anchors.fill: toolBar
        visible: toolBar.visible
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        z: 9
        glowRadius: 8
        spread: 0.13
        cornerRadius: toolBar.radius + glowRadius
        color: reader.barPalette.barShadow
    }

    Rectangle {
        id: toolBar

        readonly property PDFReaderPalette barPalette: reader.barPalette

        objectName: "pdfToolBar"
        visible: reader.chromeShown && (reader.barsShown || reader.searchOpen)
        // As high before its buttons are made as after: the fit counts it.
        height: bar.item ? bar.item.implicitHeight : heightProbe.implicitHeight
        radius: height / 2
        anchors {
            left: parent.left
            right: parent.right
            bottom: parent.bottom
            leftMargin: 50
            rightMargin: 50
            bottomMargin: 10
        }
        z: 9
        color: barPalette.barBg

        // One of the bar's buttons, never shown: their height before they are made.
        ToolBarButton {
            id: heightProbe

            icon: "\uf010"
            visible: false
        }

        Loader {
            id: bar

            anchors.fill: parent
            active: reader.chromeShown
            sourceComponent: Row {
                id: barRow

                readonly property alias searchBar: searchBar

                leftPadding: height / 2
                rightPadding: height / 2

                ToolBarButton {
                    objectName: "zoomOutButton"
                    icon: "\uf010"
                    onClicked: reader.zoomOut()
                }
                ToolBarButton {
                    objectName: "zoomInButton"
                    icon: "\uf00e"
                    onClicked: reader.zoomIn()
                }
                Rectangle {
                    width: 1
                    height: parent.height * 0.6
                    anchors.verticalCenter: parent.verticalCenter
                    color: toolBar.barPalette.barSeparator
                }
                ToolBarButton {
                    objectName: "fitWidthButton"
                    icon: "\uf337"
                    checked: reader.fit === "width"
                    Accessible.name: qsTr("Fit width")
                    onClicked: reader.fitWidth()
                }
                ToolBarButton {
                    objectName: "fitPageButton"
                    icon: "\uf065"
                    checked: reader.fit === "page"
                    Accessible.name: qsTr("Fit page")
                    onClicked: reader.fitPage()
                }
                ToolBarButton {
                    objectName: "thumbnailsButton"
                    icon: "\uf0db"
                    checked: reader.thumbnailsShown
                    Accessible.name: qsTr("Thumbnails")
                    onClicked: reader.thumbnailsShown = !reader.thumbnailsShown
                }
                Rectangle {
                    width: 1
                    height: parent.height * 0.6
                    anchors.verticalCenter: parent.verticalCenter
                    color: toolBar.barPalette.barSeparator
                }
                ToolBarButton {
                    objectName: "fullScreenButton"
                    icon: reader.fullScreen ? "\uf066" : "\uf0b2"
                    Accessible.name: reader.fullScreen ? qsTr("Leave full screen") : qsTr("Full screen")
                    onClicked: reader.toggleFullScreen()
                }
                ToolBarButton {
                    objectName: "paperButton"
                    icon: ["\uf15b", "\uf02d", "\uf186"][reader.paper]
                    Accessible.name: reader.paperNames[reader.paper]
                    onClicked: reader.cyclePaper()
                }
                ToolBarButton {
                    objectName: "selectToolButton"
                    icon: "\uf246"
                    checked: reader.selectTool
                    Accessible.name: qsTr("Select text")
                    onClicked: reader.selectTool = !reader.selectTool
                }
                ToolBarButton {
                    objectName: "bookmarkButton"
                    icon: "\uf02e"
                    checked: reader.pageBookmarked
                    Accessible.name: reader.pageBookmarked ? qsTr("Remove the bookmark") : qsTr("Bookmark this page")
                    onClicked: reader.toggleBookmark()
                }
                ToolBarButton {
                    objectName: "tocButton"
                    icon: "\uf03a"
                    Accessible.name: qsTr("Table of contents")
                    onClicked: reader.showToC()
                }
                ToolBarButton {
                    id: backButton

                    objectName: "backButton"
                    icon: reader.uiRtl ? "\uf061" : "\uf060"
                    visible: reader.canGoBack
                    Accessible.name: qsTr("Back")
                    onClicked: reader.goBack()
                }
                ToolBarButton {
                    id: forwardButton

                    objectName: "forwardButton"
                    icon: reader.uiRtl ? "\uf060" : "\uf061"
                    visible: reader.canGoForward
                    Accessible.name: qsTr("Forward")
                    onClicked: reader.goForward()
                }
                BodyText {
                    id: titleText

                    objectName: "bookTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, barRow.width - barRow.leftPadding - barRow.rightPadding - 11 * exitButton.width - 2
                                       - (backButton.visible ? backButton.width : 0) - (forwardButton.visible ? forwardButton.width : 0)
                                       - (searchBar.visible ? searchBar.width : searchButton.width))
                    leftPadding: 10
                    rightPadding: 10
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    text: reader.title.length > 0 ? reader.title : reader.doc.title
                    color: reader.chrome.sideText
                }
                ToolBarButton {
                    id: searchButton

                    objectName: "searchButton"
                    icon: "\uf002"
                    visible: !searchBar.visible
                    onClicked: reader.openSearch()
                }
                SearchBar {
                    id: searchBar

                    objectName: "searchBar"
                    anchors.verticalCenter: parent.verticalCenter
                    width: implicitWidth
                    visible: false
                    search: searchModel
                    rtl: reader.uiRtl
                    buttonPalette: reader.paper === 0 ? Style.activePalette.iconBtn : reader.chrome
                    onClosed: {
                        field.focus = false
                        visible = false
                        reader.forceActiveFocus()
                    }
                }
                ToolBarButton {
                    id: exitButton

                    objectName: "readerExitButton"
                    icon: "\ue023"
                    onClicked: reader.exit()
                }
            }
        }
    }

    component ToolBarButton: IconButton {
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        iconSize: 20
        horizontalPadding: 15
        verticalPadding: 10
        radius: height / 2
        normalColor: reader.barPalette.barBtnNormal
        hoverColor: reader.barPalette.barBtnHover
        pressColor: reader.barPalette.barBtnPress
        flashColor: reader.barPalette.barBtnFlash
        textColor: reader.barPalette.barBtnText
        // Checked as the bar's paper has it: normal paper keeps the program's icon buttons.
        readonly property ButtonPalette checkedPalette: reader.paper === 0 ? Style.activePalette.iconBtn : reader.chrome
        checkedNormalColor: checkedPalette.checkedNormalBg
        checkedHoverColor: checkedPalette.checkedHoverBg
        checkedPressColor: checkedPalette.checkedPressBg
        checkedFlashColor: checkedPalette.checkedFlashBg
        checkedTextColor: checkedPalette.checkedText
    }
}
