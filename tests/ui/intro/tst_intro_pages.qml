import QtQuick 2.15
import QtTest 1.15
import Styles 1.0

// The page flow of the main window: a stored account's start straight to the home page, built
// at once; "Loading..." while a later page loads; a fresh intro page after signing out, with
// the program's motion and without: the same screens either way; the screenshots in both
// languages.
AppTestCase {
    id: testCase

    name: "IntroPages"

    SignalSpy {
        id: updateChecks

        signalName: "checkingUpdate"
    }

    function test_logOutBringsAFreshIntro_data() {
        return [
            { tag: "no motion", scale: 0 },
            { tag: "motion", scale: 1 }
        ]
    }

    function test_logOutBringsAFreshIntro(data) {
        Style.motion.scale = data.scale
        try {
            logOutBringsAFreshIntro()
        } finally {
            Style.motion.scale = 0
        }
    }

    function logOutBringsAFreshIntro() {
        TestHelper.startStore({ code: code })
        signInAhead()
        // Watched from the window's start: a quick load shows the indicator for less than a poll.
        let loading = null
        let loadingSeen = false
        openApp("en", function (window) {
            loading = findChild(window.contentItem, "loadingIndicator")
            loadingSeen = loading.visible
            loading.visibleChanged.connect(function () { loadingSeen = loadingSeen || loading.visible })
        })
        updateChecks.target = app.updateController
        updateChecks.clear()
        tryVerify(function () { return page() !== null && app.pageLoader.isTransitioned }, patience)
        verify(!loadingSeen, "the first page is built at once")
        compare(page().objectName, "homePage")
        const firstPage = page()
        waitForHome()
        // With motion the header slides in: a person clicks once the arrival is over.
        tryVerify(function () { return byName("homeContent").opacity === 1 }, patience, "the home page has come in")
        mouseClick(waitSeen("menuButton"))
        const drawer = findChild(page(), "drawer")
        verify(drawer !== null, "the drawer")
        let logOut = null
        tryVerify(function () {
            logOut = findChild(app.overlay, "logOutButton")
            return drawerOpen(drawer) && seen(logOut)
        }, patience, "the drawer is open")
        mouseClick(logOut)
        // A new intro page, playing its animation from the start.
        tryVerify(function () { return page() !== null && page() !== firstPage && page().controller !== undefined },
                  patience)
        verify(loadingSeen, "Loading... while the intro page loads")
        // It starts over: its machine is at its beginning, not signed in.
        const intro = page()
        verify(["init", "checkToken", "loggedOut"].indexOf(intro.state) >= 0, intro.state)
        // Signed out: the store's rejection leads to the login panel.
        waitForLoginPanel()
        // The first update check of the run, 10 s after the start, whichever page is shown.
        tryCompare(updateChecks, "count", 1, 20000)
        // The check is announced as it starts: its request reaches the store a little later.
        tryVerify(function () {
            return TestHelper.storeReceivedPaths().some(function (p) { return p.indexOf("versions") >= 0 })
        }, patience, "the release feed asked for")
    }

    function test_screenshots_data() {
        return [
            { tag: "en", lang: "en" },
            { tag: "fa", lang: "fa" }
        ]
    }

    // The intro, login and verify states in both languages; Persian mirrors the layout.
    function test_screenshots(data) {
        TestHelper.startStore({ code: code })
        TestHelper.setStoreFault({ delayMs: 4000, faultPath: "user" })
        openApp(data.lang)
        const welcome = waitSeen("welcome")
        tryVerify(function () { return !welcome.running }, patience, "the welcome has played")
        shot("intro", true)
        waitForText(data.lang === "fa" ? "لحظه‌ای صبر کنید" : "Just a moment")
        shot("checking")
        const panel = waitForLoginPanel()
        TestHelper.setStoreFault({})
        const box = typeInto("mobileBox", data.lang === "fa" ? "۰۹۱۲۰۰۰۰۰۰۰" : mobile)
        compare(box.text, mobile)
        shot("login-mobile", true)
        if (data.lang === "fa") {
            // Mirrored: the tabs read from the right, the icon sits at the right of the box.
            const tabs = findChild(panel, "loginTabs")
            verify(tabs.LayoutMirroring.enabled)
        }
        const emailTab = findChild(panel, "emailTab")
        mouseClick(emailTab)
        tryVerify(function () { return panel.emailSelected })
        typeInto("emailBox", email)
        shot("login-email", true)
        mouseClick(findChild(panel, "mobileTab"))
        tryVerify(function () { return !panel.emailSelected })
        tryVerify(function () { return byName("mobileBox").activeFocus }, patience)
        keyClick(Qt.Key_Return)
        const verifyPanel = waitSeen("verifyPanel")
        tryVerify(function () { return findChild(verifyPanel, "codeInput").activeFocus }, patience)
        TestHelper.typeText(verifyPanel, "123")
        shot("verify", true)
        TestHelper.typeText(verifyPanel, "999")
        keyClick(Qt.Key_Return)
        tryVerify(function () { return verifyPanel.errorMessage !== "" && seen(verifyPanel) }, patience)
        shot("verify-error")
        if (data.lang === "fa") {
            compare(verifyPanel.errorMessage.indexOf("FKQ400LKP72") >= 0, true)
            verify(findChild(verifyPanel, "verifyPrompt").text.indexOf("۰۹۱۲۰۰۰۰۰۰۰") >= 0)
        }
    }
}
