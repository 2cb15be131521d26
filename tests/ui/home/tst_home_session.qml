import QtQuick 2.15
import QtTest 1.15
import QLocale 2.15

// The language dialog (live switch, kept over a restart, Auto), the drawer with its log out,
// and the help and update controls of the header and footer.
HomeTestCase {
    id: testCase

    name: "HomeSession"

    function init() {
        startSignedIn()
    }

    function cleanup() {
        closeApp()
        TestHelper.stopStore()
        TestHelper.clearSettings()
    }

    function openLanguageDialog() {
        clickShown("settingsButton")
        tryVerify(function () { return shownItem("languageRow") !== null }, patience, "the language dialog")
    }

    // Where the menu button is: at the left for English, at the right for Persian.
    function menuOnTheLeft() {
        const menu = byName("menuButton")
        return menu.mapToItem(app.contentItem, 0, 0).x < app.width / 2
    }

    function test_languageSwitchesLiveAndStays_data() {
        return [{ tag: "fa to en", from: "fa", to: "englishButton", rtl: false, placeholder: "Search in your library..." },
                { tag: "en to fa", from: "en", to: "persianButton", rtl: true, placeholder: "جست‌وجو در کتابخانهٔ شما..." }]
    }

    function test_languageSwitchesLiveAndStays(data) {
        openHome(data.from)
        compare(menuOnTheLeft(), data.from === "en")
        openLanguageDialog()
        screenshot("language")
        clickShown(data.to)
        tryVerify(function () { return app.appController.isRtl === data.rtl }, patience)
        compare(byName("searchBox").placeholderText, data.placeholder)
        compare(menuOnTheLeft(), !data.rtl)
        // The shelves follow the interface's direction.
        tryVerify(function () { return (cover(101).x < cover(103).x) === !data.rtl }, patience)
        tryVerify(function () { return shownItem("languageRow") === null }, patience, "the dialog closes")

        closeApp()
        openHome()
        compare(app.appController.isRtl, data.rtl)
        compare(byName("searchBox").placeholderText, data.placeholder)
        compare(menuOnTheLeft(), !data.rtl)
    }

    // Auto stores the automatic choice (0) and applies the system's language.
    function test_autoLanguage() {
        openHome("fa")
        openLanguageDialog()
        clickShown("autoButton")
        tryVerify(function () { return app.appController.language === 0 }, patience)
        // The test system's language ("C") is none the program knows: the next start shows the
        // source texts, left to right.
        closeApp()
        openHome()
        compare(app.appController.language, 0)
        compare(app.appController.isRtl, false)
        compare(byName("searchBox").placeholderText, "Search in your library...")
    }

    function test_drawerLogOut_data() {
        return [{ tag: "en", lang: "en" }, { tag: "fa", lang: "fa" }]
    }

    // The drawer slides in from the start side; log out brings a new intro page.
    function test_drawerLogOut(data) {
        openHome(data.lang)
        const home = page()
        clickShown("menuButton")
        let button = null
        tryVerify(function () { button = shownItem("logOutButton"); return button !== null }, patience, "the drawer")
        // Open once its slide has ended: a button that holds still for a frame may not have
        // started moving yet.
        const drawer = findChild(home, "drawer")
        verify(drawer !== null, "the drawer")
        try {
            tryVerify(function () { return drawerOpen(drawer) && settled(button) }, patience,
                      "the drawer is open")
        } catch (e) {
            console.warn("the drawer: opened", drawer.opened, "position", drawer.position, "button", settled(button))
            throw e
        }
        const drawerX = button.mapToItem(app.contentItem, 0, 0).x
        compare(drawerX < app.width / 2, data.lang === "en")
        screenshot("drawer")
        clickShown("logOutButton")
        tryVerify(function () { return page() !== home && page() && page().controller !== undefined }, patience,
                  "a new intro page")
        tryVerify(function () { return shownItem("mobileBox") !== null }, patience, "the sign-in form")
        compare(app.userController.isTokenExist, false)
    }

    // "Check for update" closes the drawer and asks the update controller; the version shows.
    function test_checkForUpdate() {
        openHome("en")
        waitForText("Version " + app.updateController.currentVersion)
        const spy = createTemporaryObject(spyComponent, testCase,
                                          { target: app.updateController, signalName: "checkingUpdate" })
        clickShown("menuButton")
        clickShown("checkForUpdateButton")
        spy.wait(patience)
        tryVerify(function () { return shownItem("logOutButton") === null }, patience, "the drawer closes")
    }

    Component {
        id: spyComponent

        SignalSpy {}
    }
}
