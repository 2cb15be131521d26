import QtQuick 2.15
import QtTest 1.15

// The start of a run: the intro animation and the check of the stored token, with a store
// that accepts it, rejects it, fails, cannot be reached or never answers.
AppTestCase {
    id: testCase

    name: "IntroToken"

    SignalSpy {
        id: failures

        signalName: "checkTokenFailed"
    }

    function portOf(url) {
        return parseInt(url.split(":")[2])
    }

    // A stored account goes straight to its shelves, without the intro's welcome; the token
    // is checked meanwhile and its answer fills the profile.
    function test_validToken() {
        TestHelper.startStore({ code: code })
        signInAhead()
        // A slow answer: the shelves do not wait for it.
        TestHelper.setStoreFault({ delayMs: 4000, faultPath: "user" })
        openApp("en")
        tryVerify(function () { return page() && page().objectName === "homePage" }, patience, "the home page")
        tryVerify(function () { return seen(byName("bookList")) }, patience, "the shelves")
        verify(TestHelper.storeReceivedPaths().filter(function (p) { return p.indexOf("user") >= 0 }).length <= 1)
        verify(!seen(byName("loginPanel")))
        verify(findText(app.contentItem, "Just a moment") === null)
        waitForHome()
    }

    // A signed-out start plays the welcome; after a sign-out in the same run the intro shows
    // its end at once.
    function test_welcomeOncePerRun() {
        TestHelper.startStore({ code: code })
        openApp("en")
        waitForLoginPanel()
        verify(seen(byName("iconStream")))
        verify(seen(byName("floral")))
        waitForText("LUMELO")
        compare(byName("versionText").text, "Version " + app.updateController.currentVersion)
        verify(seen(byName("creatorText")))
        shot("intro")
        verify(page().playWelcome)
        typeInto("mobileBox", mobile)
        keyClick(Qt.Key_Return)
        const cell = waitSeen("verifyCode")
        tryVerify(function () { return findChild(cell, "codeInput").activeFocus }, patience)
        TestHelper.typeText(cell, TestHelper.storeLastCode())
        keyClick(Qt.Key_Return)
        waitForHome()
        // The picture was fetched into the data folder for the home page.
        const avatar = UiUtilities.appendPath(UiUtilities.getAppDataLocationPath()[0], "avatar.jpg")
        tryVerify(function () { return UiUtilities.readFile(avatar).length > 0 }, patience, avatar)
        app.userController.logOut()
        tryVerify(function () { return page() && page().playWelcome !== undefined }, patience, "a new intro page")
        verify(!page().playWelcome)
        waitForLoginPanel()
    }

    // A picture that never ends: the user is on the home page at once, with the placeholder,
    // and the data folder holds no more than the cap.
    function test_endlessAvatar() {
        const folder = UiUtilities.getAppDataLocationPath()[0]
        const avatar = UiUtilities.appendPath(folder, "avatar.jpg")
        TestHelper.removeFile(avatar)
        TestHelper.startStore({ code: code })
        signInAhead()
        TestHelper.setStoreFault({ answerBytes: -1, faultFiles: true, faultPath: "avatar.jpg" })
        openApp("en")
        waitForHome()
        verify(byName("avatar").status !== Image.Ready)
        verify(seen(byName("reloadButton")) || byName("avatar").status === Image.Loading)
        tryVerify(function () { return TestHelper.storeReceivedPaths().indexOf("/files/avatar.jpg") >= 0 }, patience)
        // The download writes into a file of its own, unnamed, until it is cut off at the cap.
        let most = 0
        tryVerify(function () {
            const bytes = TestHelper.openFileBytes(folder)
            most = Math.max(most, bytes)
            return bytes === 0
        }, patience)
        verify(most <= 4 * 1024 * 1024, most)
        verify(!seen(byName("loginPanel")))
        verify(UiUtilities.readFile(avatar).length === 0, avatar)
    }

    function test_rejectedToken_data() {
        return [
            { tag: "401", status: 401 },
            { tag: "403", status: 403 }
        ]
    }

    function test_rejectedToken(data) {
        TestHelper.startStore({ code: code })
        signInAhead()
        TestHelper.setStoreFault({ failStatus: data.status, faultPath: "user" })
        openApp("en")
        // The shelves first, then the rejection ends the session on a new intro page.
        waitForLoginPanel()
        const panel = byName("loginPanel")
        verify(!panel.emailSelected)
        tryVerify(function () { return seen(byName("mobileBox")) }, patience, "the mobile box")
        tryVerify(function () { return !seen(byName("tokenViewer")) }, patience, "the check's viewer hidden")
    }

    function test_unreachableServer() {
        const url = TestHelper.startStore({ code: code })
        const port = portOf(url)
        TestHelper.stopStore(true)
        openApp("en")
        waitForText("Can't communicate to the server (1)")
        const retry = waitForText("Retry")
        verify(!seen(byName("loginPanel")))
        shot("error-unreachable")
        // Still down: the retry fails the same way.
        failures.target = app.userController
        mouseClick(retry)
        failures.wait(patience)
        waitForText("Can't communicate to the server (1)")
        compare(TestHelper.startStore({ code: code, port: port }), url)
        clickText("Retry")
        // This store has never seen a sign-in: the user signs in and goes on.
        waitForLoginPanel()
        typeInto("mobileBox", mobile)
        keyClick(Qt.Key_Return)
        const cell = waitSeen("verifyCode")
        tryVerify(function () { return findChild(cell, "codeInput").activeFocus }, patience)
        TestHelper.typeText(cell, TestHelper.storeLastCode())
        keyClick(Qt.Key_Return)
        waitForHome()
    }

    // A store that takes the request and never answers: the transfer timeout ends the check.
    function test_neverAnsweringServer() {
        TestHelper.startStore({ code: code, timeoutMs: 2000, delayMs: 600000, faultPath: "user" })
        openApp("en")
        waitForText("Just a moment")
        waitForText("Can't communicate to the server (4)", false, patience + 10000)
        waitForText("Retry")
        verify(!seen(byName("loginPanel")))
        shot("error-timeout")
    }
}
