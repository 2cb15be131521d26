import QtQuick 2.15
import QtTest 1.15

// The shelves: paging in while scrolling, search, refresh; screenshots of the shelves and of
// search results in both languages.
HomeTestCase {
    id: testCase

    name: "HomeShelves"

    SignalSpy {
        id: searches

        signalName: "gettingBookList"
    }

    SignalSpy {
        id: answers

        signalName: "getBookListSucceed"
    }

    function init() {
        startSignedIn()
    }

    function cleanup() {
        closeApp()
        TestHelper.stopStore()
        TestHelper.clearSettings()
    }

    function test_shelves_data() {
        return [{ tag: "en", lang: "en" }, { tag: "fa", lang: "fa" }]
    }

    // The first page does not fill the shelves, so the second follows at once; the rest pages
    // in as the shelves scroll to their end. Shelves read in the interface's direction.
    function test_shelves(data) {
        openHome(data.lang)
        const model = app.bookController.bookModel
        tryVerify(function () { return model.count === 20 }, patience, "two pages of books")
        const first = cover(101)
        const list = byName("bookList")
        // The first book stands at the start of the reading direction, the view at the start,
        // once the shelves have laid out the covers that have their pictures.
        if (data.lang === "fa") {
            tryVerify(function () { return first.mapToItem(list, 0, 0).x + first.width === list.width - 50 }, patience,
                      "the first cover at the right")
            verify(first.x > cover(103).x, "right to left")
        } else {
            tryVerify(function () { return first.mapToItem(list, 0, 0).x === 50 }, patience, "the first cover at the left")
            verify(first.x < cover(103).x, "left to right")
        }
        compare(first.height, 180)
        compare(findChild(first, "coverTitle").text, "The Quiet Harbour")
        verify(findChild(first, "coverAuthor").text !== "")
        tryVerify(function () { return first.loaded && findChild(first, "coverBody").opacity === 1 }, patience)
        screenshot("shelves")

        verify(list.contentWidth > list.width)
        verify(seen(byName("shelfScrollBar")))
        // Kept at the end as a person holds the scroll bar there, while pages come in.
        tryVerify(function () {
            list.contentX = data.lang === "fa" ? 0 : list.contentWidth - list.width
            return model.count >= 21
        }, patience, "more books paged in at the end")
        verify(model.count > 20)
    }

    function test_searchAndEscape() {
        openHome("en")
        const model = app.bookController.bookModel
        tryVerify(function () { return model.count === 20 }, patience)
        searches.clear()
        searches.target = app.bookController
        const box = byName("searchBox")
        click(box)
        TestHelper.typeText(box, "Quie")
        TestHelper.typeText(box, "t")
        // One search, once the typing has stopped.
        tryVerify(function () { return model.count === 1 && cover(101) !== null }, patience, "the one match")
        waitForShelves()
        compare(searches.count, 1)
        tryVerify(function () { return cover(101).loaded }, patience)
        screenshot("search")

        UiUtilities.keyPress(box, Qt.Key_Escape)
        compare(box.text, "")
        tryVerify(function () { return model.count === 20 }, patience, "the whole library again")
        waitForShelves()
    }

    function test_searchPersian() {
        openHome("fa")
        const model = app.bookController.bookModel
        tryVerify(function () { return model.count === 20 }, patience)
        click(byName("searchBox"))
        TestHelper.typeText(byName("searchBox"), "سفر")
        tryVerify(function () { return model.count === 1 && cover(105) !== null }, patience, "the Persian match")
        waitForShelves()
        tryVerify(function () { return cover(105).loaded }, patience)
        screenshot("search")
    }

    // Refresh keeps the shelves while the store is asked again; the same list leaves every
    // cover as it was.
    function test_refresh() {
        openHome("en")
        const list = byName("bookList")
        tryVerify(function () { return app.bookController.bookModel.count === 20 }, patience)
        const first = cover(101)
        TestHelper.setStoreFault({ delayMs: 1500, faultPath: "my_content" })
        answers.clear()
        answers.target = app.bookController
        click(byName("refreshButton"))
        verify(seen(list), "the shelves stay")
        answers.wait(patience)
        compare(app.bookController.bookModel.count, 20)
        verify(seen(list))
        verify(cover(101) === first, "the same cover item")
    }
}
