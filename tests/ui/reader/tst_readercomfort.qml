import QtQuick 2.15
import QtTest 1.15
import lumelo.controllers 1.0
import QLocale 2.15
import QtQuick.Window 2.15

// Reading comfort in both readers: the papers as a person chooses them (the PDF tool bar,
// the EPUB font settings), each user keeping their own; full screen; screenshots.
ReaderTestCase {
    id: testCase

    name: "ReaderComfort"

    readonly property var paperColors: ["#ffffff", "#f4ecd8", "#1b1b1b"]

    AppController {
        id: app
    }

    function cleanup() {
        if (testCase.Window.window.visibility === Window.FullScreen)
            testCase.Window.window.visibility = Window.Windowed
        closeReader()
        app.language = QLocaleLanguage.English
    }

    function openPdf(userId, properties) {
        const initial = { userId: userId }
        for (const key in properties)
            initial[key] = properties[key]
        openReader(files.fileUrl(files.fixture("latin.pdf")), initial)
        waitForPage(0)
        return pdfReader()
    }

    function openEpub(userId, properties) {
        const initial = { userId: userId, bookDirection: Qt.LeftToRight }
        for (const key in properties)
            initial[key] = properties[key]
        openReader(files.fileUrl(files.fixture("ten.epub")), initial)
        const epub = waitSeen("epubReader")
        tryVerify(function () { return !epub.loadingShown && !seen(byName("loadingPanel")) }, patience, "book open")
        return epub
    }

    // The colour of a drawn page's left margin, as it reached the screen.
    function cornerOf(item) {
        return grabImage(item).pixel(Math.round(item.width * 0.09), Math.round(item.height * 0.5))
    }

    function sameColor(a, b) {
        return Qt.colorEqual(a, b) || (Math.abs(a.r - b.r) < 0.02 && Math.abs(a.g - b.g) < 0.02 && Math.abs(a.b - b.b) < 0.02)
    }

    // The spread drawn again on its paper.
    function waitSpread(epub, paper) {
        tryVerify(function () {
            const spread = byName("pageLoader").currentItem
            return epub.doc.isLoaded && !byName("pageLoader").loading && spread !== null
                   && spread.rightHalf.view.loadState === 3 && Qt.colorEqual(spread.rightHalf.color, paperColors[paper])
        }, patience, "the spread drawn on paper " + paper)
    }

    // The shares of an image's samples near night paper's colour and light as its text.
    function nightShares(image, width, height) {
        let dark = 0, light = 0, all = 0
        for (let y = 1; y < 40; ++y) {
            for (let x = 1; x < 40; ++x) {
                const c = image.pixel(Math.floor(width * x / 40), Math.floor(height * y / 40))
                const l = (c.r + c.g + c.b) / 3
                if (sameColor(c, paperColors[2]))
                    ++dark
                else if (l > 0.55)
                    ++light
                ++all
            }
        }
        return { dark: dark / all, light: light / all }
    }

    function waitPaperOn(item, paper, what) {
        tryVerify(function () { return sameColor(cornerOf(item), paperColors[paper]) }, patience,
                  what + " on paper " + paper + ", now " + cornerOf(item))
    }

    function test_pdfPaper() {
        const pdf = openPdf(41)
        compare(pdf.paper, 0)
        const button = byName("paperButton")
        compare(button.Accessible.name, "Normal paper")
        mouseClick(button)
        compare(pdf.doc.paper, 1)
        compare(button.Accessible.name, "Sepia paper")
        waitPaperOn(waitForPage(0), 1, "the page")
        const thumb = findChild(byName("thumbnail0"), "thumbnailView")
        waitPaperOn(thumb, 1, "its thumbnail")
        mouseClick(button)
        compare(pdf.doc.paper, 2)
        waitPaperOn(waitForPage(0), 2, "the page")
        waitPaperOn(thumb, 2, "its thumbnail")

        // Kept for this user, not for another.
        closeReader()
        compare(openPdf(41).doc.paper, 2)
        closeReader()
        compare(openPdf(42).doc.paper, 0)
        // Round to normal again.
        closeReader()
        const again = openPdf(41)
        mouseClick(byName("paperButton"))
        compare(again.paper, 0)
        waitPaperOn(waitForPage(0), 0, "the page")
    }

    function test_epubPaper() {
        const epub = openEpub(51)
        mouseClick(byName("rightArrow"))
        tryVerify(function () { return epub.doc.currentPageNo > 0 && !byName("pageLoader").loading }, patience, "turned")
        const page = epub.doc.currentPageNo
        mouseClick(byName("fontSettingsButton"))
        tryCompare(byName("fontSettingBar"), "height", 52)
        mouseClick(waitSeen("paperNight"))
        compare(epub.paper, 2)
        verify(byName("paperNight").checked)
        verify(!byName("paperNormal").checked)
        // Night paper tones the drawn pages as a PDF page's, pictures too: the stylesheet
        // keeps its black text, the page is drawn dark with light text.
        compare(epub.doc.paper, 2)
        verify(epub.doc.css.indexOf("color: #000000 !important") >= 0)
        waitSpread(epub, 2)
        const view = byName("pageLoader").currentItem.rightHalf.view
        tryVerify(function () { return nightShares(grabImage(view), view.width, view.height).dark > 0.6 }, patience,
                  "the page drawn on night paper")
        const shares = nightShares(grabImage(view), view.width, view.height)
        verify(shares.light > 0, "light text on it: " + JSON.stringify(shares))
        compare(epub.doc.currentPageNo, page)
        closeReader()
        const again = openEpub(51)
        compare(again.paper, 2)
        mouseClick(byName("fontSettingsButton"))
        mouseClick(waitSeen("paperSepia"))
        compare(again.paper, 1)
        verify(again.doc.css.indexOf("color: #4a3422 !important") >= 0)
    }

    // Samples of a picture on a page: its colourful points, in item coordinates.
    function colourfulPoints(image, width, height) {
        const points = []
        for (let y = 0; y < height; y += 4) {
            for (let x = 0; x < width; x += 4) {
                const c = image.pixel(x, y)
                if (c.hsvSaturation > 0.4 && c.hsvValue > 0.2)
                    points.push({ x: x, y: y, hue: c.hsvHue })
            }
        }
        return points
    }

    // A picture in an EPUB on night paper keeps its hues, as on a PDF page: the lightness is
    // turned over, not the colours.
    function test_epubNightPicture() {
        const epub = openEpub(52, { source: files.fileUrl(files.fixture("book2.epub")) })
        // The picture ends the first chapter, on the fifth page.
        while (byName("pageLoader").currentItem === null || byName("pageLoader").currentItem.leftPage === null
               || byName("pageLoader").currentItem.leftPage.number < 4) {
            const from = epub.doc.currentPageNo
            mouseClick(byName("rightArrow"))
            tryVerify(function () { return epub.doc.currentPageNo > from && !byName("pageLoader").loading }, patience, "turned")
        }
        waitSpread(epub, 0)
        let view = byName("pageLoader").currentItem.leftHalf.view
        tryVerify(function () { return view.loadState === 3 }, patience)
        const before = colourfulPoints(grabImage(view), view.width, view.height)
        verify(before.length > 20, "a picture on the page: " + before.length + " colourful samples")
        epub.preferences.paper = 2
        waitSpread(epub, 2)
        view = byName("pageLoader").currentItem.leftHalf.view
        tryVerify(function () { return nightShares(grabImage(view), view.width, view.height).dark > 0.6 }, patience,
                  "the page drawn on night paper")
        const night = grabImage(view)
        let kept = 0
        for (const p of before) {
            const c = night.pixel(p.x, p.y)
            const turn = Math.abs(c.hsvHue - p.hue)
            if (c.hsvHue >= 0 && Math.min(turn, 1 - turn) * 360 <= 20)
                ++kept
        }
        verify(kept / before.length > 0.8, "hues kept at " + kept + " of " + before.length + " samples")
    }

    // F11 and the tool-bar button in both readers; Escape leaves full screen first; the bars
    // hide while the pointer rests and come back when it moves.
    function test_fullScreen_data() {
        return [{ tag: "pdf", bar: "pdfToolBar" }, { tag: "epub", bar: "bottomMenu" }]
    }

    function test_fullScreen(data) {
        const r = data.tag === "pdf" ? openPdf(81) : openEpub(81)
        const w = r.Window.window
        const before = w.visibility
        verify(before !== Window.FullScreen)
        keyClick(Qt.Key_F11)
        tryCompare(w, "visibility", Window.FullScreen)
        verify(r.fullScreen)
        // The bars rest hidden once the pointer has not moved for a while.
        tryVerify(function () { return !byName(data.bar).visible }, patience, "bars hidden")
        mouseMove(r, r.width / 2, r.height / 2)
        mouseMove(r, r.width / 2 + 5, r.height / 2 + 5)
        tryVerify(function () { return byName(data.bar).visible }, patience, "bars back with the pointer")
        // Escape only leaves full screen: the reader stays open.
        keyClick(Qt.Key_Escape)
        tryCompare(w, "visibility", before)
        compare(exitSpy.count, 0)
        verify(byName(data.bar).visible)
        mouseClick(byName("fullScreenButton"))
        tryCompare(w, "visibility", Window.FullScreen)
        keyClick(Qt.Key_F11)
        tryCompare(w, "visibility", before)
        compare(exitSpy.count, 0)
    }

    // WCAG's contrast ratio of two colours (1 to 21).
    function contrast(a, b) {
        const lum = function (c) {
            const lin = function (v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
            return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
        }
        const x = lum(a)
        const y = lum(b)
        return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05)
    }

    function readable(text, background, what, least) {
        const ratio = contrast(text, background)
        verify(ratio >= (least || 4.5), what + ": " + text + " on " + background + " is " + ratio.toFixed(2))
    }

    // A surface in the paper's tone: dark on night paper, warm on sepia, not the program's grey.
    function toned(c, paper, what) {
        if (paper === 2)
            verify(0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b < 0.3, what + " dark on night paper: " + c)
        else
            verify(c.r - c.b > 0.05, what + " warm on sepia paper: " + c)
    }

    // The search field and the go-to-page panel, opened with their keys, in the paper's colours:
    // their text readable on them, and the field and panel told apart from what is under them.
    function openFields(r) {
        r.forceActiveFocus()
        keyClick(Qt.Key_F, Qt.ControlModifier)
        const field = byName("searchField")
        tryVerify(function () { return seen(field) && field.activeFocus }, patience, "search field")
        TestHelper.typeText(field, "text")
        tryVerify(function () { return byName("searchCount").text.length > 0 }, patience, "hits counted")
        r.forceActiveFocus()
        keyClick(Qt.Key_G, Qt.ControlModifier)
        tryVerify(function () { return seen(byName("goToPage")) && byName("goToField").activeFocus }, patience, "go-to panel")
        TestHelper.typeText(byName("goToField"), "99")
        keyClick(Qt.Key_Return)
        tryVerify(function () { return byName("goToPage").hint.length > 0 }, patience, "the hint")
    }

    // Escape in the search field closes it and ends its search.
    function closeSearch() {
        const field = byName("searchField")
        mouseClick(field)
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !seen(byName("searchBar")) }, patience, "search closed")
    }

    function test_fieldsOnPaper_data() {
        return [
            { tag: "pdf sepia", pdf: true, paper: 1 },
            { tag: "pdf night", pdf: true, paper: 2 },
            { tag: "epub sepia", pdf: false, paper: 1 },
            { tag: "epub night", pdf: false, paper: 2 }
        ]
    }

    function test_fieldsOnPaper(data) {
        const r = data.pdf ? openPdf(50 + data.paper) : openEpub(52 + data.paper)
        if (data.pdf) {
            while (r.paper !== data.paper)
                mouseClick(byName("paperButton"))
        } else {
            mouseClick(byName("fontSettingsButton"))
            mouseClick(waitSeen(data.paper === 1 ? "paperSepia" : "paperNight"))
            waitSpread(r, data.paper)
            mouseClick(byName("fontSettingsButton"))
        }
        openFields(r)
        const field = byName("searchField")
        const fill = field.background.color
        readable(field.color, fill, "search text")
        toned(fill, data.paper, "the search field")
        // The count lies on the tool bar (PDF) or on the paper (EPUB).
        const under = data.pdf ? r.barPalette.barBg : r.paperColor
        readable(byName("searchCount").color, under, "hit count")
        verify(contrast(fill, under) > 1.1 || contrast(field.background.border.color, under) > 1.3, "the field on " + under)
        const panel = byName("goToPage")
        const goTo = byName("goToField")
        readable(goTo.color, goTo.background.color, "page number field")
        toned(goTo.background.color, data.paper, "the page number field")
        toned(panel.color, data.paper, "the go-to panel")
        readable(byName("goToHint").color, panel.color, "the hint", 3)
        verify(contrast(panel.color, r.paperColor) > 1.1, "the panel on the paper")
        if (!data.pdf) {
            const spread = byName("pageLoader").currentItem
            readable(findChild(spread, "pageNumberText").color, r.paperColor, "page number")
            readable(findChild(spread, "pageCountText").color, r.paperColor, "page count", 3)
            readable(findChild(spread, "sectionTitleText").color, r.paperColor, "section title", 3)
        }
        closeSearch()
    }

    function test_screenshots_data() {
        return [
            { tag: "en", language: QLocaleLanguage.English, rtl: false },
            { tag: "fa", language: QLocaleLanguage.Persian, rtl: true }
        ]
    }

    function test_screenshots(data) {
        app.language = data.language
        const names = ["normal", "sepia", "night"]
        for (let paper = 1; paper <= 2; ++paper) {
            const pdf = openPdf(60 + paper, { isUiRtl: data.rtl, title: data.rtl ? "نمونهٔ لاتین" : "Latin Sample" })
            while (pdf.paper !== paper)
                mouseClick(byName("paperButton"))
            waitPaperOn(waitForPage(0), paper, "the page")
            openFields(pdf)
            saveShot(reader, "reader-paper-pdf-" + names[paper] + "-" + data.tag)
            closeSearch()
            closeReader()
            const epub = openEpub(70 + paper, { isUiRtl: data.rtl })
            mouseClick(byName("fontSettingsButton"))
            tryCompare(byName("fontSettingBar"), "height", 52)
            mouseClick(waitSeen(paper === 1 ? "paperSepia" : "paperNight"))
            waitSpread(epub, paper)
            tryVerify(function () { return settled(byName("pageLoader")) }, patience)
            openFields(epub)
            // The hits are on the page before the picture is taken.
            const hits = findChild(byName("rightHalf"), "searchHighlight")
            tryVerify(function () { return hits.highlightGeometry && hits.highlightGeometry.count > 0 }, patience, "hits on the page")
            // Under the ink of a see-through page; over a toned, opaque one.
            verify(paper === 2 ? hits.z > 0 : hits.z < 0, "hits " + hits.z)
            saveShot(reader, "reader-paper-epub-" + names[paper] + "-" + data.tag)
            closeSearch()
            closeReader()
        }
    }
}
