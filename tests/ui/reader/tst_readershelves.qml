import QtQuick 2.15
import QtTest 1.15
import "../intro"

// The reader opened from the shelves of the real program against the demo store: a plain
// PDF and a container, closing it, and a book whose store went away, whose Cancel leads
// back to the shelves.
AppTestCase {
    id: testCase

    name: "ReaderFromShelves"

    property QtObject document: null
    // The demo store's "A Book With Chapters": a PDF (3031) and the same in a container (3032).
    readonly property int bookId: 303

    function init() {
        verify(TestHelper.startStore({ demo: true }) !== "", "the store starts")
        signInAhead()
        openApp("en")
        tryVerify(function () { return byName("homeContent") && byName("homeContent").opacity === 1 && seen(byName("bookList")) },
                  patience, "the shelves")
    }

    // The item of that name that a person sees (a page loader may still hold a hidden copy).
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

    function reader() {
        return findChild(byName("readerArea"), "reader")
    }

    function shelvesShown() {
        return seen(byName("bookList")) && !seen(byName("readerArea"))
    }

    // Finds the book through the search box and picks the format.
    function openFormat(productId) {
        const box = byName("searchBox")
        mouseClick(box)
        TestHelper.typeText(box, "Chapters")
        let cover = null
        tryVerify(function () {
            // The search has run: the first books of the library are gone.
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

    function waitForFirstPage() {
        tryVerify(function () {
            const r = reader()
            const wrapper = r ? findChild(r, "page0") : null
            const view = wrapper ? findChild(wrapper, "pageView") : null
            return view !== null && view.loadState === 3 && seen(view) && readerReady(view)
        }, patience, "the first page on screen")
    }

    function test_opens_data() {
        return [
            { tag: "pdf", product: 3031 },
            { tag: "container", product: 3032 }
        ]
    }

    function test_opens(data) {
        mouseClick(openFormat(data.product))
        waitForFirstPage()
        compare(findChild(reader(), "pageCountText").text, "/8")
        compare(findChild(reader(), "bookTitle").text, "A Book With Chapters")
        document = findChild(reader(), "document")
        tryVerify(function () { return byName("readerArea").isTransitioned }, patience, "the reader has come in")
        const exit = findChild(reader(), "readerExitButton")
        // The bar's buttons come with the first page and are laid out a frame later.
        tryVerify(function () { return seen(exit) }, patience, "the exit button")
        mouseClick(exit)
        tryVerify(shelvesShown, patience, "back on the shelves")
        tryVerify(function () { return reader() === null && document === null }, patience, "the reader and its document are gone")
    }

    // The store goes away after the details came: the reason, Retry, and Cancel to the shelves.
    function test_offline() {
        const button = openFormat(3031)
        TestHelper.stopStore(true)
        mouseClick(button)
        let viewer = null
        tryVerify(function () {
            viewer = reader() ? findChild(reader(), "loadingViewer") : null
            return viewer !== null && viewer.state === "fail"
                    && findChild(viewer, "errorText").text.indexOf("could not be downloaded") >= 0
        }, patience, "the reason on screen")
        tryVerify(function () { return byName("readerArea").isTransitioned }, patience, "the reader has come in")
        tryVerify(function () { return seen(findChild(viewer, "retryButton")) }, patience, "Retry shown")
        mouseClick(findChild(viewer, "cancelButton"))
        tryVerify(shelvesShown, patience, "back on the shelves")
        tryVerify(function () { return reader() === null }, patience, "the reader is gone")
    }
}
