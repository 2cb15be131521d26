import QtQuick 2.15
import QtTest 1.15

// A store and books whose names, titles and contents carry <img> markup naming the store
// itself: everything is shown as the text it is, and the store never sees a request for it.
HomeTestCase {
    id: testCase

    name: "HomeMarkup"

    function cleanup() {
        closeApp()
        TestHelper.stopStore()
        TestHelper.clearSettings()
    }

    function markupRequests() {
        return TestHelper.storeReceivedPaths().filter(function (p) { return p.indexOf("/markup/") >= 0 })
    }

    function reader() {
        return findChild(byName("readerArea"), "reader")
    }

    function readerOf(bookId) {
        clickBook(bookId)
        tryVerify(function () { return reader() !== null && seen(reader()) }, patience, "the reader of " + bookId)
        return reader()
    }

    function closeReader() {
        tryVerify(function () { return !seen(inOverlay("openingWizard")) }, patience, "the dialog is closed")
        const exit = findChild(reader(), "readerExitButton")
        tryVerify(function () { return seen(exit) }, patience, "the reader's exit button")
        click(exit)
        tryVerify(function () { return reader() === null }, patience, "the reader is gone")
    }

    // A picture this test asks for itself, after every text was shown: once the store has seen
    // it, it has seen whatever the texts would have fetched before it.
    Component {
        id: sentinel

        Image { asynchronous: true; cache: false }
    }

    function test_markupIsText() {
        startSignedIn({ markup: true })
        openHome("en")
        waitForShelves()

        // The user's names in the avatar section, the book name on a shelf without its cover.
        tryVerify(function () { return byName("fullName").text.indexOf("Sara <img") === 0 }, patience)
        compare(byName("fullName").textFormat, Text.PlainText)
        verify(byName("description").text.indexOf("<img") > 0)
        tryVerify(function () { return cover(804) !== null && cover(804).failed }, patience, "the coverless book")

        // The book name in the reader's title; the contents entry.
        let pdf = readerOf(801)
        tryVerify(function () { return findChild(pdf, "bookTitle") !== null }, patience)
        tryVerify(function () { return findChild(pdf, "bookTitle").text.indexOf("Markup <img") === 0 }, patience)
        compare(findChild(pdf, "bookTitle").textFormat, Text.PlainText)
        tryVerify(function () { return byName("readerArea").isTransitioned }, patience, "the reader has come in")
        // The book is open: its loading panel no longer covers the tool bar.
        tryVerify(function () { return !seen(findChild(pdf, "docLoadingDialog")) }, patience, "the book is open")
        click(findChild(pdf, "tocButton"))
        let entry = null
        tryVerify(function () {
            entry = findChild(pdf, "tocView")
            return entry !== null && seen(entry) && entry.opacity === 1
        }, patience, "contents shown")
        const host = TestHelper.storeFilesUrl().replace("/files/", "")
        tryVerify(function () {
            entry = findChild(pdf, "tocEntry:Chapter <img src=\"" + host + "/markup/contents-entry.png\">")
            return entry !== null && seen(entry)
        }, patience, "the contents entry")
        const toc = findChild(pdf, "tocView")
        // The shade beside the contents closes them.
        mouseClick(pdf, 20, pdf.height / 2)
        tryVerify(function () { return !seen(toc) }, patience, "contents closed")
        closeReader()

        // A book without a name: the PDF's own title.
        pdf = readerOf(802)
        tryVerify(function () {
            const title = findChild(pdf, "bookTitle")
            return title !== null && title.text.indexOf("<img") >= 0 && title.text.indexOf("pdf-title") > 0
        }, patience, "the PDF's title")
        closeReader()

        // A container whose inner type is markup: the failure names it as text.
        readerOf(803)
        tryVerify(function () {
            const viewer = findChild(reader(), "loadingViewer")
            const text = viewer ? findChild(viewer, "errorText") : null
            return text !== null && seen(text) && text.text.indexOf("view-type.png") > 0
        }, patience, "the container's type in the failure")

        const probe = createTemporaryObject(sentinel, testCase,
                                            { source: TestHelper.storeFilesUrl() + "sentinel.png" })
        tryVerify(function () { return TestHelper.storeReceivedPaths().indexOf("/files/sentinel.png") >= 0 }, patience,
                  "the sentinel request")
        compare(markupRequests(), [])
        probe.destroy()
    }
}
