import QtQuick 2.15
import QtTest 1.15

// The shelves by keys and wheel: a table of input and where the view and the keyboard's cover
// end up, in both directions; Tab reaches every control of the header in reading order.
HomeTestCase {
    id: testCase

    name: "HomeKeyboard"

    function init() {
        startSignedIn()
    }

    function cleanup() {
        closeApp()
        TestHelper.stopStore()
        TestHelper.clearSettings()
    }

    // The nearest named item at or above the focus.
    function focusName() {
        for (let it = app.activeFocusItem; it; it = it.parent) {
            if (it.objectName !== "")
                return it.objectName
        }
        return ""
    }

    function tabTo(name, key) {
        for (let i = 0; i < 30 && focusName() !== name; ++i)
            keyClick(key || Qt.Key_Tab)
        compare(focusName(), name)
    }

    function test_tabOrder_data() {
        return [{ tag: "en", lang: "en" }, { tag: "fa", lang: "fa" }]
    }

    // Header, search, shelves, and round again; Shift+Tab goes back the same way.
    function test_tabOrder(data) {
        openHome(data.lang)
        tabTo("menuButton")
        const order = ["menuButton", "settingsButton", "refreshButton", "shelfOrderButton", "helpButton", "openFileButton", "shopButton", "exitButton",
                       "searchBox", "bookList", "menuButton"]
        for (let i = 1; i < order.length; ++i) {
            keyClick(Qt.Key_Tab)
            compare(focusName(), order[i], "Tab after " + order[i - 1])
        }
        for (let j = order.length - 2; j >= 0; --j) {
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(focusName(), order[j], "Shift+Tab before " + order[j + 1])
        }
        tabTo("exitButton")
        verify(findChild(byName("exitButton"), "focusRing").visible, "a ring on the focused button")
        tabTo("bookList")
        tryVerify(function () { return byName("bookList").currentCover !== null })
        verify(findChild(byName("bookList").currentCover, "focusRing").visible, "a ring on the focused cover")
        screenshot("keyboard")
    }

    // Input on the shelves, and what follows: the keyboard's cover relative to the one it
    // started on, and how far the view has moved from the start of the reading direction.
    function test_shelfInput_data() {
        return [
            { tag: "en Right", lang: "en", key: Qt.Key_Right, along: 1 },
            { tag: "fa Left", lang: "fa", key: Qt.Key_Left, along: 1 },
            { tag: "fa Right at the first book", lang: "fa", key: Qt.Key_Right, along: 0 },
            { tag: "en Left at the first book", lang: "en", key: Qt.Key_Left, along: 0 },
            { tag: "en Down", lang: "en", key: Qt.Key_Down, shelf: 1 },
            { tag: "fa Down", lang: "fa", key: Qt.Key_Down, shelf: 1 },
            { tag: "en Page Down", lang: "en", key: Qt.Key_PageDown, moved: "screen" },
            { tag: "fa Page Down", lang: "fa", key: Qt.Key_PageDown, moved: "screen" },
            { tag: "en End", lang: "en", key: Qt.Key_End, moved: "end" },
            { tag: "en wheel down", lang: "en", wheel: -120, moved: 120 },
            { tag: "fa wheel down", lang: "fa", wheel: -120, moved: 120 },
            { tag: "en wheel up at the start", lang: "en", wheel: 120, moved: 0 },
            { tag: "en horizontal wheel", lang: "en", wheelX: -120, moved: 120 }
        ]
    }

    function test_shelfInput(data) {
        openHome(data.lang)
        const list = byName("bookList")
        tryVerify(function () { return app.bookController.bookModel.count >= 20 && list.contentWidth > list.width + 300 },
                  patience, "shelves wider than a screen")
        tryVerify(function () { return cover(101).loaded && settled(shelfList()) && list.fromStart === 0 }, patience)
        tabTo("bookList")
        const start = list.currentCover
        verify(start !== null)
        compare(start.objectName, "book_101")
        compare(list.fromStart, 0)
        // Room to scroll as the key finds it: more books may page in once the view moves.
        const room = list.contentWidth - list.width
        if (data.key !== undefined)
            keyClick(data.key)
        else
            mouseWheel(list, list.width / 2, list.height / 2, data.wheelX || 0, data.wheel || 0)
        const now = list.currentCover
        if (data.along !== undefined) {
            compare(now.y, start.y)
            if (data.along === 0)
                verify(now === start)
            else
                compare(now.x < start.x, data.lang === "fa", "the next book in reading order")
        }
        if (data.shelf !== undefined)
            verify(now.y > start.y, "a shelf lower")
        if (data.moved === "screen")
            tryCompare(list, "fromStart", Math.min(list.width, room))
        else if (data.moved === "end")
            tryVerify(function () { return list.fromStart === list.contentWidth - list.width
                                           && !app.bookController.bookModel.canFetchMore() }, patience,
                      "at the end of the library: " + list.fromStart + " of " + (list.contentWidth - list.width))
        else if (data.moved !== undefined)
            tryCompare(list, "fromStart", data.moved)
        // The keyboard's cover is always in view.
        tryVerify(function () {
            const c = list.currentCover
            const at = c ? c.mapToItem(list, 0, 0) : null
            return !c || (at.x >= 0 && at.x + c.width <= list.width)
        }, patience, "the cover is in view")
    }

    // Enter opens the cover the keyboard is on.
    function test_enterOpens() {
        openHome("en")
        tabTo("bookList")
        keyClick(Qt.Key_Right)
        const id = list().currentCover.objectName
        keyClick(Qt.Key_Return)
        tryVerify(function () { return inOverlay("openingWizard") && seen(inOverlay("openingWizard")) || findChild(byName("readerArea"), "reader") }, patience)
        verify(page().selectedBook !== null)
        compare("book_" + page().selectedBook.bookId, id)
    }

    function list() {
        return byName("bookList")
    }
}
