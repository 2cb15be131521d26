import QtQuick 2.15
import QtTest 1.15
import "../home"

// The whole product as a person first meets it, in Persian and then in English: the demo store,
// sign-in with the code it prints, the shelves, a search for a Persian title, a PDF read to its
// third page through the thumbnails, an EPUB turned a spread and set in larger type, the other
// language, log out. A picture of every step goes to build/screenshots/journey-<language>/.
HomeTestCase {
    id: testCase

    name: "Journey"

    readonly property string code: "123456"
    // The steps of the row running, for the names of its pictures.
    property int step: 0

    SignalSpy {
        id: relaidOut

        signalName: "relaidOut"
    }

    function initTestCase() {
        // One store for both languages: the demo library with its containers takes a while.
        verify(TestHelper.startStore({ demo: true, code: code }) !== "", "the demo store starts")
    }

    function cleanupTestCase() {
        TestHelper.stopStore()
    }

    function cleanup() {
        // A row that failed half-way leaves no token behind for the next one.
        if (app && app.userController.isTokenExist)
            app.userController.logOut()
        closeApp()
        TestHelper.clearSettings()
    }

    // Saves the window as <build>/screenshots/journey-<language>/<step>-<name>.png (no motion
    // in tests: the state is settled as soon as it is reached).
    function snap(name) {
        ++step
        const program = Qt.application.arguments[0]
        if (!program.startsWith("/"))
            return
        const dir = program.substring(0, program.lastIndexOf("/bin/")) + "/screenshots/journey-" + language + "/"
        UiUtilities.mkPath(dir)
        const file = dir + (step < 10 ? "0" : "") + step + "-" + name + ".png"
        let saved = false
        // The window's root item, with the overlay of the dialogs.
        verify(app.contentItem.parent.grabToImage(function (result) { saved = result.saveToFile(file) }))
        tryVerify(function () { return saved }, 10000, "screenshot " + file)
    }

    // A number as the interface writes it: Persian digits in Persian.
    function digits(n) {
        const text = String(n)
        return language === "fa" ? text.replace(/[0-9]/g, function (d) { return String.fromCharCode(0x06F0 + Number(d)) }) : text
    }

    function waitShown(name) {
        let item = null
        tryVerify(function () { item = shownItem(name); return item !== null }, patience, "on screen: " + name)
        return item
    }

    function focused(name) {
        const item = waitShown(name)
        tryVerify(function () { return item.activeFocus }, patience, name + " focused")
        return item
    }

    // Replaces what the search box holds with text, as typed; the shelves then hold the book.
    function search(text, bookId) {
        const box = byName("searchBox")
        mouseClick(box)
        tryVerify(function () { return box.activeFocus }, patience, "the search box focused")
        keyClick(Qt.Key_A, Qt.ControlModifier)
        TestHelper.typeText(box, text)
        tryVerify(function () {
            const item = cover(bookId)
            return findChild(shelfList(), "book_101") === null && item !== null && seen(item) && item.loaded
        }, patience, "the search finds book " + bookId)
    }

    // Opens the book found on the shelves, in the format of product when it has several.
    function openBook(bookId, product) {
        clickBook(bookId)
        if (product) {
            waitShown("format_" + product)
            snap("formats")
            clickShown("format_" + product)
        }
        tryVerify(function () { return byName("readerArea").isTransitioned }, patience, "the reader has come in")
    }

    function reader() {
        return findChild(byName("readerArea"), "reader")
    }

    function closeReader() {
        mouseClick(findChild(reader(), "readerExitButton"))
        tryVerify(function () { return seen(byName("bookList")) && !seen(byName("readerArea")) && reader() === null },
                  patience, "back on the shelves")
    }

    // The readers' loading panels have faded out.
    function loadersGone() {
        return !seen(findChild(reader(), "loadingViewer")) && !seen(findChild(reader(), "docLoadingViewer"))
    }

    function pdfPageShown(index) {
        const wrapper = findChild(reader(), "page" + index)
        const view = wrapper ? findChild(wrapper, "pageView") : null
        return view !== null && view.loadState === 3 && seen(view) && readerReady(view)
    }

    function epub() {
        return reader() ? findChild(reader(), "epubReader") : null
    }

    // The page numbers of the spread on screen, both halves drawn; null while it turns.
    function spread() {
        const r = epub()
        const loader = r ? findChild(r, "pageLoader") : null
        const shown = loader ? loader.currentItem : null
        if (!shown || loader.loading || r.relayouting)
            return null
        const side = function (half) {
            return half.page && half.opacity > 0 && half.view.loadState === 3 ? half.page.number : -1
        }
        return { left: side(shown.leftHalf), right: side(shown.rightHalf) }
    }

    function spreadShown(left, right) {
        const s = spread()
        return s !== null && s.left === left && s.right === right
    }

    function test_journey_data() {
        return [
            { tag: "fa", lang: "fa", mobile: "۰۹۱۲۰۰۰۰۰۰۰", code: "۱۲۳۴۵۶",
              epubSearch: "قصه", epubBook: 307, epubProduct: 3071, to: "englishButton" },
            { tag: "en", lang: "en", mobile: mobile, code: code,
              epubSearch: "Stories", epubBook: 305, epubProduct: 3051, to: "persianButton" }
        ]
    }

    function test_journey(data) {
        step = 0
        // The program: the intro, then the sign-in form, the store rejecting the absent token.
        openApp(data.lang)
        // Keys go to the active window.
        tryVerify(function () { return app.active }, patience, "the window active")
        tryVerify(function () { return settled(byName("productWord")) }, patience, "the welcome")
        snap("intro")
        const mobileBox = focused("mobileBox")
        TestHelper.typeText(mobileBox, data.mobile)
        compare(mobileBox.text, mobile)
        snap("sign-in")
        keyClick(Qt.Key_Return)
        const verifyPanel = waitShown("verifyPanel")
        tryVerify(function () { return findChild(verifyPanel, "codeInput").activeFocus }, patience, "the code input focused")
        TestHelper.typeText(verifyPanel, data.code)
        compare(verifyPanel.code, code)
        snap("code")
        clickShown("verifySubmit")

        // The shelves of the demo library.
        tryVerify(function () { return page() && page().objectName === "homePage" }, patience, "the home page")
        tryVerify(function () { return seen(byName("header")) && byName("homeContent").opacity === 1 }, patience,
                  "the home page has arrived")
        waitForShelves()
        tryVerify(function () { return cover(101) !== null && cover(101).loaded }, patience, "the first cover")
        snap("shelves")

        // A Persian title found by searching: its PDF, then its third page from the thumbnails.
        search("کویر", 105)
        snap("search")
        openBook(105)
        tryVerify(function () { return pdfPageShown(0) && loadersGone() }, patience, "the first page on screen")
        compare(findChild(reader(), "bookTitle").text, "سفر به کویر")
        tryCompare(findChild(reader(), "pageCountText"), "text", "/" + digits(3))
        snap("pdf")
        let thumbnail = null
        tryVerify(function () {
            thumbnail = findChild(findChild(reader(), "thumbnail2"), "thumbnailView")
            return seen(thumbnail)
        }, patience, "the thumbnail of page 3")
        mouseClick(thumbnail)
        tryCompare(findChild(reader(), "currentPageNumber"), "text", digits(3))
        tryVerify(function () { return pdfPageShown(2) }, patience, "page 3 on screen")
        snap("pdf-page-3")
        closeReader()
        // Opened again, the book is where it was left.
        openBook(105)
        tryVerify(function () { return pdfPageShown(2) && loadersGone() }, patience, "page 3 again")
        compare(findChild(reader(), "currentPageNumber").text, digits(3))
        snap("pdf-reopened")
        closeReader()

        // An EPUB: the first spread, the next, larger type.
        search(data.epubSearch, data.epubBook)
        openBook(data.epubBook, data.epubProduct)
        let first = null
        tryVerify(function () { first = spread(); return first !== null && first.left >= 0 && first.right >= 0 && loadersGone() }, patience,
                  "the first spread")
        const rtl = first.left > first.right
        // It opens on its first page.
        compare(Math.min(first.left, first.right), 0)
        snap("epub")
        mouseClick(findChild(epub(), rtl ? "leftArrow" : "rightArrow"))
        tryVerify(function () { return rtl ? spreadShown(3, 2) : spreadShown(2, 3) }, patience, "the next spread")
        snap("epub-next")
        const pages = epub().pageCount
        mouseClick(findChild(epub(), "fontSettingsButton"))
        const bar = findChild(epub(), "fontSettingBar")
        tryCompare(bar, "height", 52)
        // Two pages whatever the size, so that larger type takes more of them.
        tryVerify(function () { return settled(bar) }, patience, "the bar in place")
        mouseClick(findChild(bar, "pagesTwo"))
        verify(findChild(bar, "pagesTwo").checked, "two pages chosen")
        const picker = findChild(bar, "fontSizePicker")
        const size = picker.value
        relaidOut.clear()
        relaidOut.target = epub()
        mouseClick(picker.up.indicator)
        tryCompare(picker, "value", size + 2)
        relaidOut.wait(patience)
        tryVerify(function () {
            const s = spread()
            return epub().doc.fontSize === size + 2 && s !== null && (s.left >= 0 || s.right >= 0)
        }, patience, "the book laid out in the larger type")
        verify(epub().pageCount >= pages, "larger type, no fewer pages: " + pages + " -> " + epub().pageCount)
        snap("epub-font-size")
        closeReader()

        // The other language, live.
        clickShown("settingsButton")
        waitShown("languageRow")
        snap("language")
        clickShown(data.to)
        tryVerify(function () { return app.appController.isRtl === (data.lang !== "fa") }, patience, "the other language")
        tryVerify(function () { return shownItem("languageRow") === null }, patience, "the dialog closes")
        if (data.lang === "fa")
            compare(byName("searchBox").placeholderText, "Search in your library...")
        else
            verify(byName("searchBox").placeholderText.indexOf("کتابخان") >= 0, byName("searchBox").placeholderText)
        snap("other-language")

        // Log out: the sign-in form again.
        clickShown("menuButton")
        const logOut = waitShown("logOutButton")
        // Open once the button stops sliding in.
        let lastX = NaN
        tryVerify(function () {
            const x = logOut.mapToItem(app.contentItem, 0, 0).x
            const still = x === lastX
            lastX = x
            return still && settled(logOut)
        }, patience, "the drawer is open")
        snap("menu")
        clickShown("logOutButton")
        focused("mobileBox")
        compare(app.userController.isTokenExist, false)
        snap("signed-out")
    }
}
