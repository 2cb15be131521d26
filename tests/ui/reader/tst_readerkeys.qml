import QtQuick 2.15
import QtTest 1.15
import lumelo.controllers 1.0
import QLocale 2.15

// What both readers do with the keys people use, the go-to-page field, fitting a PDF page,
// the exact place of a PDF and links (Back, Forward, footnotes, web addresses); screenshots
// of fit width, a footnote and the go-to-page field in both languages.
ReaderTestCase {
    id: testCase

    name: "ReaderKeys"

    AppController {
        id: app
    }

    function cleanup() {
        closeReader()
        app.language = QLocaleLanguage.English
    }

    function openPdf(fixture, properties) {
        openReader(files.fileUrl(files.fixture(fixture)), properties)
        waitForPage(0)
        const pdf = pdfReader()
        tryVerify(function () { return pdf.activeFocus }, patience, "the reader has the keys")
        return pdf
    }

    function openEpub(fixture, properties) {
        openReader(files.fileUrl(files.fixture(fixture)), properties)
        const epub = waitSeen("epubReader")
        tryVerify(function () { return !epub.loadingShown && byName("pageLoader").currentItem !== null
                                       && !byName("pageLoader").loading }, patience, "book open")
        return epub
    }

    // The first page of the EPUB spread on screen.
    function spreadStart(epub) {
        const spread = byName("pageLoader").currentItem
        const pages = [spread.leftHalf, spread.rightHalf].filter(function (h) { return h.page && h.opacity > 0 })
        return Math.min.apply(null, pages.map(function (h) { return h.page.number }))
    }

    function waitEpubPage(epub, first) {
        tryVerify(function () { return !byName("pageLoader").loading && spreadStart(epub) === first }, patience,
                  "spread from page " + first + ", now " + spreadStart(epub))
    }

    function press(key, modifiers) {
        keyClick(key, modifiers === undefined ? Qt.NoModifier : modifiers)
    }

    function test_pdfKeys_data() {
        return [
            { tag: "en", rtl: false },
            { tag: "fa", rtl: true }
        ]
    }

    // PageDown, Space, PageUp, Shift+Space move a screen; End and Home go to the ends; the
    // zoom keys; Ctrl+W closes.
    function test_pdfKeys(data) {
        const pdf = openPdf("latin.pdf", { isUiRtl: data.rtl })
        const list = byName("pageList")
        const counter = byName("currentPageNumber")
        const table = [
            { key: Qt.Key_End, page: 5 },
            { key: Qt.Key_Home, page: 0 },
            { key: Qt.Key_PageDown, down: true },
            { key: Qt.Key_Space, down: true },
            { key: Qt.Key_PageUp, down: false },
            { key: Qt.Key_Space, modifiers: Qt.ShiftModifier, down: false }
        ]
        for (let i = 0; i < table.length; ++i) {
            const row = table[i]
            const before = list.contentY
            press(row.key, row.modifiers)
            if (row.page !== undefined)
                tryCompare(counter, "text", data.rtl ? String.fromCharCode(0x06F1 + row.page) : String(row.page + 1))
            else
                tryVerify(function () { return row.down ? list.contentY > before + 100 : list.contentY < before - 100 },
                          patience, "key " + row.key + " moved the pages")
        }
        const zoom = pdf.zoom
        press(Qt.Key_Plus, Qt.ControlModifier)
        tryVerify(function () { return pdf.zoom > zoom }, patience, "Ctrl+plus")
        press(Qt.Key_Equal, Qt.ControlModifier)
        press(Qt.Key_Minus, Qt.ControlModifier)
        compare(pdf.fit, "zoom")
        press(Qt.Key_0, Qt.ControlModifier)
        compare(pdf.fit, "width")
        press(Qt.Key_W, Qt.ControlModifier)
        exitSpy.wait(patience)
    }

    function test_epubKeys_data() {
        return [
            { tag: "ltr", fixture: "ten.epub", direction: Qt.LeftToRight },
            { tag: "rtl", fixture: "persian10.epub", direction: Qt.RightToLeft }
        ]
    }

    function test_epubKeys(data) {
        const epub = openEpub(data.fixture, { bookDirection: data.direction })
        waitEpubPage(epub, 0)
        const table = [
            { key: Qt.Key_PageDown, first: 1 },
            { key: Qt.Key_Space, first: 3 },
            { key: Qt.Key_PageUp, first: 1 },
            { key: Qt.Key_Space, modifiers: Qt.ShiftModifier, first: 0 },
            { key: Qt.Key_End, first: 9 },
            { key: Qt.Key_Home, first: 0 }
        ]
        for (let i = 0; i < table.length; ++i) {
            press(table[i].key, table[i].modifiers)
            waitEpubPage(epub, table[i].first)
        }
        const size = epub.doc.fontSize
        press(Qt.Key_Plus, Qt.ControlModifier)
        tryCompare(epub.doc, "fontSize", size + 2)
        press(Qt.Key_0, Qt.ControlModifier)
        tryCompare(epub.doc, "fontSize", 14)
        // A click on the page number opens the go-to-page field; Escape closes it, then the book.
        mouseClick(findChild(byName("pageLoader").currentItem, "pageNumberArea"))
        tryVerify(function () { return byName("goToField").activeFocus }, patience, "go-to field")
        TestHelper.typeText(byName("goToField"), "5")
        press(Qt.Key_Return)
        waitEpubPage(epub, 3)
        press(Qt.Key_G, Qt.ControlModifier)
        tryVerify(function () { return byName("goToField").activeFocus }, patience, "go-to field again")
        press(Qt.Key_Escape)
        tryVerify(function () { return !seen(byName("goToPage")) }, patience, "go-to field closed")
        press(Qt.Key_Escape)
        exitSpy.wait(patience)
    }

    function test_focusReturns_data() {
        return [
            { tag: "pdf", epub: false },
            { tag: "epub", epub: true }
        ]
    }

    // After the search, the go-to-page field and a popup close, the keys still turn pages.
    function test_focusReturns(data) {
        const r = data.epub ? openEpub("ten.epub") : openPdf("latin.pdf")
        const counter = function () {
            return data.epub ? spreadStart(r) : r.doc.currentPageNo
        }
        const last = data.epub ? 9 : 5
        press(Qt.Key_F, Qt.ControlModifier)
        tryVerify(function () { return byName("searchField").activeFocus }, patience, "search field")
        press(Qt.Key_Escape)
        tryVerify(function () { return !r.searchOpen && r.activeFocus }, patience, "search closed, keys back")
        press(Qt.Key_End)
        tryVerify(function () { return counter() === last }, patience, "End after the search")
        press(Qt.Key_G, Qt.ControlModifier)
        tryVerify(function () { return byName("goToField").activeFocus }, patience, "go-to field")
        press(Qt.Key_Escape)
        tryVerify(function () { return !seen(byName("goToPage")) && r.activeFocus }, patience, "go-to closed")
        press(Qt.Key_Home)
        tryVerify(function () { return counter() === 0 }, patience, "Home after the go-to field")
        r.popup.showNote("A note")
        press(Qt.Key_Escape)
        tryVerify(function () { return !r.popupOpen && r.activeFocus }, patience, "popup closed")
        press(Qt.Key_End)
        tryVerify(function () { return counter() === last }, patience, "End after the popup")
    }

    function test_goTo_data() {
        return [
            { tag: "latin", text: "4", page: 3 },
            { tag: "persian", text: "۵", page: 4 },
            { tag: "arabic-indic", text: "٦", page: 5 },
            { tag: "zero", text: "0", hint: true },
            { tag: "empty", text: "", hint: true },
            { tag: "past the end", text: "7", hint: true },
            { tag: "letters", text: "x2", hint: true }
        ]
    }

    function test_goTo(data) {
        const pdf = openPdf("latin.pdf")
        mouseClick(byName("pageCounterArea"))
        const field = byName("goToField")
        tryVerify(function () { return field.activeFocus }, patience, "the field takes the keys")
        if (data.text.length > 0)
            TestHelper.typeText(field, data.text)
        press(Qt.Key_Return)
        if (data.hint) {
            tryVerify(function () { return seen(byName("goToHint")) }, patience, "a hint")
            compare(byName("goToHint").text, "Type a page number from 1 to 6.")
            compare(pdf.doc.currentPageNo, 0)
            verify(field.activeFocus)
        } else {
            tryCompare(pdf.doc, "currentPageNo", data.page)
            verify(!seen(byName("goToPage")))
            tryVerify(function () { return pdf.activeFocus }, patience, "keys back with the reader")
        }
    }

    function test_fitWidth_data() {
        return [
            { tag: "1000 with thumbnails", width: 1000, height: 800, thumbnails: true },
            { tag: "1000 without", width: 1000, height: 800, thumbnails: false },
            { tag: "700 with thumbnails", width: 700, height: 600, thumbnails: true },
            { tag: "1400 with thumbnails", width: 1400, height: 900, thumbnails: true },
            { tag: "1400 without", width: 1400, height: 900, thumbnails: false }
        ]
    }

    // The first open fits the page's width: its right edge stays inside the view.
    function test_fitWidth(data) {
        testCase.width = data.width
        testCase.height = data.height
        const pdf = openPdf("latin.pdf")
        if (!data.thumbnails)
            mouseClick(byName("thumbnailsButton"))
        tryCompare(pdf, "thumbnailsShown", data.thumbnails)
        const list = byName("pageList")
        const view = pageView(0)
        tryVerify(function () {
            const right = view.mapToItem(list, view.width, 0).x
            return right <= list.width && right > list.width - 160 && view.mapToItem(list, 0, 0).x >= 0
        }, patience, "the page fits the view's width: " + view.mapToItem(list, view.width, 0).x + " of " + list.width
                     + " at " + pdf.zoom)
        verify(Math.abs(pdf.zoom * 10 - Math.round(pdf.zoom * 10)) < 1e-6, "a step of 0.1: " + pdf.zoom)
        mouseClick(byName("fitPageButton"))
        tryVerify(function () { return view.height <= list.height - 40 }, patience, "the whole page in view")
        testCase.width = 1000
        testCase.height = 700
    }

    // A PDF reopens at the exact place within its page; a place kept as a page index only
    // opens that page at its top.
    function test_exactPlace() {
        const ids = { userId: 71, bookId: 72, productId: 73 }
        let pdf = openPdf("large.pdf", ids)
        const list = byName("pageList")
        pdf.goToPage(4)
        waitForPage(4)
        tryVerify(function () { return byName("page4") !== null }, patience)
        waitForPage(5)
        const wrapper = byName("page4")
        list.contentY = wrapper.y + wrapper.height * 0.6 - list.height / 2
        tryVerify(function () { return Math.abs(pdf.pageShare - 0.6) < 0.02 && pdf.doc.currentPageNo === 4 },
                  patience, "halfway down page 5")
        const keptPage = pdf.doc.currentPageNo
        const keptShare = pdf.pageShare
        tryVerify(function () { return Math.abs(reader.readingPosition.offset - keptShare) < 0.01 }, patience, "offset kept")
        reader.exit()
        closeReader()
        pdf = openPdf("large.pdf", ids)
        tryCompare(pdf.doc, "currentPageNo", keptPage)
        tryVerify(function () { return Math.abs(pdf.pageShare - keptShare) < 0.03 }, patience,
                  "the same place within the page, now " + pdf.pageShare + ", was " + keptShare)
        // The thumbnails follow: the kept page's is in the column and marked.
        tryVerify(function () {
            const entry = byName("thumbnail" + keptPage)
            return entry !== null && entry.isCurrent && seen(findChild(entry, "thumbnailView"))
                   && entry.y + entry.height > byName("thumbnailList").contentY
                   && entry.y < byName("thumbnailList").contentY + byName("thumbnailList").height
        }, patience, "the thumbnail of the kept page marked and in view")
        closeReader()

        oldPlace.restore()
        oldPlace.page = 3
        oldPlace.save()
        pdf = openPdf("large.pdf", { userId: 81, bookId: 82, productId: 83 })
        tryCompare(pdf.doc, "currentPageNo", 3)
        const top = byName("page3")
        tryVerify(function () { return top.y >= byName("pageList").contentY - 1
                                       && top.y < byName("pageList").contentY + 80 }, patience,
                  "its top in view: " + top.y + " at " + byName("pageList").contentY)
    }

    // A place as it was kept before the offset and the fit were.
    ReadingPosition {
        id: oldPlace

        readonly property real user: 81
        readonly property real book: 82
        readonly property real product: 83

        userId: user
        bookId: book
        productId: product
    }

    // A PDF's internal link goes to the middle of page 3; Back and Forward; a web address is
    // shown for confirmation first.
    function test_pdfLinks() {
        const pdf = openPdf("links.pdf")
        const view = waitForPage(0)
        const z = view.width / 612
        verify(view.linkAt(150 * z, 182 * z).uri !== undefined, "a link under the first line")
        // The pointer shows a link.
        const links = findChild(byName("page0"), "pageLinks")
        mouseMove(view, 150 * z, 100 * z)
        tryCompare(links, "cursorShape", Qt.ArrowCursor)
        mouseMove(view, 150 * z, 182 * z)
        tryCompare(links, "cursorShape", Qt.PointingHandCursor)
        mouseClick(view, 150 * z, 182 * z)
        tryCompare(pdf.doc, "currentPageNo", 2)
        verify(pdf.canGoBack)
        const target = waitForPage(2)
        const list = byName("pageList")
        tryVerify(function () {
            const y = target.mapToItem(list, 0, 396 * z).y
            return y >= 0 && y < list.height / 3
        }, patience, "the link's target near the top")
        press(Qt.Key_Left, Qt.AltModifier)
        tryCompare(pdf.doc, "currentPageNo", 0)
        verify(pdf.canGoForward)
        press(Qt.Key_Right, Qt.AltModifier)
        tryCompare(pdf.doc, "currentPageNo", 2)
        mouseClick(byName("backButton"))
        tryCompare(pdf.doc, "currentPageNo", 0)

        mouseClick(waitForPage(0), 150 * z, 222 * z)
        const popup = waitSeen("linkPopup")
        compare(findChild(popup, "popupBody").text, "https://example.org/lumelo?from=book")
        mouseClick(findChild(popup, "popupCloseButton"))
        tryVerify(function () { return !seen(popup) && pdf.activeFocus }, patience, "cancelled")
    }

    // Where the link whose address matches pattern lies on an EPUB half page.
    function findLink(view, pattern) {
        for (let y = 2; y < view.height; y += 4) {
            for (let x = 2; x < view.width; x += 6) {
                const link = view.linkAt(x, y)
                if (link.uri !== undefined && pattern.test(link.uri))
                    return Qt.point(x + 2, y + 1)
            }
        }
        return null
    }

    // The right half page's view as it is now: the page loader may make its pages anew
    // (a relayout) between two steps of a test.
    function rightView() {
        const item = byName("pageLoader").currentItem
        return item && item.rightHalf ? item.rightHalf.view : null
    }

    // Where on the right half page, once it is drawn, the link matching pattern lies.
    function waitLink(pattern, what) {
        let at = null
        tryVerify(function () {
            const view = rightView()
            if (!view || view.loadState !== 3)
                return false
            at = findLink(view, pattern)
            return at !== null
        }, patience, what)
        return at
    }

    function test_epubLinks() {
        const epub = openEpub("notes.epub")
        waitEpubPage(epub, 0)
        const note = waitLink(/#fn1$/, "the footnote's link")
        mouseClick(rightView(), note.x, note.y)
        const popup = waitSeen("notePopup")
        compare(findChild(popup, "popupBody").text, "The first note of the book.")
        compare(epub.doc.currentPageNo, 0)
        press(Qt.Key_Escape)
        tryVerify(function () { return !seen(popup) && epub.activeFocus }, patience, "note closed")

        const chapter = waitLink(/ch3/, "the chapter link")
        mouseClick(rightView(), chapter.x, chapter.y)
        waitEpubPage(epub, 1)
        compare(epub.doc.currentPageNo, 2)
        press(Qt.Key_Left, Qt.AltModifier)
        waitEpubPage(epub, 0)
        press(Qt.Key_Right, Qt.AltModifier)
        waitEpubPage(epub, 1)
    }

    function test_windowButtons_data() {
        return [
            { tag: "en", rtl: false },
            { tag: "fa", rtl: true }
        ]
    }

    // No control of a reader lies under the window's own buttons, in the top corner of the
    // interface's direction; a right-to-left book shows its contents.
    function test_windowButtons(data) {
        const corner = Qt.rect(data.rtl ? 0 : testCase.width - 138, 0, 138, 32)
        const clear = function (item, what) {
            const r = item.mapToItem(reader, 0, 0, item.width, item.height)
            verify(r.x >= corner.x + corner.width || r.x + r.width <= corner.x || r.y >= corner.height,
                   what + " clear of the window's buttons: " + JSON.stringify(r))
        }
        openPdf("outline.pdf", { isUiRtl: data.rtl })
        clear(byName("pageCounter"), "page counter")
        clear(byName("pageList"), "page list")
        closeReader()
        // A book with only a navigation document for its contents.
        const epub = openEpub("rtl.epub", { isUiRtl: data.rtl, bookDirection: Qt.RightToLeft })
        mouseClick(byName("leftArrow"))
        tryVerify(function () { return !byName("pageLoader").loading && spreadStart(epub) > 0 }, patience)
        const spread = byName("pageLoader").currentItem
        for (const name of ["pageNumberText", "bookTitleText", "tocButton", "sectionTitleText"])
            clear(findChild(spread, name), name)
        mouseClick(findChild(spread, "tocButton"))
        const toc = byName("tocView")
        tryVerify(function () { return seen(toc) && toc.opacity === 1 }, patience, "contents shown")
        clear(byName("tocBackButton"), "contents' back button")
        tryVerify(function () { return seen(byName("tocEntry:فصل 3")) }, patience, "the contents of a right-to-left book")
    }

    function test_screenshots_data() {
        return [
            { tag: "en", language: QLocaleLanguage.English, rtl: false },
            { tag: "fa", language: QLocaleLanguage.Persian, rtl: true }
        ]
    }

    function test_screenshots(data) {
        app.language = data.language
        const pdf = openPdf("outline.pdf", { isUiRtl: data.rtl, title: data.rtl ? "کتابی با فصل‌ها" : "A Book With Chapters" })
        waitForPage(0)
        tryVerify(function () { return settled(byName("pdfToolBar")) }, patience, "the tool bar in place")
        saveShot(reader, "reader-fit-" + data.tag)
        press(Qt.Key_G, Qt.ControlModifier)
        const field = byName("goToField")
        tryVerify(function () { return field.activeFocus }, patience)
        TestHelper.typeText(field, data.rtl ? "۰" : "0")
        press(Qt.Key_Return)
        tryVerify(function () { return settled(byName("goToHint")) }, patience)
        saveShot(reader, "reader-goto-" + data.tag)
        closeReader()

        const epub = openEpub("notes.epub", { isUiRtl: data.rtl })
        const half = byName("pageLoader").currentItem.rightHalf
        tryCompare(half.view, "loadState", 3)
        const note = findLink(half.view, /#fn1$/)
        mouseClick(half.view, note.x, note.y)
        tryVerify(function () { return settled(byName("notePopup")) }, patience)
        saveShot(reader, "reader-footnote-" + data.tag)
    }
}
