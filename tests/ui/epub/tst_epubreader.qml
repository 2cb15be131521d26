import QtQuick 2.15
import QtTest 1.15
import lumelo.controllers 1.0
import QLocale 2.15
import Readers.Epub 1.0
import "../reader"

// The EPUB reader as a person uses it, opened through the real reader host on fixture books:
// spreads of left-to-right and right-to-left books, their ends, the arrows and keys, the table
// of contents, the font size, resizes, a book of one page, a book in a container; screenshots
// in both languages.
ReaderTestCase {
    id: testCase

    name: "EpubReader"

    AppController {
        id: app
    }

    SignalSpy {
        id: relayoutSpy

        signalName: "relaidOut"
    }

    function cleanup() {
        closeReader()
        // The size stays for the run: the next book opens at the usual one, on two pages.
        PrototypeController.bodyTextSize = PrototypeController.defaultBodyTextSize
        app.language = QLocaleLanguage.English
    }

    function epubReader() {
        return byName("epubReader")
    }

    function pageLoader() {
        return byName("pageLoader")
    }

    // The page indices a person sees on the left and right (-1: that side is empty).
    function shown() {
        const spread = pageLoader().currentItem
        if (!spread)
            return null
        const side = function (half) { return half.page && half.opacity > 0 ? half.page.number : -1 }
        return { left: side(spread.leftHalf), right: side(spread.rightHalf) }
    }

    function waitSpread(left, right) {
        tryVerify(function () {
            const s = shown()
            const loader = pageLoader()
            return s !== null && s.left === left && s.right === right && !loader.loading
                   && (left < 0 || shownHalf("leftHalf").view.loadState === 3)
                   && (right < 0 || shownHalf("rightHalf").view.loadState === 3)
        }, patience, "spread " + left + " | " + right + " drawn, now " + JSON.stringify(shown()))
    }

    function sectionTitle() {
        return findChild(pageLoader().currentItem, "sectionTitleText").text
    }

    function shownHalf(name) {
        return pageLoader().currentItem[name]
    }

    function openEpub(fixture, properties) {
        return openEpubUrl(files.fileUrl(files.fixture(fixture)), properties)
    }

    function openEpubUrl(url, properties) {
        openReader(url, properties)
        const epub = waitSeen("epubReader")
        tryVerify(function () { return !epub.loadingShown && !seen(byName("loadingPanel")) }, patience, "book open")
        relayoutSpy.clear()
        relayoutSpy.target = epub
        return epub
    }

    // Presses an arrow as a person does and waits for the spread it turns to.
    function press(arrow, left, right) {
        mouseClick(byName(arrow))
        waitSpread(left, right)
    }

    function chooseChapter(title) {
        mouseClick(findChild(pageLoader().currentItem, "tocButton"))
        const toc = byName("tocView")
        tryVerify(function () { return seen(toc) && toc.opacity === 1 }, patience, "contents shown")
        let entry = null
        tryVerify(function () {
            entry = byName("tocEntry:" + title)
            return entry !== null && seen(entry)
        }, patience, "entry " + title)
        mouseClick(entry, 10, entry.height / 2)
        // The panel closes on a choice; the reader takes clicks again once it is gone.
        tryVerify(function () { return !seen(toc) && !seen(byName("readerDimming")) }, patience, "contents closed")
    }

    function test_spreadArithmetic_data() {
        return [
            { tag: "ltr odd", n: 3, direction: Qt.LeftToRight, left: 3, right: 4 },
            { tag: "ltr even", n: 4, direction: Qt.LeftToRight, left: 3, right: 4 },
            { tag: "rtl odd", n: 3, direction: Qt.RightToLeft, left: 4, right: 3 },
            { tag: "rtl even", n: 4, direction: Qt.RightToLeft, left: 4, right: 3 },
        ]
    }

    // The engine numbers pages from the cover (0); spreads are (1, 2), (3, 4), ...
    function test_spreadArithmetic(data) {
        const epub = openEpub("ten.epub", { bookDirection: data.direction })
        compare(epub.pageCount, 10)
        epub.doc.currentPageNo = data.n
        epub.loadPages(-1)
        waitSpread(data.left, data.right)
    }

    // Presses an arrow that has nowhere to go: after its flash nothing loads, the spread stays.
    function pressIdle(arrow) {
        lazySpy.target = byName(arrow)
        lazySpy.clear()
        mouseClick(byName(arrow))
        lazySpy.wait(patience)
        verify(!pageLoader().loading, arrow + " turned no page")
    }

    SignalSpy {
        id: lazySpy

        signalName: "lazyClicked"
    }

    // Ten one-page chapters (pages 0 to 9): the first page stands alone, as a cover; next at 7
    // goes to 9, next at 9 does nothing; back always reaches the first page.
    function test_endsOfTheBook() {
        const epub = openEpub("ten.epub", { bookDirection: Qt.LeftToRight })
        waitSpread(-1, 0)
        // In an English interface the count follows the number: "Page 1 /10".
        const count = byName("pageCountText")
        compare(count.text, "/" + epub.pageCount)
        verify(count.mapToItem(null, 0, 0).x > byName("pageNumberText").mapToItem(null, 0, 0).x, "the count after the number")
        press("rightArrow", 1, 2)
        // Each page is a chapter: the title is that of the page reading goes on to.
        compare(sectionTitle(), "Chapter 3")
        press("rightArrow", 3, 4)
        press("rightArrow", 5, 6)
        press("rightArrow", 7, 8)
        press("rightArrow", 9, -1)
        pressIdle("rightArrow")
        waitSpread(9, -1)

        // Chapter 3 starts on page 2: the spread (1, 2); back from there goes to the first page.
        chooseChapter("Chapter 3")
        waitSpread(1, 2)
        press("leftArrow", -1, 0)
        pressIdle("leftArrow")
        waitSpread(-1, 0)
    }

    function test_rightToLeftBook() {
        const epub = openEpub("persian10.epub", { bookDirection: Qt.RightToLeft, title: "دفتر ده برگی" })
        compare(epub.pageCount, 10)
        // The first page alone, on the left page of a right-to-left book, numbered from 1 in the
        // interface's words and digits; the book goes on to the left.
        waitSpread(0, -1)
        compare(findChild(pageLoader().currentItem, "pageNumberText").text, "Page 1")
        press("leftArrow", 2, 1)
        compare(findChild(pageLoader().currentItem, "pageNumberText").text, "Page 2")
        press("leftArrow", 4, 3)
        // Chapter 5 is page 4: the same spread, left 4 and right 3; back goes to page 1.
        chooseChapter("فصل ۵")
        waitSpread(4, 3)
        // The left page is read after the right one: its chapter is the title.
        compare(sectionTitle(), "فصل ۵")
        press("rightArrow", 2, 1)
    }

    function test_keys_data() {
        return [
            { tag: "ltr", fixture: "ten.epub", direction: Qt.LeftToRight, first: [-1, 0], second: [1, 2],
              forward: Qt.Key_Right, backward: Qt.Key_Left },
            { tag: "rtl", fixture: "persian10.epub", direction: Qt.RightToLeft, first: [0, -1], second: [2, 1],
              forward: Qt.Key_Left, backward: Qt.Key_Right },
        ]
    }

    // Left and Right press the arrows: forward is the way the book's lines run.
    function test_keys(data) {
        openEpub(data.fixture, { bookDirection: data.direction })
        waitSpread(data.first[0], data.first[1])
        keyClick(data.forward)
        waitSpread(data.second[0], data.second[1])
        keyClick(data.backward)
        waitSpread(data.first[0], data.first[1])
    }

    // A chapter before the current page turns the page backward, one after it forward.
    function test_contentsTurnDirection() {
        openEpub("ten.epub", { bookDirection: Qt.LeftToRight })
        waitSpread(-1, 0)
        chooseChapter("Chapter 8")
        waitSpread(7, 8)
        compare(pageLoader().direction, 1, "forward in a left-to-right book: to the right")
        chooseChapter("Chapter 2")
        waitSpread(1, 2)
        compare(pageLoader().direction, 0, "backward: to the left")
    }

    function test_onePageBook() {
        const epub = openEpub("one.epub")
        tryCompare(epub, "pageCount", 1)
        waitSpread(-1, 0)
        pressIdle("rightArrow")
        waitSpread(-1, 0)
    }

    // Five resizes in a row cause one layout; the book shows the same page afterwards.
    function test_resizeBurst() {
        const epub = openEpub("ten.epub", { bookDirection: Qt.LeftToRight })
        waitSpread(-1, 0)
        press("rightArrow", 1, 2)
        // Each page is a chapter: the title is that of the page reading goes on to.
        compare(sectionTitle(), "Chapter 3")
        press("rightArrow", 3, 4)
        for (let i = 1; i <= 5; ++i)
            reader.width = testCase.width - 10 * i
        relayoutSpy.wait(patience)
        waitSpread(3, 4)
        compare(relayoutSpy.count, 1)
        compare(epub.doc.width, (testCase.width - 50) / 2 - 156)
        // A later resize is a layout of its own.
        reader.width = testCase.width
        relayoutSpy.wait(patience)
        compare(relayoutSpy.count, 2)
        waitSpread(3, 4)
    }

    // The first word of a page on screen (every word of long.epub is its own marker).
    function firstWordOn(doc, halfName) {
        const view = shownHalf(halfName).view
        for (let i = 0; i < 3000; ++i) {
            const word = "w" + String(i).padStart(6, "0")
            doc.searchText = word
            if (view.searchGeometry && view.searchGeometry.count > 0)
                return word
        }
        return ""
    }

    function spreadShows(doc, marker) {
        doc.searchText = marker
        const count = function (name) {
            const half = shownHalf(name)
            return half.page && half.view.searchGeometry ? half.view.searchGeometry.count : 0
        }
        return count("leftHalf") + count("rightHalf") > 0
    }

    function test_fontSize_data() {
        return [
            // Every word of long.epub is its own marker: the first one on the left page.
            { tag: "ltr", fixture: "long.epub", size: 14, step: 2, direction: Qt.LeftToRight, next: "rightArrow",
              spreads: [[0, 1], [2, 3], [4, 5], [6, 7]], marker: "" },
            // Smaller type at the start: the first spread stays, whole.
            { tag: "ltr, smaller at the start", fixture: "long.epub", size: 16, step: -2, direction: Qt.LeftToRight,
              next: "rightArrow", spreads: [[0, 1]], marker: "", after: [0, 1] },
            // At 20 px each chapter of rtl.epub ends on a page on which no paragraph begins, such
            // as page 5; page 6, on the right, begins with the third chapter's title.
            { tag: "rtl", fixture: "rtl.epub", size: 20, step: 2, direction: Qt.RightToLeft, next: "leftArrow",
              spreads: [[1, 0], [3, 2], [5, 4], [7, 6]], marker: "فصل 3" }
        ]
    }

    // Picks a font size as a person does, one step at a time, each laid out before the next.
    function chooseFontSize(epub, size) {
        const picker = byName("fontSizePicker")
        while (picker.value !== size) {
            const from = picker.value
            relayoutSpy.clear()
            mouseClick(size > from ? picker.up.indicator : picker.down.indicator)
            tryVerify(function () { return picker.value !== from }, patience, "a step from " + from)
            relayoutSpy.wait(patience)
            tryVerify(function () { return !epub.relayouting && !pageLoader().loading }, patience, "laid out at " + picker.value)
        }
    }

    // A new font size lays the book out once and keeps what was being read on screen, in
    // either reading direction, and never shows half a spread.
    function test_fontSize(data) {
        const epub = openEpub(data.fixture, { bookDirection: data.direction })
        mouseClick(byName("fontSettingsButton"))
        const bar = byName("fontSettingBar")
        tryCompare(bar, "height", 52)
        // Spreads at every size, however narrow the pages get.
        tryVerify(function () { return settled(bar) && seen(byName("pagesTwo")) }, patience, "the bar in place")
        mouseClick(byName("pagesTwo"))
        verify(byName("pagesTwo").checked, "two pages chosen")
        chooseFontSize(epub, data.size)
        const spreads = data.spreads
        waitSpread(spreads[0][0], spreads[0][1])
        for (let i = 1; i < spreads.length; ++i)
            press(data.next, spreads[i][0], spreads[i][1])
        const marker = data.marker !== "" ? data.marker : firstWordOn(epub.doc, "leftHalf")
        verify(marker !== "" && spreadShows(epub.doc, marker), "the first words of a page on screen: " + marker)
        epub.doc.searchText = ""
        const before = epub.pageCount

        const picker = byName("fontSizePicker")
        compare(picker.displayText, data.size + "px")
        relayoutSpy.clear()
        mouseClick(data.step > 0 ? picker.up.indicator : picker.down.indicator)
        tryCompare(picker, "displayText", (data.size + data.step) + "px")
        relayoutSpy.wait(patience)
        tryVerify(function () { return !epub.relayouting && shown() !== null && !pageLoader().loading }, patience,
                  "the new spread drawn")
        compare(relayoutSpy.count, 1)
        verify(data.step > 0 ? epub.pageCount >= before : epub.pageCount <= before,
               "pages: " + before + " -> " + epub.pageCount + " at " + epub.doc.fontSize)
        if (data.after !== undefined) {
            waitSpread(data.after[0], data.after[1])
        } else {
            const s = shown()
            waitSpread(s.left, s.right)
            verify(spreadShows(epub.doc, marker), marker + " on the new spread " + JSON.stringify(s))
            epub.doc.searchText = ""
        }

        // A tap on the pages closes the settings.
        mouseClick(epub, epub.width / 4, epub.height / 2)
        tryCompare(bar, "height", 0)
        mouseClick(byName("fontSettingsButton"))
        tryCompare(bar, "height", 52)
        mouseClick(byName("settingBarClose"))
        tryCompare(bar, "height", 0)
        verify(!epub.fontSettingsShown)
    }

    function test_container() {
        const zel = files.pack(files.fixture("ten.epub"), "ten.zel")
        verify(zel !== "")
        openEpubUrl(files.fileUrl(zel), { bookDirection: Qt.LeftToRight })
        waitSpread(-1, 0)
        press("rightArrow", 1, 2)
    }

    function test_exit() {
        openEpub("ten.epub")
        waitSpread(-1, 0)
        mouseClick(byName("readerExitButton"))
        exitSpy.wait(patience)
    }

    function test_screenshots_data() {
        return [
            { tag: "en", language: QLocaleLanguage.English, rtl: false },
            { tag: "fa", language: QLocaleLanguage.Persian, rtl: true }
        ]
    }

    function test_screenshots(data) {
        app.language = data.language
        openEpub("book3.epub", { isUiRtl: data.rtl, bookDirection: Qt.LeftToRight })
        waitSpread(0, 1)
        press("rightArrow", 2, 3)
        saveShot(reader, "epub-latin-" + data.tag)
        mouseClick(byName("fontSettingsButton"))
        tryCompare(byName("fontSettingBar"), "height", 52)
        tryCompare(byName("bottomMenu").anchors, "bottomMargin", 0)
        saveShot(reader, "epub-fonts-" + data.tag)
        closeReader()

        openEpub("persian10.epub", { isUiRtl: data.rtl, bookDirection: Qt.RightToLeft, title: "دفتر ده برگی" })
        waitSpread(0, -1)
        saveShot(reader, "epub-persian-" + data.tag)
        closeReader()

        openEpub("rtl.epub", { isUiRtl: data.rtl, bookDirection: Qt.RightToLeft })
        waitSpread(1, 0)
        press("leftArrow", 3, 2)
        saveShot(reader, "epub-rtl-" + data.tag)
    }
}
