import QtQuick 2.15
import QtTest 1.15

// The shelves' order and format, chosen by keys from the header: Persian titles and names in
// Persian alphabetical order before the Latin ones, a format that leaves nothing says so, and
// the choice is the user's next time too.
HomeTestCase {
    id: testCase

    name: "HomeArrange"

    function init() {
        startSignedIn({ code: "123456" })
    }

    function cleanup() {
        closeApp()
        TestHelper.stopStore()
        TestHelper.clearSettings()
    }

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

    // The books on the shelves in row order, the covers being made in that order.
    function shelfIds() {
        const ids = []
        const list = shelfList()
        for (let i = 0; i < list.children.length; ++i) {
            const name = list.children[i].objectName
            if (name.indexOf("book_") === 0)
                ids.push(Number(name.substring(5)))
        }
        return ids
    }

    // Opens the dialog from its header button and picks the choice of that name, all by keys.
    function choose(name, shotName) {
        tabTo("shelfOrderButton")
        keyClick(Qt.Key_Return)
        const dialog = inOverlay("shelfOrderDialog") || findChild(page(), "shelfOrderDialog")
        tryVerify(function () { return dialog.opened }, patience, "the dialog opens")
        for (let i = 0; i < 10 && focusName() !== name; ++i)
            keyClick(Qt.Key_Tab)
        compare(focusName(), name)
        keyClick(Qt.Key_Space)
        const chosen = findChild(dialog.contentItem, name)
        tryVerify(function () { return chosen.Accessible.checked }, patience, name + " is the choice")
        if (shotName)
            saveShot(app.contentItem, "home-" + shotName + "-" + language)
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !dialog.visible }, patience, "Escape closes it")
        return dialog
    }

    function test_orders_data() {
        // 102 باغ‌های شیراز, 105 سفر به کویر, 109 دفتر آبی; their authors سارا, بهرام, نسیم.
        return [
            { tag: "title en", lang: "en", choice: "order2", first: [102, 109, 105, 104, 112] },
            { tag: "author fa", lang: "fa", choice: "order3", first: [105, 102, 109, 103, 106] }
        ]
    }

    function test_orders(data) {
        openHome(data.lang)
        compare(shelfIds().slice(0, 3), [101, 102, 103])
        choose(data.choice, "arrange")
        tryVerify(function () { return shelfIds().length === 12 }, patience)
        compare(shelfIds().slice(0, data.first.length), data.first)
        verify(byName("shelfOrderButton").Accessible.description !== "")
        if (data.lang === "fa")
            screenshot("sorted")

        // The same user finds the shelves as they were left.
        closeApp()
        openHome(data.lang)
        tryVerify(function () { return shelfIds().length === 12 }, patience)
        compare(shelfIds().slice(0, data.first.length), data.first)
    }

    function test_formatWithoutBooks() {
        openHome("en")
        const dialog = choose("format2")
        tryVerify(function () { return seen(byName("noBookInFormat")) }, patience, "nothing in EPUB")
        compare(shelfIds().length, 0)
        choose("format0")
        tryVerify(function () { return shelfIds().length === 12 && !seen(byName("noBookInFormat")) }, patience)
    }
}
