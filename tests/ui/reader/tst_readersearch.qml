import QtQuick 2.15
import QtTest 1.15
import lumelo.controllers 1.0
import QLocale 2.15

// Search in both readers as a person uses it, on books the devstore serves: Ctrl+F, Persian
// typed as a reader types it, the hit count, Enter and Shift+Enter across pages, Escape;
// screenshots of a Persian search in both languages.
ReaderTestCase {
    id: testCase

    name: "ReaderSearch"

    property string storeFiles: ""

    AppController {
        id: app
    }

    function initTestCase() {
        verify(TestHelper.startStore({ demo: true }) !== "", "the store starts")
        storeFiles = TestHelper.storeFilesUrl()
        verify(storeFiles !== "")
    }

    function cleanupTestCase() {
        TestHelper.stopStore()
    }

    function cleanup() {
        closeReader()
        app.language = QLocaleLanguage.English
    }

    function openPdf(properties) {
        openReader(storeFiles + "books/persian.pdf", properties)
        waitForPage(0)
        return pdfReader()
    }

    function openEpub(properties) {
        const initial = { bookDirection: Qt.RightToLeft }
        for (const key in properties)
            initial[key] = properties[key]
        openReader(storeFiles + "books/rtl.epub", initial)
        let epub = null
        tryVerify(function () {
            epub = byName("epubReader")
            const spread = epub ? byName("pageLoader").currentItem : null
            return spread !== null && !byName("pageLoader").loading && spread.rightHalf.view.loadState === 3
        }, patience, "the first spread")
        return epub
    }

    // Ctrl+F, then the text typed into the field that it focused.
    function searchFor(text) {
        keyClick(Qt.Key_F, Qt.ControlModifier)
        const field = waitSeen("searchField")
        tryVerify(function () { return field.activeFocus }, patience, "the search field has the keys")
        TestHelper.typeText(field, text)
        return field
    }

    function countShown() {
        const count = byName("searchCount")
        return seen(count) ? count.text : ""
    }

    function waitCount(text) {
        tryVerify(function () { return countShown() === text }, patience, "count " + text + ", shows " + countShown())
    }

    // Bands painted on page index of the PDF list: all hits and the current one.
    function pdfBands(index) {
        const view = pageView(index)
        return {
            all: view ? findChild(view, "searchHighlight").highlightGeometry.count : 0,
            current: view ? findChild(view, "currentHitHighlight").highlightGeometry.count : 0
        }
    }

    // Whether the current hit on page index lies inside the page list's viewport.
    function hitInView(index) {
        const list = byName("pageList")
        const wrapper = byName("page" + index)
        if (!wrapper || wrapper.currentHitBounds.width <= 0)
            return false
        const hit = wrapper.currentHitBounds
        const top = wrapper.y + wrapper.viewY + hit.y
        const left = wrapper.x + wrapper.viewX + hit.x
        return top >= list.contentY && top + hit.height <= list.contentY + list.height
               && left >= list.contentX && left + hit.width <= list.contentX + list.width
    }

    // persian.pdf keeps "متن" in presentation forms, 4 times on each of its 2 pages; its
    // کتاب (18 times) and تغییر (5 times) are drawn with the font's longer teh and yeh.
    function test_pdfFolding_data() {
        return [
            { tag: "typed letters", text: "متن", count: "1 of 8" },
            { tag: "long medial teh", text: "کتاب", count: "1 of 18" },
            { tag: "long medial yehs", text: "تغییر", count: "1 of 5" },
            { tag: "presentation forms", text: "ﻣﺘﻦ", count: "1 of 8" },
            { tag: "zero-width non-joiner", text: "مت\u200cن", count: "1 of 8" },
            { tag: "harakat and tatweel", text: "مَـتن", count: "1 of 8" },
            { tag: "no such word", text: "کتابخانه", count: "0 of 0" }
        ]
    }

    function test_pdfFolding(data) {
        openPdf()
        searchFor(data.text)
        waitCount(data.count)
    }

    function test_pdfNavigation() {
        const pdf = openPdf()
        // Larger than the list: hits lie outside it until it scrolls to them.
        pdf.zoom = 3
        verify(!seen(byName("searchField")))
        searchFor("متن")
        waitCount("1 of 8")
        tryVerify(function () { const b = pdfBands(0); return b.all > 0 && b.current > 0 }, patience,
                  "hits highlighted on page 1, the first one stronger")
        compare(byName("currentPageNumber").text, "1")
        for (let i = 2; i <= 5; ++i) {
            keyClick(Qt.Key_Return)
            waitCount(i + " of 8")
        }
        // The fifth hit is the first of page 2.
        tryCompare(byName("currentPageNumber"), "text", "2")
        tryVerify(function () { const b = pdfBands(1); return b.all > 0 && b.current > 0 }, patience, "page 2 highlighted")
        tryVerify(function () { return hitInView(1) }, patience, "the hit scrolled into view")
        verify(pdfBands(0).current === 0, "no current hit left on page 1")
        keyClick(Qt.Key_Return, Qt.ShiftModifier)
        waitCount("4 of 8")
        tryCompare(byName("currentPageNumber"), "text", "1")
        // Back past the first hit: the last one of the book.
        for (let j = 0; j < 4; ++j)
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
        waitCount("8 of 8")
        tryCompare(byName("currentPageNumber"), "text", "2")
        tryVerify(function () { return hitInView(1) }, patience, "the last hit in view")
        keyClick(Qt.Key_Enter)
        waitCount("1 of 8")
        // The buttons do as the keys.
        mouseClick(byName("searchNextButton"))
        waitCount("2 of 8")
        // Escape closes the search and its highlights; the reader stays open.
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !seen(byName("searchField")) }, patience, "the search closed")
        tryVerify(function () { return pdfBands(0).all === 0 && pdfBands(0).current === 0 }, patience, "highlights gone")
        compare(exitSpy.count, 0)
        verify(pdf.activeFocus, "the keys are the reader's again")
        // Opened again by its button, empty.
        mouseClick(byName("searchButton"))
        tryVerify(function () { return byName("searchField").activeFocus }, patience)
        compare(byName("searchField").text, "")
        compare(countShown(), "")
    }

    function test_persianDigits() {
        app.language = QLocaleLanguage.Persian
        openPdf({ isUiRtl: true })
        searchFor("متن")
        tryVerify(function () { return countShown().indexOf("۱") >= 0 && countShown().indexOf("۸") >= 0 && !/[0-9]/.test(countShown()) },
                  patience, "Persian digits, shows " + countShown())
    }

    // rtl.epub writes کتاب 27 times with Persian kaf over several spreads; Arabic kaf finds it too.
    function test_epub_data() {
        return [
            { tag: "Persian kaf", text: "کتاب" },
            { tag: "Arabic kaf", text: "كتاب" }
        ]
    }

    function test_epub(data) {
        const epub = openEpub()
        searchFor(data.text)
        // The first hit from the spread on screen on; where it falls depends on the layout.
        tryVerify(function () { return /^[0-9]+ of 27$/.test(countShown()) }, patience, "27 hits, shows " + countShown())
        let n = parseInt(countShown())
        const loader = byName("pageLoader")
        const onSpread = function () {
            const spread = loader.currentItem
            const sides = [spread.leftHalf, spread.rightHalf]
            let current = 0
            for (let i = 0; i < sides.length; ++i)
                current += findChild(sides[i], "currentHitHighlight").highlightGeometry.count
            return current
        }
        const currentShown = function () { return !loader.loading && onSpread() > 0 }
        tryVerify(currentShown, patience, "the current hit on the spread")
        // Arrows move the field's cursor, past its ends too, and turn no page.
        const before = loader.currentItem.rightPageNumber
        for (let k = 0; k < 6; ++k)
            keyClick(Qt.Key_Left)
        // Keys act at once: a turn would be under way now.
        verify(!loader.loading && loader.currentItem.rightPageNumber === before, "no page turned")
        // Once round the book: every hit is on the spread shown when it is the current one.
        const spreads = {}
        for (let presses = 0; presses < 27; ++presses) {
            keyClick(Qt.Key_Return)
            n = n % 27 + 1
            waitCount(n + " of 27")
            tryVerify(currentShown, patience, "hit " + n + " on the spread")
            spreads[loader.currentItem.rightPageNumber] = true
        }
        verify(Object.keys(spreads).length > 1, "the hits lie on more than one spread")
        keyClick(Qt.Key_Return, Qt.ShiftModifier)
        n = n === 1 ? 27 : n - 1
        waitCount(n + " of 27")
        tryVerify(currentShown, patience, "hit " + n + " on the spread")
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !seen(byName("searchField")) }, patience, "the search closed")
        tryVerify(function () { return onSpread() === 0 }, patience, "highlight gone")
        compare(exitSpy.count, 0)
        verify(epub.activeFocus)
    }

    function test_screenshots_data() {
        return [
            { tag: "en", language: QLocaleLanguage.English, rtl: false },
            { tag: "fa", language: QLocaleLanguage.Persian, rtl: true }
        ]
    }

    function test_screenshots(data) {
        app.language = data.language
        const pdf = openPdf({ isUiRtl: data.rtl, title: "نمونهٔ فارسی" })
        pdf.zoom = 1.2
        searchFor("متن")
        keyClick(Qt.Key_Return)
        tryVerify(function () { const b = pdfBands(0); return b.all > 0 && b.current > 0 }, patience)
        waitForPage(0)
        saveShot(reader, "reader-pdf-search-" + data.tag)
        closeReader()
        openEpub({ isUiRtl: data.rtl, title: "قصه‌های کوتاه" })
        searchFor("کتاب")
        keyClick(Qt.Key_Return)
        tryVerify(function () { return countShown().length > 0 && !byName("pageLoader").loading }, patience)
        waitForRendering(reader)
        saveShot(reader, "reader-epub-search-" + data.tag)
    }
}
