import QtQuick 2.15
import QtTest 1.15

// The popups of the home page by keys: Escape closes the opening dialog (as Cancel), the help
// popup and the drawer; the format buttons say what they open; the help text fits its box.
HomeTestCase {
    id: testCase

    name: "HomePopups"

    function init() {
        startSignedIn()
    }

    function cleanup() {
        closeApp()
        TestHelper.stopStore()
        TestHelper.clearSettings()
    }

    function langs() {
        return [{ tag: "en", lang: "en" }, { tag: "fa", lang: "fa" }]
    }

    function test_escapeClosesTheOpeningDialog_data() {
        return [{ tag: "while the details load", slow: true }, { tag: "at the format choice", slow: false }]
    }

    function test_escapeClosesTheOpeningDialog(data) {
        openHome("en")
        if (data.slow)
            TestHelper.setStoreFault({ delayMs: 20000, faultPath: "my_content?id=" })
        clickBook(data.slow ? 103 : 202)
        const wizard = inOverlay("openingWizard")
        tryVerify(function () { return shownItem(data.slow ? "cancelButton" : "format_2021") !== null }, patience)
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !seen(wizard) }, patience, "the dialog closes")
        verify(!textOnScreen("Failed to get book data", true))
        verify(findChild(byName("readerArea"), "reader") === null)
    }

    function test_formatButtonsSayWhatTheyOpen_data() {
        return [{ tag: "en", lang: "en", first: "PDF Digital Book · First edition · 1.2 MB",
                  second: "PDF Digital Book · Revised edition · 2.3 MB" },
                { tag: "fa", lang: "fa", first: "کتاب دیجیتال PDF، First edition، ۱٫۲ مگابایت",
                  second: "کتاب دیجیتال PDF، Revised edition، ۲٫۳ مگابایت" }]
    }

    function test_formatButtonsSayWhatTheyOpen(data) {
        openHome(data.lang)
        clickBook(203)
        tryVerify(function () { return shownItem("format_2031") !== null }, patience)
        compare(inOverlay("format_2031").text, data.first)
        compare(inOverlay("format_2032").text, data.second)
        compare(inOverlay("format_2032").Accessible.name, data.second)
        screenshot("formats-editions")
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !seen(inOverlay("openingWizard")) }, patience)
    }

    function test_helpPopup_data() {
        return langs()
    }

    // Opens by click, fits its text, closes with Escape.
    function test_helpPopup(data) {
        openHome(data.lang)
        clickShown("helpButton")
        const dialog = inOverlay("helpDialog") || findChild(page(), "helpDialog")
        tryVerify(function () { return dialog.opened }, patience, "the help popup opens")
        const text = findChild(dialog.contentItem, "helpText")
        tryVerify(function () { return settled(text) }, patience)
        // Every line inside the popup's box.
        const box = dialog.background
        const topLeft = text.mapToItem(box, 0, 0)
        verify(topLeft.x >= 0 && topLeft.y >= 0, "text starts inside")
        verify(topLeft.x + text.contentWidth <= box.width + 0.5, "text ends inside: " + (topLeft.x + text.contentWidth) + " > " + box.width)
        verify(topLeft.y + text.contentHeight <= box.height + 0.5, "text ends above the bottom")
        verify(text.truncated === false)
        const phone = findChild(dialog.contentItem, "helpPhone")
        compare(/[0-9]/.test(phone.text), data.lang !== "fa", "the phone number's digits follow the language")
        screenshot("help")
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !dialog.visible }, patience, "Escape closes it")
    }

    function test_escapeClosesTheDrawer() {
        openHome("en")
        clickShown("menuButton")
        const drawer = findChild(page(), "drawer")
        tryVerify(function () { return drawerOpen(drawer) }, patience, "the drawer opens")
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !drawer.visible }, patience, "Escape closes it")
    }

    function test_shopWithoutBrowser_data() {
        return langs()
    }

    // No browser on the machine: the shop's address is shown, selected and ready to copy.
    function test_shopWithoutBrowser(data) {
        TestHelper.withoutBrowser()
        openHome(data.lang)
        clickShown("shopButton")
        let message = null
        tryVerify(function () { message = shownItem("shopMessageText"); return message !== null }, patience, "the message")
        const address = inOverlay("shopAddress")
        verify(address.text.indexOf("utm_source=Desktop") > 0, address.text)
        tryVerify(function () { return address.activeFocus && address.selectedText === address.text }, patience)
        clickShown("shopCopyButton")
        compare(clipboard.text(), address.text)
        screenshot("shop-message")
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !seen(message) }, patience, "Escape closes it")
    }
}
