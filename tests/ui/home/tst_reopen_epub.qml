import QtQuick 2.15
import QtTest 1.15

// An EPUB reopens at its spread and font size; a kept place the file no longer has opens the
// book at its start.
ReopenTestCase {
    name: "EpubReopens"

    function test_epubReopens() {
        let epub = open("Stories", epubBook, epubProduct, "epubReader")
        spreadImages(epub, 0, 1)
        mouseClick(findChild(epub, "fontSettingsButton"))
        tryCompare(findChild(epub, "fontSettingBar"), "height", 52)
        // Large type in this window would otherwise show one page.
        tryVerify(function () { return settled(findChild(epub, "fontSettingBar")) }, patience, "the bar in place")
        mouseClick(findChild(epub, "pagesTwo"))
        verify(findChild(epub, "pagesTwo").checked, "two pages chosen")
        const picker = findChild(epub, "fontSizePicker")
        for (let size = 16; size <= 20; size += 2) {
            mouseClick(picker.up.indicator)
            tryCompare(picker, "displayText", size + "px")
        }
        tryVerify(function () { return epub.doc.fontSize === 20 && !epub.relayouting }, patience, "laid out at 20")
        verify(epub.pageCount > 8, "pages at size 20: " + epub.pageCount)
        mouseClick(findChild(epub, "fontSettingsButton"))
        for (let left = 2; left <= 6; left += 2) {
            mouseClick(findChild(epub, "rightArrow"))
            spreadImages(epub, left, left + 1)
        }
        const before = spreadImages(epub, 6, 7)
        exitReader()
        // How much is read is kept with the place, and the cover shows it.
        const kept = keptPlace(epubBook, epubProduct)
        verify(kept.fraction > 0 && kept.fraction < 1, "read: " + kept.fraction)
        tryVerify(function () {
            const c = findChild(byName("shelfList"), "book_" + epubBook)
            return c && Math.abs(c.readFraction - kept.fraction) < 1e-9 && findChild(c, "coverProgress").visible
        }, patience, "the cover's progress line")

        epub = open("Stories", epubBook, epubProduct, "epubReader")
        compare(epub.doc.fontSize, 20)
        const after = spreadImages(epub, 6, 7)
        compare(findChild(epub, "pageNumberText").text.indexOf("8") >= 0, true)
        compare(differingSamples(after[0], before[0]), 0, "the same text on the left page")
        compare(differingSamples(after[1], before[1]), 0, "the same text on the right page")
    }

    // The store replaced the file: a kept place it does not have opens the book at its start.
    function test_pastTheEnd_data() {
        return [
            { tag: "pdf", words: "Long", book: pdfBook, product: pdfProduct, reader: "pdfReader",
              place: { page: 5000, zoom: 1.5 } },
            { tag: "epub", words: "Stories", book: epubBook, product: epubProduct, reader: "epubReader",
              place: { position: "400:3/9", fontSize: 16 } }
        ]
    }

    function test_pastTheEnd(data) {
        const kept = keptPlace(data.book, data.product)
        for (const key in data.place)
            kept[key] = data.place[key]
        kept.save()
        const r = open(data.words, data.book, data.product, data.reader)
        if (data.tag === "pdf") {
            tryVerify(function () { return pageOnScreen(r, 0) }, patience, "the first page")
            compare(findChild(r, "currentPageNumber").text, "1")
        } else {
            spreadImages(r, 0, 1)
        }
        tryVerify(function () { return !seen(findChild(r, "docLoadingDialog")) && !seen(reader("loadingPanel")) },
                  patience, "no error")
        // A viewer not made (the book opened before it was due) shows no failure either.
        const failed = function (name) { const viewer = reader(name); return viewer !== null && viewer.state === "fail" }
        verify(!failed("loadingViewer") && !failed("docLoadingViewer"))
    }
}
