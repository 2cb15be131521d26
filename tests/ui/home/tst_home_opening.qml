import QtQuick 2.15
import QtTest 1.15

// The book opening dialog: details, then the format choice or the text for books the desktop
// cannot read, its cancel and failure; the reader area and the way back to the shelves.
HomeTestCase {
    id: testCase

    name: "HomeOpening"

    function init() {
        startSignedIn()
    }

    function cleanup() {
        closeApp()
        TestHelper.stopStore()
        TestHelper.clearSettings()
    }

    function dialog() {
        return inOverlay("openingWizard")
    }

    function waitDialogClosed() {
        tryVerify(function () { return !seen(dialog()) }, patience, "the dialog is closed")
    }

    function reader() {
        return findChild(byName("readerArea"), "reader")
    }

    function closeReader() {
        waitDialogClosed()
        // The reader screen comes once the book's type is known, its button free once the book
        // is open.
        let exit = null
        tryVerify(function () {
            exit = findChild(reader(), "readerExitButton")
            return seen(exit) && !seen(findChild(reader(), "docLoadingDialog"))
        }, patience, "the reader's exit button")
        mouseClick(exit)
        tryVerify(function () { return !seen(byName("readerArea")) }, patience, "the reader is closed")
        tryVerify(function () { return reader() === null }, patience, "the reader is gone")
    }

    // One readable format: straight from the details to the reader; closing it leaves the
    // shelves as they were.
    function test_oneFormatOpensDirectly() {
        openHome("en")
        const list = byName("bookList")
        tryVerify(function () { return app.bookController.bookModel.count === 20 }, patience)
        list.contentX = 40
        const count = shelfList().children.length
        const books = app.bookController.bookModel.count
        clickBook(101)
        tryVerify(function () { return reader() !== null && seen(reader()) }, patience, "the reader opens")
        compare(reader().title, "The Quiet Harbour")
        verify(reader().source.toString().endsWith("/books/101.pdf"))
        waitDialogClosed()

        closeReader()
        verify(seen(list))
        compare(list.contentX, 40)
        // Not loaded again (more may have paged in meanwhile).
        verify(shelfList().children.length >= count)
        verify(app.bookController.bookModel.count >= books)
    }

    function test_twoFormatsOfferTheChoice_data() {
        return [{ tag: "en", lang: "en", epub: "EPUB Digital Book" },
                { tag: "fa", lang: "fa", epub: "کتاب دیجیتال EPUB" }]
    }

    function test_twoFormatsOfferTheChoice(data) {
        openHome(data.lang)
        clickBook(202)
        const choice = waitForText(data.epub, true)
        verify(inOverlay("format_2021") !== null, "the PDF too")
        tryVerify(function () { return settled(choice) }, patience)
        screenshot("formats")
        clickShown("format_2022")
        tryVerify(function () { return reader() !== null && seen(reader()) }, patience, "the reader opens")
        verify(reader().source.toString().endsWith("/books/202.epub"))
        closeReader()
    }

    function test_noReadableFormat() {
        openHome("en")
        clickBook(201)
        waitForText("None of the formats of this book are supported by the desktop application.", true)
        verify(!inOverlay("format_2011"))
        clickShown("formatCancelButton")
        waitDialogClosed()
        // The reader made ahead while the details came goes with the dialog.
        tryVerify(function () { return reader() === null }, patience, "no reader")
        // Opening it again needs no second request: its formats are known.
        clickBook(201)
        waitForText("Refer to the mobile version of the book reader", true)
        clickShown("formatCancelButton")
        waitDialogClosed()
    }

    function test_cancelWhileDetailsLoad_data() {
        return [{ tag: "en", lang: "en" }, { tag: "fa", lang: "fa" }]
    }

    // A details request that takes long, cancelled: the dialog closes without an error.
    function test_cancelWhileDetailsLoad(data) {
        openHome(data.lang)
        TestHelper.setStoreFault({ delayMs: 20000, faultPath: "my_content?id=" })
        clickBook(103)
        tryVerify(function () { return shownItem("cancelButton") !== null }, patience, "the details are loading")
        screenshot("opening")
        clickShown("cancelButton")
        waitDialogClosed()
        verify(!textOnScreen("Failed to get book data", true))
        // The reader made ahead while the details came goes with the dialog.
        tryVerify(function () { return reader() === null }, patience, "no reader")
    }

    // A details failure stays in the dialog with Retry; retrying once the store is back opens.
    function test_detailsFailure() {
        openHome("en")
        TestHelper.setStoreFault({ failStatus: 500, faultPath: "my_content?id=" })
        clickBook(104)
        waitForText("Failed to get book data [500]")
        tryVerify(function () { return shownItem("retryButton") !== null }, patience, "Retry")
        // The shelves are untouched by a details failure.
        verify(seen(byName("bookList")))
        TestHelper.setStoreFault({})
        clickShown("retryButton")
        tryVerify(function () { return reader() !== null && seen(reader()) }, patience, "the reader opens")
        compare(reader().title, "A Winter in Tabriz")
        closeReader()
    }
}
