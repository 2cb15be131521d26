import QtQuick 2.15
import QtTest 1.15
import lumelo.controllers 1.0
import QLocale 2.15
import "../reader"

// The EPUB reader's typography and pages as a person sets them in the font settings: line
// spacing and margins change the page count the way they should, the place stays across a
// change and across one page and two, each user keeps their own; screenshots.
ReaderTestCase {
    id: testCase

    name: "EpubTypography"

    AppController {
        id: app
    }

    function cleanup() {
        closeReader()
        app.language = QLocaleLanguage.English
    }

    function pageLoader() {
        return byName("pageLoader")
    }

    function openEpub(fixture, userId, properties) {
        const initial = { userId: userId, bookDirection: Qt.LeftToRight }
        for (const key in properties)
            initial[key] = properties[key]
        openReader(files.fileUrl(files.fixture(fixture)), initial)
        const epub = waitSeen("epubReader")
        settle(epub)
        return epub
    }

    // The book open, laid out and its spread drawn.
    function settle(epub) {
        tryVerify(function () {
            const spread = pageLoader().currentItem
            return !epub.loadingShown && epub.doc.isLoaded && epub.pageCount > 0 && !epub.relayouting
                   && !pageLoader().loading && spread !== null && spread.ready
        }, patience, "the book laid out and drawn")
    }

    function openSettings() {
        mouseClick(byName("fontSettingsButton"))
        tryCompare(byName("fontSettingBar"), "height", 52)
    }

    // A choice of the settings bar, as a person clicks it; the book laid out again after it.
    function choose(epub, name) {
        const button = waitSeen(name)
        mouseClick(button)
        verify(button.checked, name + " chosen")
        settle(epub)
    }

    // The indices a person sees on the left and right (-1: none).
    function shown() {
        const spread = pageLoader().currentItem
        const side = function (half) { return half.page && half.opacity > 0 && half.visible ? half.page.number : -1 }
        return { left: side(spread.leftHalf), right: side(spread.rightHalf) }
    }

    // The first word on a half shown (every word of long.epub is its own marker).
    function firstWordOn(doc, halfName) {
        const view = pageLoader().currentItem[halfName].view
        for (let i = 0; i < 3000; ++i) {
            const word = "w" + String(i).padStart(6, "0")
            doc.searchText = word
            if (view.searchGeometry && view.searchGeometry.count > 0) {
                doc.searchText = ""
                return word
            }
        }
        return ""
    }

    function shows(doc, marker) {
        doc.searchText = marker
        const spread = pageLoader().currentItem
        let count = 0
        for (const half of [spread.leftHalf, spread.rightHalf]) {
            if (half.page && half.visible && half.view.searchGeometry)
                count += half.view.searchGeometry.count
        }
        doc.searchText = ""
        return count > 0
    }

    // The first word of the current page.
    function currentMarker(epub) {
        const s = shown()
        const marker = firstWordOn(epub.doc, s.left === epub.doc.currentPageNo ? "leftHalf" : "rightHalf")
        verify(marker !== "", "a marker on page " + epub.doc.currentPageNo)
        return marker
    }

    // Into the book, away from its first pages; the first word of its current page.
    function readOn(epub) {
        for (let i = 0; i < 3; ++i) {
            const from = epub.doc.currentPageNo
            mouseClick(byName("rightArrow"))
            tryVerify(function () { return epub.doc.currentPageNo > from }, patience, "turned")
            settle(epub)
        }
        return currentMarker(epub)
    }

    // A change as a person makes it keeps the text read on screen: the first words of the page
    // last turned to stay on a page shown, however many changes follow.
    function keepsPlace(epub, marker, change, what) {
        change()
        verify(shows(epub.doc, marker), marker + " still on screen after " + what + ", at " + JSON.stringify(shown()))
    }

    function test_pageCount_data() {
        return [
            // A new stylesheet reopens the book at the share of the chapter it showed: each
            // change keeps the page before it. A new page area keeps the place last turned to.
            { tag: "line spacing", less: "lineSpacingTight", more: "lineSpacingLoose", normal: "lineSpacingNormal",
              reopens: true },
            { tag: "margins", less: "marginsNarrow", more: "marginsWide", normal: "marginsNormal", reopens: false }
        ]
    }

    // Looser lines and wider margins take more pages, tighter and narrower fewer; the page
    // being read stays on screen through each change.
    function test_pageCount(data) {
        const epub = openEpub("long.epub", 0)
        openSettings()
        const marker = readOn(epub)
        const normal = epub.pageCount
        for (const step of [{ name: data.more, more: true }, { name: data.normal }, { name: data.less, more: false }]) {
            keepsPlace(epub, data.reopens ? currentMarker(epub) : marker, function () { choose(epub, step.name) }, step.name)
            if (step.more === undefined)
                compare(epub.pageCount, normal)
            else
                verify(step.more ? epub.pageCount > normal : epub.pageCount < normal,
                       step.name + ": " + normal + " -> " + epub.pageCount + " pages")
        }
    }

    // What the stylesheet says for each choice; justified lines keep the place too.
    function test_stylesheet() {
        const epub = openEpub("long.epub", 0)
        openSettings()
        verify(epub.doc.css.indexOf("line-height: 1.5em") >= 0)
        choose(epub, "lineSpacingLoose")
        verify(epub.doc.css.indexOf("line-height: 1.9em") >= 0)
        verify(epub.doc.css.indexOf("text-align: justify") < 0)
        const marker = readOn(epub)
        keepsPlace(epub, marker, function () { choose(epub, "alignJustified") }, "justified lines")
        verify(epub.doc.css.indexOf("text-align: justify") >= 0)
        choose(epub, "alignStart")
        verify(epub.doc.css.indexOf("text-align: justify") < 0)
        // Each control says what it is and takes Space.
        for (const name of ["lineSpacingTight", "marginsWide", "alignJustified", "pagesOne", "pagesAutomatic"]) {
            const button = byName(name)
            verify(button.Accessible.name.length > 0, name + " has a name")
            button.forceActiveFocus()
            keyClick(Qt.Key_Space)
            verify(button.checked, name + " chosen with Space")
        }
        compare(byName("fontSizePicker").Accessible.name, "Font size")
        compare(byName("fontSettingsButton").Accessible.name, "Reading settings")
    }

    // A narrow window shows one page, a wide one two; the place stays across both ways, and the
    // setting forces either.
    function test_onePage() {
        const epub = openEpub("long.epub", 0)
        verify(!epub.onePage)
        const marker = readOn(epub)
        // Two pages of 350 pixels would each be narrower than 30 em at 14 pixels.
        keepsPlace(epub, marker, function () {
            reader.width = 700
            tryVerify(function () { return epub.onePage }, patience, "one page")
            settle(epub)
        }, "a narrower window")
        compare(shown().left, -1)
        compare(shown().right, epub.doc.currentPageNo)
        compare(epub.doc.width, 700 - 2 * epub.sideMargin)
        // Turning goes one page at a time.
        const here = epub.doc.currentPageNo
        mouseClick(byName("rightArrow"))
        tryCompare(epub.doc, "currentPageNo", here + 1)
        settle(epub)
        compare(shown().right, here + 1)
        mouseClick(byName("leftArrow"))
        tryCompare(epub.doc, "currentPageNo", here)
        settle(epub)
        compare(shown().right, here)

        keepsPlace(epub, marker, function () {
            reader.width = testCase.width
            tryVerify(function () { return !epub.onePage }, patience, "two pages")
            settle(epub)
        }, "a wider window")
        verify(shown().left >= 0 && shown().right >= 0, "a spread: " + JSON.stringify(shown()))

        // Forced either way.
        openSettings()
        keepsPlace(epub, marker, function () { choose(epub, "pagesOne") }, "one page chosen")
        verify(epub.onePage)
        compare(shown().left, -1)
        reader.width = 700
        keepsPlace(epub, marker, function () { choose(epub, "pagesTwo") }, "two pages chosen")
        verify(!epub.onePage)
        verify(shown().left >= 0 && shown().right >= 0, "a forced spread: " + JSON.stringify(shown()))
        choose(epub, "pagesAutomatic")
        verify(epub.onePage)
    }

    // Each user keeps their own typography and pages.
    function test_keptPerUser() {
        let epub = openEpub("ten.epub", 93)
        openSettings()
        choose(epub, "lineSpacingTight")
        choose(epub, "marginsWide")
        choose(epub, "alignJustified")
        choose(epub, "pagesOne")
        closeReader()
        epub = openEpub("ten.epub", 93)
        compare(epub.preferences.lineSpacing, 0)
        compare(epub.preferences.margins, 2)
        compare(epub.preferences.justified, true)
        compare(epub.preferences.pageLayout, 1)
        verify(epub.onePage)
        verify(epub.doc.css.indexOf("text-align: justify") >= 0)
        closeReader()
        epub = openEpub("ten.epub", 94)
        compare(epub.preferences.lineSpacing, 1)
        compare(epub.preferences.margins, 1)
        compare(epub.preferences.justified, false)
        compare(epub.preferences.pageLayout, 0)
    }

    function test_screenshots_data() {
        return [
            { tag: "en", language: QLocaleLanguage.English, rtl: false, book: "book3.epub", direction: Qt.LeftToRight,
              title: "" },
            { tag: "fa", language: QLocaleLanguage.Persian, rtl: true, book: "rtl.epub", direction: Qt.RightToLeft,
              title: "" }
        ]
    }

    function test_screenshots(data) {
        app.language = data.language
        let epub = openEpub(data.book, 95 + (data.rtl ? 1 : 0), { isUiRtl: data.rtl, bookDirection: data.direction })
        openSettings()
        choose(epub, "lineSpacingLoose")
        choose(epub, "marginsWide")
        if (data.rtl) {
            // Justified lines are for left-to-right books only.
            verify(!byName("alignJustified").enabled)
            verify(epub.doc.css.indexOf("text-align: justify") < 0)
        } else {
            choose(epub, "alignJustified")
        }
        tryCompare(byName("bottomMenu").anchors, "bottomMargin", 0)
        tryVerify(function () { return settled(pageLoader()) && settled(byName("fontSettingBar")) }, patience)
        saveShot(reader, "reader-typography-" + data.tag)
        closeReader()

        epub = openEpub(data.book, 97 + (data.rtl ? 1 : 0), { isUiRtl: data.rtl, bookDirection: data.direction, width: 640 })
        verify(epub.onePage)
        // The Latin book's second page is a full one; the Persian one's first.
        if (!data.rtl) {
            mouseClick(byName("rightArrow"))
            tryVerify(function () { return epub.doc.currentPageNo > 0 }, patience, "turned")
            settle(epub)
        }
        tryVerify(function () { return settled(pageLoader()) }, patience)
        saveShot(reader, "reader-narrow-" + data.tag)
    }
}
