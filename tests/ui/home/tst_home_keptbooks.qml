import QtQuick 2.15
import QtTest 1.15

// Books kept on this computer: a book read once shows the "on this computer" mark and opens
// from its copy with the store stopped; the opening dialog and the drawer remove the copies.
HomeTestCase {
    id: testCase

    name: "HomeKeptBooks"

    function init() {
        startSignedIn()
    }

    function cleanup() {
        closeApp()
        TestHelper.stopStore()
        TestHelper.clearSettings()
    }

    function reader() {
        return findChild(byName("readerArea"), "reader")
    }

    // Opens the book (choosing the format when asked), waits until it is open and kept, and
    // closes it again.
    function readOnce(bookId, format) {
        clickBook(bookId)
        if (format)
            clickShown(format)
        tryVerify(function () { return reader() !== null && reader().session.state === 2 }, patience, "the book is open")
        tryVerify(function () { return cover(bookId).kept }, patience, "the book is kept")
        closeReader()
    }

    function closeReader() {
        let exit = null
        tryVerify(function () {
            exit = findChild(reader(), "readerExitButton")
            return seen(exit) && !seen(findChild(reader(), "docLoadingDialog"))
        }, patience, "the reader's exit button")
        mouseClick(exit)
        tryVerify(function () { return reader() === null }, patience, "the reader is gone")
    }

    function test_keptBookWithTheStoreStopped_data() {
        return [{ tag: "en", lang: "en", mark: "On this computer" }, { tag: "fa", lang: "fa", mark: "روی همین رایانه" }]
    }

    function test_keptBookWithTheStoreStopped(data) {
        openHome(data.lang)
        tryVerify(function () { return app.bookController.bookModel.count === 20 }, patience)
        verify(!cover(101).kept)
        const before = cover(101)
        readOnce(101)
        verify(cover(101) === before, "the cover takes the mark, it is not made anew")
        const mark = findChild(cover(101), "keptMark")
        verify(seen(mark), "the mark on the cover")
        compare(mark.Accessible.name, data.mark)
        verify(!seen(findChild(cover(102), "keptMark")))
        screenshot("kept-mark")

        TestHelper.stopStore(true)
        clickBook(101)
        tryVerify(function () { return reader() !== null && reader().session.state === 2 }, patience,
                  "the kept book opens with the store stopped")
        verify(reader().session.keptCopy)
        tryVerify(function () { return seen(findChild(reader(), "pdfReader")) }, patience, "the pages")
        closeReader()
    }

    function test_removeFromThisComputer_data() {
        return [{ tag: "en", lang: "en" }, { tag: "fa", lang: "fa" }]
    }

    function test_removeFromThisComputer(data) {
        openHome(data.lang)
        tryVerify(function () { return app.bookController.bookModel.count === 20 }, patience)
        // The dialog's choice of formats downloads the first without opening it.
        clickBook(202)
        clickShown("downloadButton")
        tryVerify(function () { return cover(202).kept }, patience, "kept for later")
        verify(reader() === null, "not opened")
        readOnce(101)
        // The dialog's choice of formats offers the removal.
        clickBook(202)
        tryVerify(function () { return settled(inOverlay("removeKeptButton")) }, patience)
        screenshot("kept-formats")
        clickShown("removeKeptButton")
        tryVerify(function () { return !cover(202).kept }, patience, "the mark goes")
        verify(!seen(inOverlay("removeKeptButton")))
        clickShown("formatCancelButton")
        verify(cover(101).kept)
        // The drawer's removal takes the books too.
        clickShown("menuButton")
        clickShown("removeCopiesButton")
        tryVerify(function () { return !cover(101).kept }, patience, "every mark goes")
    }

    // The cover's menu downloads a book without opening it, shows its progress on the cover,
    // and cancels it; by the mouse and by the menu key.
    function test_downloadForLater() {
        openHome("en")
        tryVerify(function () { return app.bookController.bookModel.count === 20 }, patience)
        // The file's answer held back, so that the download is seen under way.
        TestHelper.setStoreFault({ delayMs: 20000, faultFiles: true, faultPath: "books/103" })
        mouseClick(cover(103), 10, 10, Qt.RightButton)
        clickShown("downloadMenuItem")
        tryVerify(function () { return seen(findChild(cover(103), "downloadProgress")) }, patience, "the progress on the cover")
        verify(reader() === null, "not opened")
        mouseClick(cover(103), 10, 10, Qt.RightButton)
        clickShown("cancelDownloadMenuItem")
        tryVerify(function () { return !seen(findChild(cover(103), "downloadProgress")) }, patience, "cancelled")
        verify(!cover(103).kept)

        TestHelper.setStoreFault({})
        const list = byName("bookList")
        list.forceActiveFocus()
        list.currentCover = cover(104)
        UiUtilities.keyPress(list, Qt.Key_Menu)
        clickShown("downloadMenuItem")
        tryVerify(function () { return cover(104).kept }, patience, "kept complete for later")
        verify(reader() === null, "not opened")
        mouseClick(cover(104), 10, 10, Qt.RightButton)
        tryVerify(function () { return seen(inOverlay("removeKeptMenuItem")) }, patience, "the menu of a kept book")
        verify(!seen(inOverlay("downloadMenuItem")))
        clickShown("removeKeptMenuItem")
        tryVerify(function () { return !cover(104).kept }, patience, "removed")
    }

    // After a restart, a book kept complete opens from its copy without asking the store for
    // its details (and so for a fresh link).
    function test_keptBookNeedsNoDetails() {
        openHome("en")
        tryVerify(function () { return app.bookController.bookModel.count === 20 }, patience)
        readOnce(101)
        closeApp()
        openApp()
        tryVerify(function () { return page() && page().objectName === "homePage" }, patience, "the home page")
        waitForShelves()
        tryVerify(function () { return !app.bookController.showingKeptList && cover(101) && cover(101).kept }, patience,
                  "the store's list, with the mark")
        const before = contentRequestCount()
        clickBook(101)
        tryVerify(function () { return reader() !== null && reader().session.state === 2 }, patience, "the book is open")
        verify(reader().session.keptCopy)
        compare(contentRequestCount(), before, "no details request")
        closeReader()
    }
}
