import QtQuick 2.15
import QtTest 1.15

// The library kept on this computer: the shelves stay, with an offline notice and Retry, when
// the store cannot be reached; the drawer removes the copies.
HomeTestCase {
    id: testCase

    name: "HomeKept"

    SignalSpy {
        id: failures

        signalName: "getBookListFailed"
    }

    function init() {
        startSignedIn()
    }

    function cleanup() {
        closeApp()
        TestHelper.stopStore()
        TestHelper.clearSettings()
    }

    function test_failedRefreshKeepsTheShelves_data() {
        return [{ tag: "en", lang: "en", notice: "Offline: these are the books kept on this computer." },
                { tag: "fa", lang: "fa", notice: "بدون اتصال: این کتاب‌ها روی همین رایانه نگه داشته شده‌اند." }]
    }

    function test_failedRefreshKeepsTheShelves(data) {
        openHome(data.lang)
        tryVerify(function () { return app.bookController.bookModel.count === 20 }, patience)
        const first = cover(101)
        TestHelper.stopStore(true)
        failures.clear()
        failures.target = app.bookController
        click(byName("refreshButton"))
        failures.wait(patience)
        verify(seen(byName("bookList")), "the shelves stay")
        verify(cover(101) === first)
        verify(!textOnScreen("Error: ", true), "no error page")
        tryVerify(function () { return seen(byName("offlineNotice")) }, patience, "the offline notice")
        verify(textOnScreen(data.notice) !== null)
        verify(seen(byName("offlineRetryButton")))
        screenshot("offline")

        // Retry with the store still away: the same, and nothing else.
        failures.clear()
        click(byName("offlineRetryButton"))
        failures.wait(patience)
        verify(seen(byName("offlineNotice")))
        compare(app.bookController.bookModel.count, 20)
    }

    // Typed with Arabic letter forms, with the store away: the shelves answer at once; a word
    // no book has says so.
    function test_searchWithoutTheStore() {
        openHome("fa")
        tryVerify(function () { return app.bookController.bookModel.count === 20 }, patience)
        TestHelper.stopStore(true)
        failures.clear()
        failures.target = app.bookController
        const box = byName("searchBox")
        click(box)
        TestHelper.typeText(box, "\u0643\u0648\u064a\u0631")
        tryVerify(function () { return app.bookController.bookModel.count === 1 && cover(105) !== null }, patience,
                  "the book found by its folded title")
        tryVerify(function () { return failures.count > 0 }, patience, "the store's search failed")
        compare(app.bookController.bookModel.count, 1)
        verify(!textOnScreen("Error: ", true), "no error page")
        tryVerify(function () { return cover(105).loaded }, patience)
        screenshot("search-offline")

        UiUtilities.keyPress(box, Qt.Key_Escape)
        tryVerify(function () { return app.bookController.bookModel.count === 20 }, patience, "the whole library again")
        click(box)
        TestHelper.typeText(box, "بیابان")
        tryVerify(function () { return seen(byName("nothingFound")) }, patience, "Nothing found")
        verify(textOnScreen("چیزی پیدا نشد") !== null)
        screenshot("nothing-found")
    }

    // The next start with the store away: straight to the kept shelves, the notice and Retry,
    // no error page and no sign-in.
    function test_offlineStart_data() {
        return [{ tag: "en", lang: "en" }, { tag: "fa", lang: "fa" }]
    }

    function test_offlineStart(data) {
        openHome(data.lang)
        tryVerify(function () { return app.bookController.bookModel.count === 20 }, patience)
        closeApp()
        TestHelper.stopStore(true)
        openApp()
        tryVerify(function () { return page() && page().objectName === "homePage" }, patience, "the home page")
        waitForShelves()
        verify(app.bookController.bookModel.count >= 20)
        tryVerify(function () { return seen(byName("offlineNotice")) }, patience, "the offline notice")
        verify(seen(byName("offlineRetryButton")))
        verify(!textOnScreen("Error: ", true), "no error page")
        verify(!textOnScreen("Loading book list..."))
        tryVerify(function () { return cover(101) && cover(101).loaded }, patience, "the kept cover from the disk cache")
        screenshot("offline-start")
        compare(page().objectName, "homePage")
    }

    function test_removeCopies() {
        openHome("en")
        tryVerify(function () { return app.bookController.bookModel.count === 20 }, patience)
        verify(app.bookController.keptListPresent(), "a kept list")
        clickShown("menuButton")
        clickShown("removeCopiesButton")
        tryVerify(function () { return !app.bookController.keptListPresent() }, patience, "the kept list is gone")
        verify(seen(byName("bookList")), "the shelves stay until the next refresh")
    }
}
