import QtQuick 2.15
import QtTest 1.15
import "../intro"

// A whole visit by keys alone, in both languages: sign in with the code the store sent, Tab to
// the shelves, open a book, turn its pages, close it. Back home the book leads "Continue
// reading" and its cover shows how much is read; the row opens it again by keys.
AppTestCase {
    id: testCase

    name: "HomeKeyWalk"

    // The nearest named item at or above the focus.
    function focusName() {
        for (let it = app.activeFocusItem; it; it = it.parent) {
            if (it.objectName !== "")
                return it.objectName
        }
        return ""
    }

    function tabTo(name) {
        for (let i = 0; i < 30 && focusName() !== name; ++i)
            keyClick(Qt.Key_Tab)
        compare(focusName(), name)
    }

    function readerShown() {
        const reader = findChild(byName("readerArea"), "reader")
        const pdf = reader ? findChild(reader, "pdfReader") : null
        return pdf && seen(pdf) && pdf.doc.pages.length > 0 ? pdf : null
    }

    function test_walk_data() {
        return [{ tag: "en", lang: "en" }, { tag: "fa", lang: "fa" }]
    }

    function test_walk(data) {
        TestHelper.startStore({ code: code })
        openApp(data.lang)
        waitForLoginPanel()
        typeInto("mobileBox", mobile)
        keyClick(Qt.Key_Return)
        const verifyPanel = waitSeen("verifyPanel")
        tryVerify(function () { return findChild(verifyPanel, "codeInput").activeFocus }, patience, "code input focused")
        TestHelper.typeText(verifyPanel, TestHelper.storeLastCode())
        keyClick(Qt.Key_Return)
        waitForHome()
        tryVerify(function () { return seen(byName("bookList")) && byName("shelfList").children.length > 0 }, patience, "the shelves")
        verify(!seen(byName("continueReading")), "nothing read yet")

        tabTo("bookList")
        const shelves = byName("bookList")
        tryVerify(function () { return shelves.currentCover !== null }, patience)
        const bookId = Number(shelves.currentCover.objectName.substring(5))
        compare(shelves.currentCover.readFraction, -1)
        keyClick(Qt.Key_Return)
        let pdf = null
        tryVerify(function () { pdf = readerShown(); return pdf !== null }, patience, "the book opens")
        compare(page().selectedBook.bookId, bookId)
        keyClick(Qt.Key_PageDown)
        keyClick(Qt.Key_PageDown)
        tryVerify(function () { return pdf.doc.currentPageNo >= 1 }, patience, "a page on")
        const pageNo = pdf.doc.currentPageNo
        const pages = pdf.doc.pages.length
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !seen(byName("readerArea")) }, patience, "the book is closed")

        // Home again: the book leads the row, its cover tells how far it is read.
        const row = byName("continueReading")
        tryVerify(function () { return seen(row) && row.count === 1 }, patience, "Continue reading")
        const card = row.card(0)
        const share = (pageNo + 1) / pages
        const percent = Math.round(share * 100)
        verify(card.Accessible.name.indexOf(data.lang === "fa" ? persianDigits(percent) : String(percent)) >= 0,
               card.Accessible.name)
        let cover = null
        tryVerify(function () {
            cover = findChild(byName("shelfList"), "book_" + bookId)
            return cover && Math.abs(cover.readFraction - share) < 1e-6
        }, patience, "the cover's progress")
        verify(findChild(cover, "coverProgress").visible)
        tryVerify(function () { return findChild(card, "continueCover").status === Image.Ready }, patience, "its cover")
        saveShot(app.contentItem, "home-continue-" + data.lang)

        // Tab reaches the row after the search, before the shelves; Enter opens the book.
        tabTo("searchBox")
        keyClick(Qt.Key_Tab)
        compare(focusName(), "continueBook0")
        keyClick(Qt.Key_Tab)
        compare(focusName(), "bookList")
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        compare(focusName(), "continueBook0")
        keyClick(Qt.Key_Return)
        tryVerify(function () { pdf = readerShown(); return pdf !== null }, patience, "the book opens again")
        tryVerify(function () { return pdf.doc.currentPageNo === pageNo }, patience, "where it was left")
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !seen(byName("readerArea")) }, patience, "the book is closed again")

        // The smallest window still has a shelf below the row.
        app.width = 800
        app.height = 600
        tryVerify(function () { return page().width === 800 && page().height === 600 }, patience)
        tryVerify(function () {
            const c = findChild(byName("shelfList"), "book_" + bookId)
            return c && settled(c) && settled(row)
        }, patience)
        const rowBottom = row.mapToItem(null, 0, row.height).y
        const shelvesTop = byName("shelfList").mapToItem(null, 0, 0).y
        verify(rowBottom <= shelvesTop, "the row " + rowBottom + " above the shelves " + shelvesTop)
        verify(byName("shelfList").rowCount >= 1)
        saveShot(app.contentItem, "home-continue-800x600-" + data.lang)
    }

    function persianDigits(n) {
        return String(n).replace(/[0-9]/g, function (d) { return String.fromCharCode(0x06F0 + Number(d)) })
    }
}
