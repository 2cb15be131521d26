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
        let mark = null
        tryVerify(function () {
            mark = findChild(cover(101), "keptMark")
            return seen(mark)
        }, patience, "the mark on the cover")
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
        // Each format of the dialog's choice downloads that format without opening it.
        clickBook(202)
        clickShown("download_2022")
        tryVerify(function () { return cover(202).kept }, patience, "kept for later")
        verify(reader() === null, "not opened")
        verify(app.bookController.hasKeptProduct(202, 2022), "the format chosen")
        verify(!app.bookController.hasKeptProduct(202, 2021), "not the first")
        readOnce(101)
        // The dialog's choice of formats marks the format kept and offers the removal.
        clickBook(202)
        tryVerify(function () { return settled(inOverlay("removeKeptButton")) }, patience)
        verify(seen(inOverlay("kept_2022")) && !seen(inOverlay("download_2022")))
        verify(seen(inOverlay("download_2021")) && !seen(inOverlay("kept_2021")))
        verify(inOverlay("download_2021").Accessible.name !== "")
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

    function digitsOf(text, lang) {
        return lang === "fa" ? /[\u06f0-\u06f9]/.test(text) && !/[0-9]/.test(text) : /[0-9]/.test(text)
    }

    // The item with the keyboard's focus, once Tab has reached the one named (at most n presses).
    function tabTo(name, n) {
        for (let i = 0; i < n; ++i) {
            if (app.activeFocusItem && app.activeFocusItem.objectName === name)
                return app.activeFocusItem
            keyClick(Qt.Key_Tab)
        }
        return app.activeFocusItem && app.activeFocusItem.objectName === name ? app.activeFocusItem : null
    }

    // The settings hold the space the kept copies may take: what they take now, the default
    // explained, a choice by the mouse or the keyboard that applies at once and is kept.
    function test_keptSpaceSetting_data() {
        return [{ tag: "en", lang: "en" }, { tag: "fa", lang: "fa" }]
    }

    function test_keptSpaceSetting(data) {
        openHome(data.lang)
        tryVerify(function () { return app.bookController.bookModel.count === 20 }, patience)
        readOnce(101)
        clickShown("settingsButton")
        tryVerify(function () { return shownItem("keptLimitChoices") !== null }, patience, "the settings")
        const used = shownItem("keptBytesText")
        verify(app.bookController.keptBytes() > 0)
        verify(digitsOf(used.text, data.lang), used.text)
        const note = shownItem("keptLimitDefault")
        verify(digitsOf(note.text, data.lang), note.text)
        const standard = inOverlay("keptLimit_default")
        verify(standard.Accessible.checked, "the default at first")
        compare(app.bookController.keptLimitMiB(), -1)
        saveShot(app.contentItem, "settings-kept-" + data.lang)

        // By the mouse: applied at once, the copy fits and stays, the dialog stays open.
        clickShown("keptLimit_256")
        compare(app.bookController.keptLimitMiB(), 256)
        verify(inOverlay("keptLimit_256").Accessible.checked && !standard.Accessible.checked)
        verify(cover(101).kept)
        verify(shownItem("keptLimitChoices") !== null, "still open")
        // By the keyboard, from the language chosen.
        const choice = tabTo("keptLimit_1024", 12)
        verify(choice !== null, "Tab reaches the choices")
        verify(choice.Accessible.name !== "" && choice.Accessible.description !== "")
        keyClick(Qt.Key_Space)
        compare(app.bookController.keptLimitMiB(), 1024)
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return shownItem("keptLimitChoices") === null }, patience, "closed")

        closeApp()
        openHome()
        clickShown("settingsButton")
        tryVerify(function () { return shownItem("keptLimitChoices") !== null }, patience, "the settings")
        verify(inOverlay("keptLimit_1024").Accessible.checked, "kept across a restart")
        clickShown("keptLimit_default")
        compare(app.bookController.keptLimitMiB(), -1)
    }

    // A book with one format never shows the dialog's choice: its cover shows a cue to its menu
    // under the pointer and on the keyboard's cover, and the menu downloads and removes it. For
    // a book with several formats the menu's Download asks which.
    function test_coverMenuCue_data() {
        return [{ tag: "en", lang: "en" }, { tag: "fa", lang: "fa" }]
    }

    function test_coverMenuCue(data) {
        openHome(data.lang)
        tryVerify(function () { return app.bookController.bookModel.count === 20 }, patience)
        const one = cover(103)
        verify(findChild(one, "coverMenuButton") === null, "no cue before the pointer")
        mouseMove(one, one.width / 2, one.height / 2)
        let cue = null
        tryVerify(function () { cue = findChild(one, "coverMenuButton"); return cue !== null && seen(cue) }, patience,
                  "the cue under the pointer")
        verify(cue.Accessible.name !== "")
        mouseClick(cue)
        tryVerify(function () { return settled(inOverlay("downloadMenuItem")) }, patience, "the menu")
        screenshot("cover-menu")
        clickShown("downloadMenuItem")
        tryVerify(function () { return one.kept }, patience, "kept for later")
        verify(reader() === null, "not opened")

        // The keyboard: the cue on the current cover, Shift+F10 for the menu, arrows and Return.
        const list = byName("bookList")
        list.forceActiveFocus()
        list.currentCover = one
        mouseMove(byName("header"), 5, 5)
        tryVerify(function () { return seen(findChild(one, "coverMenuButton")) }, patience, "the cue on the keyboard's cover")
        keyClick(Qt.Key_F10, Qt.ShiftModifier)
        tryVerify(function () { return settled(inOverlay("removeKeptMenuItem")) }, patience, "the menu of a kept book")
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        tryVerify(function () { return !one.kept }, patience, "removed by the keyboard")

        // Several formats: the menu's Download asks which, and keeps that one.
        mouseClick(cover(202), cover(202).width / 2, cover(202).height / 2, Qt.RightButton)
        clickShown("downloadMenuItem")
        tryVerify(function () { return settled(inOverlay("downloadWhichText")) }, patience, "which format")
        verify(!seen(inOverlay("download_2021")), "the format buttons download")
        clickShown("format_2022")
        tryVerify(function () { return cover(202).kept }, patience, "kept for later")
        verify(reader() === null, "not opened")
        verify(app.bookController.hasKeptProduct(202, 2022) && !app.bookController.hasKeptProduct(202, 2021))
    }
}
