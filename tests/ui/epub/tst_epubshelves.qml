import QtQuick 2.15
import QtTest 1.15
import "../intro"

// The EPUB reader opened from the shelves of the real program against the demo store: a plain
// EPUB and the same book in a container; the spread, a page turn and the way back.
AppTestCase {
    id: testCase

    name: "EpubFromShelves"

    // The demo store's "Two Small Stories": an EPUB (3051) and the same in a container (3052).
    readonly property int bookId: 305

    function init() {
        verify(TestHelper.startStore({ demo: true }) !== "", "the store starts")
        signInAhead()
        openApp("en")
        tryVerify(function () { return byName("homeContent") && byName("homeContent").opacity === 1 && seen(byName("bookList")) },
                  patience, "the shelves")
    }

    function shownChild(root, name) {
        const children = root ? root.children || [] : []
        for (let i = 0; i < children.length; ++i) {
            if (children[i].objectName === name && seen(children[i]))
                return children[i]
            const found = shownChild(children[i], name)
            if (found)
                return found
        }
        return null
    }

    function epub() {
        const host = findChild(byName("readerArea"), "reader")
        return host ? findChild(host, "epubReader") : null
    }

    function openFormat(productId) {
        const box = byName("searchBox")
        mouseClick(box)
        TestHelper.typeText(box, "Stories")
        let cover = null
        tryVerify(function () {
            cover = findChild(byName("bookList"), "book_" + bookId)
            return findChild(byName("bookList"), "book_101") === null && cover !== null && seen(cover) && cover.loaded
        }, patience, "the cover of the book")
        // Its fade-in ends.
        tryVerify(function () { return settled(cover) }, patience, "the cover faded in")
        mouseClick(cover)
        let button = null
        tryVerify(function () {
            button = shownChild(app.overlay, "format_" + productId)
            return button !== null
        }, patience, "the format " + productId)
        return button
    }

    // The page indices on the left and right of the spread on screen, once both are drawn.
    function spreadShown(left, right) {
        const reader = epub()
        const spread = reader ? findChild(reader, "pageLoader").currentItem : null
        if (!spread || findChild(reader, "pageLoader").loading)
            return false
        const side = function (half) {
            return half.page && half.opacity > 0 && half.view.loadState === 3 ? half.page.number : -1
        }
        return side(spread.leftHalf) === left && side(spread.rightHalf) === right
    }

    function test_opens_data() {
        return [
            { tag: "epub", product: 3051 },
            { tag: "container", product: 3052 }
        ]
    }

    function test_opens(data) {
        mouseClick(openFormat(data.product))
        tryVerify(function () { return spreadShown(0, 1) }, patience, "the first spread")
        const reader = epub()
        compare(findChild(reader, "bookTitleText").text, "Two Small Stories")
        tryVerify(function () { return byName("readerArea").isTransitioned }, patience, "the reader has come in")
        mouseClick(findChild(reader, "rightArrow"))
        tryVerify(function () { return spreadShown(2, 3) }, patience, "the next spread")
        mouseClick(findChild(reader, "readerExitButton"))
        tryVerify(function () { return seen(byName("bookList")) && !seen(byName("readerArea")) }, patience, "back on the shelves")
        tryVerify(function () { return epub() === null }, patience, "the reader is gone")
    }
}
