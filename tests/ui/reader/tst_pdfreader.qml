import QtQuick 2.15
import QtTest 1.15
import lumelo.controllers 1.0
import QLocale 2.15

// The PDF reader as a person uses it: thumbnails, the page list, zoom, keys, the table of
// contents, a page that fails and its Retry; screenshots in both languages.
ReaderTestCase {
    id: testCase

    name: "PdfReader"

    AppController {
        id: app
    }

    function cleanup() {
        closeReader()
        app.language = QLocaleLanguage.English
    }

    function openLocal(fixture, properties) {
        openReader(files.fileUrl(files.fixture(fixture)), properties)
        waitForPage(0)
        return pdfReader()
    }

    // Whether the wrapper of page index lies wholly inside the main list's viewport.
    function fullyVisible(list, index) {
        const wrapper = byName("page" + index)
        // Within a pixel: page heights are fractional.
        return wrapper !== null && wrapper.y >= list.contentY - 1 && wrapper.y + wrapper.height <= list.contentY + list.height + 1
    }

    function thumbnail(index) {
        const list = byName("thumbnailList")
        list.positionViewAtIndex(index, ListView.Center)
        let view = null
        tryVerify(function () {
            const entry = byName("thumbnail" + index)
            view = entry ? findChild(entry, "thumbnailView") : null
            return view !== null && seen(view)
        }, patience, "thumbnail " + index)
        return view
    }

    function test_thumbnails() {
        const pdf = openLocal("large.pdf")
        const list = byName("pageList")
        pdf.zoom = 0.3
        tryVerify(function () { return byName("page0").height < 300 }, patience, "pages shrunk")
        const contentY = list.contentY
        mouseClick(thumbnail(11))
        tryCompare(byName("currentPageNumber"), "text", "12")
        tryVerify(function () { return fullyVisible(list, 11) }, patience,
                  "page 12 shown")
        verify(list.contentY > contentY)
        // Another page that is already wholly on screen: the list stays where it is.
        let other = -1
        for (let i = 8; i <= 14 && other < 0; ++i) {
            if (i !== 11 && fullyVisible(list, i))
                other = i
        }
        verify(other >= 0, "a second page fully visible")
        const before = list.contentY
        mouseClick(thumbnail(other))
        tryCompare(byName("currentPageNumber"), "text", String(other + 1))
        // The frame that shows the new current page has not scrolled the list.
        waitForRendering(list)
        compare(list.contentY, before)
    }

    // A page taller than the view, chosen from the thumbnails, shows its top.
    function test_thumbnailOfATallPage() {
        openLocal("large.pdf")
        const list = byName("pageList")
        tryVerify(function () { return byName("page0").height > list.height }, patience, "pages taller than the view")
        mouseClick(thumbnail(2))
        tryCompare(byName("currentPageNumber"), "text", "3")
        waitForPage(2)
        tryVerify(function () {
            const top = byName("page2").y
            return top >= list.contentY - 1 && top < list.contentY + list.height / 4
        }, patience, "the top of page 3 in view")
    }

    function test_tableOfContents() {
        const pdf = openLocal("outline.pdf")
        const toc = byName("tocView")
        verify(!seen(toc))
        mouseClick(byName("tocButton"))
        tryVerify(function () { return seen(toc) && toc.opacity === 1 }, patience, "contents shown")
        let entry = null
        tryVerify(function () {
            entry = byName("tocEntry:Part Two")
            return seen(entry)
        }, patience, "entry Part Two")
        mouseClick(entry)
        tryCompare(byName("currentPageNumber"), "text", "6")
        tryVerify(function () { return fullyVisible(byName("pageList"), 5) || byName("pageList").indexAt(0, byName("pageList").contentY + 60) === 5 },
                  patience, "page 6 in the list")
        // Tapping the dimmed book hides the contents.
        mouseClick(byName("readerDimming"), 20, 20)
        tryVerify(function () { return !seen(toc) }, patience, "contents hidden")
    }

    function test_zoomLimits_data() {
        return [
            { tag: "out", button: "zoomOutButton", from: 0.55, to: 0.4675 },
            { tag: "in", button: "zoomInButton", from: 2.9, to: 3.335 }
        ]
    }

    function test_zoomLimits(data) {
        const pdf = openLocal("latin.pdf")
        pdf.zoom = data.from
        mouseClick(byName(data.button))
        tryVerify(function () { return Math.abs(pdf.zoom - data.to) < 1e-9 }, 5000, "zoom " + data.to)
        // The click acts at once: a zoom past the limit would show now.
        mouseClick(byName(data.button))
        verify(Math.abs(pdf.zoom - data.to) < 1e-9, "zoom stays at " + data.to + ", is " + pdf.zoom)
    }

    function test_keyAcceleration() {
        const pdf = openLocal("large.pdf")
        const list = byName("pageList")
        compare(pdf.navigationAcceleration, 600)
        const start = list.contentY
        keyPress(Qt.Key_Down)
        compare(pdf.navigationAcceleration, 600)
        keyPress(Qt.Key_Down)
        compare(pdf.navigationAcceleration, Math.floor(600 * 1.07))
        keyPress(Qt.Key_Down)
        compare(pdf.navigationAcceleration, Math.floor(Math.floor(600 * 1.07) * 1.07))
        keyRelease(Qt.Key_Down)
        compare(pdf.navigationAcceleration, 600)
        tryVerify(function () { return list.contentY > start }, 5000, "the list moved down")
        // Another key starts from rest.
        keyPress(Qt.Key_Up)
        compare(pdf.navigationAcceleration, 600)
        keyRelease(Qt.Key_Up)
    }

    // The file loses its second half under the open book: pages there fail and offer Retry;
    // once the bytes are back, Retry on one page loads that page and no other.
    function test_pageRetry() {
        const copy = files.copy(files.fixture("large.pdf"), "large.pdf")
        openReader(files.fileUrl(copy))
        waitForPage(0)
        const pdf = pdfReader()
        const list = byName("pageList")
        pdf.zoom = 0.5
        verify(files.truncate(copy, 64 * 1024))
        list.positionViewAtIndex(160, ListView.Beginning)
        let retry = null
        tryVerify(function () {
            const wrapper = byName("page160")
            retry = wrapper ? findChild(wrapper, "pageRetryButton") : null
            return retry !== null && seen(retry)
        }, 60000, "Retry on page 161")
        const neighbour = byName("page161")
        tryVerify(function () { return seen(findChild(neighbour, "pageRetryButton")) }, 60000, "Retry on page 162")
        verify(files.restore(copy, files.fixture("large.pdf")))
        mouseClick(retry)
        waitForPage(160)
        verify(seen(findChild(neighbour, "pageRetryButton")), "the next page still waits for its own Retry")
    }

    function test_screenshots_data() {
        return [
            { tag: "en", language: QLocaleLanguage.English, rtl: false },
            { tag: "fa", language: QLocaleLanguage.Persian, rtl: true }
        ]
    }

    function test_screenshots(data) {
        app.language = data.language
        compare(app.isRtl, data.rtl)
        const pdf = openLocal("outline.pdf", { isUiRtl: data.rtl, title: data.rtl ? "کتابی با فصل‌ها" : "A Book With Chapters" })
        pdf.zoom = 0.9
        waitForPage(0)
        // The thumbnails on the side where lines begin; their handle widens them.
        const column = byName("thumbnailList")
        const columnX = column.mapToItem(reader, 0, 0).x
        verify(data.rtl ? columnX > reader.width / 2 : columnX < reader.width / 2, columnX)
        const handle = byName("splitHandle")
        const before = column.width
        // In the reader's coordinates: the handle moves under the pointer.
        const start = handle.mapToItem(reader, 1, handle.height / 2)
        const step = data.rtl ? -20 : 20
        mousePress(reader, start.x, start.y)
        for (let i = 1; i <= 3; ++i)
            mouseMove(reader, start.x + i * step, start.y)
        mouseRelease(reader, start.x + 3 * step, start.y)
        tryVerify(function () { return Math.abs(column.width - before - 60) < 5 }, patience, "wider by the drag")
        // Page numbers in the interface's digits.
        compare(byName("pageCountText").text, data.rtl ? "/۸" : "/8")
        compare(byName("currentPageNumber").text, data.rtl ? "۱" : "1")
        waitForPage(0)
        saveShot(reader, "reader-pdf-" + data.tag)
        mouseClick(byName("tocButton"))
        tryVerify(function () { return byName("tocView").opacity === 1 }, patience)
        mouseClick(waitSeen("tocEntry:Part Two"), 10, 19)
        // Its caret: the part opens in the contents.
        tryVerify(function () { return settled(byName("tocEntry:Chapter 3")) }, patience, "Part Two open")
        saveShot(reader, "reader-toc-" + data.tag)
        closeReader()
        openReader(files.serve("/expired.pdf", files.fixture("outline.pdf"), { faultStatus: 403 }), { isUiRtl: data.rtl })
        const panel = waitForFailure()
        tryVerify(function () { return findChild(panel, "errorText").text.indexOf("403") < 0 && findChild(panel, "errorText").text.length > 40 }, patience)
        tryVerify(function () { return settled(panel) }, patience, "the failure shown")
        saveShot(reader, "reader-failed-" + data.tag)
    }
}
