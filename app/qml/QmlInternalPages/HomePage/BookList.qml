import QtQuick 2.15
import lumelo.ui 1.0

// The shelves of covers, scrolled horizontally. They read in the interface's direction: in a
// right-to-left interface the first book stands at the right and the shelves grow to the left.
// One stop for Tab: the arrows move along a shelf and to the nearest cover on the shelf above
// or below, the view following; Enter or Space opens. The vertical wheel scrolls too.
Flickable {
    id: bookList

    property alias item: list
    property alias model: list.model
    // Books are asked for a page at a time; the fade-in is staggered within a page.
    property int pageSize: 10
    property bool rtl: false
    // The cover the keyboard is on.
    property Item currentCover: null
    // How far the view is from the shelves' start, in reading order; kept while they grow.
    property real fromStart: 0
    // End goes to the end of the library: books that page in after it keep the view there.
    property bool followEnd: false
    // Pixels a wheel notch moves.
    readonly property real wheelStep: 120

    signal bookClicked(int bookId)
    // The cover's menu, for the cover item given.
    signal bookMenuRequested(int bookId, Item cover)

    function covers() {
        const all = []
        for (let i = 0; i < list.children.length; ++i) {
            const child = list.children[i]
            if (child.objectName.indexOf("book_") === 0)
                all.push(child)
        }
        return all
    }

    // Content x of a position measured from the start in reading order.
    function contentXFromStart(distance) {
        const max = Math.max(0, contentWidth - width)
        return Math.max(0, Math.min(max, rtl ? max - distance : distance))
    }

    function scrollBy(delta) {
        contentX = contentXFromStart(fromStart + delta)
    }

    // The cover on screen nearest to where reading starts: the top shelf's first in view.
    function firstInView() {
        let best = null
        const all = covers()
        for (let i = 0; i < all.length; ++i) {
            const c = all[i]
            if (!inView(c))
                continue
            if (!best || c.y < best.y - 1
                    || (Math.abs(c.y - best.y) <= 1 && (rtl ? c.x > best.x : c.x < best.x)))
                best = c
        }
        return best
    }

    // The nearest cover from "from" toward Qt.Key_Left/Right/Up/Down, on screen terms.
    function neighbour(from, key) {
        const all = covers()
        const cx = from.x + from.width / 2
        let best = null
        let bestScore = Infinity
        for (let i = 0; i < all.length; ++i) {
            const c = all[i]
            if (c === from)
                continue
            const dx = c.x + c.width / 2 - cx
            const dy = c.y - from.y
            let score
            if (key === Qt.Key_Left || key === Qt.Key_Right) {
                if (Math.abs(dy) > 1 || (key === Qt.Key_Right ? dx <= 0 : dx >= 0))
                    continue
                score = Math.abs(dx)
            } else {
                if (key === Qt.Key_Down ? dy <= 1 : dy >= -1)
                    continue
                // The nearest shelf first, then the nearest cover on it.
                score = Math.abs(dy) * 1e6 + Math.abs(dx)
            }
            if (score < bestScore) {
                bestScore = score
                best = c
            }
        }
        return best
    }

    function showCover(c) {
        const margin = list.beginPadding > 0 ? list.beginPadding : 10
        const left = list.x + c.x
        const max = Math.max(0, contentWidth - width)
        if (left - margin < contentX)
            contentX = Math.max(0, left - margin)
        else if (left + c.width + margin > contentX + width)
            contentX = Math.min(max, left + c.width + margin - width)
    }

    function moveTo(c) {
        if (!c)
            return false
        currentCover = c
        showCover(c)
        return true
    }

    function ensureCurrent() {
        if (!currentCover || !currentCover.visible || (followEnd && !inView(currentCover)))
            currentCover = firstInView()
    }

    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    activeFocusOnTab: true
    contentWidth: Math.max(width, list.x + list.implicitWidth)
    contentHeight: Math.max(height, list.y + list.implicitHeight)
    // The start stays where the reader left it while more books arrive or the window resizes.
    onContentWidthChanged: {
        contentX = contentXFromStart(followEnd ? contentWidth : fromStart)
        if (followEnd)
            Qt.callLater(ensureCurrent)
    }
    onWidthChanged: contentX = contentXFromStart(fromStart)
    onRtlChanged: contentX = contentXFromStart(fromStart)
    onContentXChanged: {
        const max = Math.max(0, contentWidth - width)
        fromStart = rtl ? max - contentX : contentX
    }
    onActiveFocusChanged: if (activeFocus) ensureCurrent()
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    Accessible.role: Accessible.List
    Accessible.name: qsTranslate("HomePage", "Your books")

    onMovementStarted: followEnd = false
    Keys.onPressed: {
        followEnd = event.key === Qt.Key_End
        switch (event.key) {
        case Qt.Key_Left:
        case Qt.Key_Right:
        case Qt.Key_Up:
        case Qt.Key_Down:
            ensureCurrent()
            if (currentCover)
                moveTo(neighbour(currentCover, event.key))
            // Up and Down at the top or bottom shelf leave the key to the page.
            event.accepted = event.key === Qt.Key_Left || event.key === Qt.Key_Right || currentCover !== null
            break
        case Qt.Key_PageDown:
        case Qt.Key_PageUp:
            scrollBy(event.key === Qt.Key_PageDown ? width : -width)
            currentCover = firstInView()
            event.accepted = true
            break
        case Qt.Key_Home:
        case Qt.Key_End:
            contentX = contentXFromStart(event.key === Qt.Key_Home ? 0 : contentWidth)
            currentCover = firstInView()
            event.accepted = true
            break
        case Qt.Key_F10:
            if (!(event.modifiers & Qt.ShiftModifier))
                break
            // Shift+F10 is the menu key of keyboards without one.
        case Qt.Key_Menu:
            ensureCurrent()
            if (currentCover)
                currentCover.menuRequested()
            event.accepted = true
            break
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Space:
            ensureCurrent()
            if (currentCover)
                currentCover.clicked()
            event.accepted = true
            break
        }
    }

    // A vertical wheel or a touchpad's swipe moves along the shelves: down is forward in
    // reading order; a horizontal swipe moves the way the fingers do.
    function wheelBy(event) {
        followEnd = false
        const pixels = event.pixelDelta.x !== 0 || event.pixelDelta.y !== 0
        const dy = pixels ? event.pixelDelta.y : event.angleDelta.y / 120 * wheelStep
        const dx = pixels ? event.pixelDelta.x : event.angleDelta.x / 120 * wheelStep
        if (Math.abs(dy) >= Math.abs(dx))
            scrollBy(-dy)
        else
            contentX = Math.max(0, Math.min(contentWidth - width, contentX - dx))
        if (currentCover && !inView(currentCover))
            currentCover = firstInView()
        event.accepted = true
    }

    function inView(c) {
        const left = list.x + c.x - contentX
        return left >= -1 && left + c.width <= width + 1
    }

    WheelHandler {
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        orientation: Qt.Vertical
        target: null
        onWheel: bookList.wheelBy(event)
    }
    WheelHandler {
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        orientation: Qt.Horizontal
        target: null
        onWheel: bookList.wheelBy(event)
    }

    HorizontalShelfList {
        id: list

        objectName: "shelfList"
        width: implicitWidth
        height: implicitHeight
        x: implicitWidth < minWidth ? (minWidth - implicitWidth) / 2 : 0
        y: Math.max(0, (bookList.height - implicitHeight) / 2)
        availableHeight: bookList.height
        minWidth: bookList.width
        shelfHeight: 100
        horizontalSpacing: 1
        verticalSpacing: 1
        direction: bookList.rtl ? Qt.RightToLeft : Qt.LeftToRight
        // How far the reader has got from the start, as the list counts it.
        visibleAreaEndX: bookList.fromStart + bookList.width
        delegate: BookDelegate {
            objectName: "book_" + model.bookId
            height: list.shelfHeight
            source: model.coverLink
            name: model.name
            author: model.firstAuthor
            bookRtl: model.isRtl
            kept: model.kept
            progress: model.downloadProgress
            onMenuRequested: bookList.bookMenuRequested(model.bookId, this)
            uiRtl: bookList.rtl
            // The shelves' model (a ShelfModel) tells how far each book is read, and again
            // after a book was read: a cover keeps the row data it was made with.
            readFraction: bookList.model && bookList.model.placesRevision >= 0
                          ? bookList.model.readFraction(model.bookId) : -1
            current: bookList.activeFocus && bookList.currentCover === this
            pageIndex: index % bookList.pageSize
            onClicked: bookList.bookClicked(model.bookId)
        }
    }
}
