import QtQuick 2.15
import QtTest 1.15

// Signing in from the login panel: by mobile or e-mail with the code the store sends, a wrong
// code, going back, Persian digits, Enter with an incomplete number and the error texts.
AppTestCase {
    id: testCase

    name: "IntroSignIn"

    Component {
        id: loginSpy

        SignalSpy { signalName: "loggingIn" }
    }

    function count(paths, part) {
        return paths.filter(function (p) { return p.indexOf(part) >= 0 }).length
    }

    // To the login panel: no stored token, so the store rejects the check.
    function openAtLogin(lang) {
        TestHelper.startStore({ code: code })
        openApp(lang)
        return waitForLoginPanel()
    }

    function waitForVerifyPanel() {
        const panel = waitSeen("verifyPanel")
        const input = findChild(panel, "codeInput")
        tryVerify(function () { return input.activeFocus }, patience, "code input focused")
        return panel
    }

    function test_signIn_data() {
        return [
            { tag: "mobile", email: false },
            { tag: "e-mail", email: true }
        ]
    }

    function test_signIn(data) {
        const panel = openAtLogin("en")
        const account = data.email ? email : mobile
        if (data.email) {
            clickText("Login by Email")
            tryVerify(function () { return panel.emailSelected })
            typeInto("emailBox", account)
        } else {
            typeInto("mobileBox", account)
        }
        keyClick(Qt.Key_Return)
        const verifyPanel = waitForVerifyPanel()
        compare(findChild(verifyPanel, "verifyPrompt").text, "Enter sent code to the <b>" + account + "</b>")
        compare(findChild(verifyPanel, "verifyCode").codeLength, 6)
        TestHelper.typeText(verifyPanel, TestHelper.storeLastCode())
        const before = count(TestHelper.storeReceivedPaths(), "3/user")
        clickText("Submit")
        waitForHome()
        // The new token was checked once more before the home page came.
        verify(count(TestHelper.storeReceivedPaths(), "3/user") > before)
    }

    function test_wrongCodeThenBack() {
        openAtLogin("en")
        typeInto("mobileBox", mobile)
        clickText("Submit")
        const verifyPanel = waitForVerifyPanel()
        TestHelper.typeText(verifyPanel, "000000")
        keyClick(Qt.Key_Return)
        waitForText("The verify code is invalid or expired. Try again later (FKQ400LKP72)")
        compare(verifyPanel.code, "000000")
        verify(seen(verifyPanel))
        clickText("Back")
        const panel = waitForLoginPanel()
        compare(byName("mobileBox").text, mobile)
        compare(verifyPanel.code, "")
        compare(verifyPanel.errorMessage, "")
    }

    function test_persianDigitsAndEnter() {
        openAtLogin("en")
        const box = typeInto("mobileBox", "۰۹۱۲")
        compare(box.text, "0912")
        // Incomplete: Enter does nothing (a sign-in would have started at once), the button
        // sends it anyway.
        const logins = createTemporaryObject(loginSpy, testCase, { target: app.userController })
        keyClick(Qt.Key_Return)
        compare(logins.count, 0)
        compare(count(TestHelper.storeReceivedPaths(), "2/login"), 0)
        verify(seen(byName("loginPanel")))
        clickText("Submit")
        waitForText("An error occurred (FKQ", true)
        compare(count(TestHelper.storeReceivedPaths(), "2/login"), 1)
        compare(box.text, "0912")
        // A whole number typed in Persian digits signs in.
        box.selectAll()
        keyClick(Qt.Key_Backspace)
        TestHelper.typeText(box, "۰۹۱۲۰۰۰۰۰۰۰")
        compare(box.text, mobile)
        keyClick(Qt.Key_Return)
        const verifyPanel = waitForVerifyPanel()
        TestHelper.typeText(verifyPanel, "۱۲۳۴۵۶")
        compare(verifyPanel.code, "123456")
        keyClick(Qt.Key_Enter)
        waitForHome()
    }

    function test_capitalsCannotBeTyped() {
        const panel = openAtLogin("en")
        clickText("Login by Email")
        const box = typeInto("emailBox", "Reader@Example.org")
        compare(box.text, "eader@xample.org")
    }

    function test_loginErrors_data() {
        return [
            { tag: "limit", fault: { failStatus: 403, faultPath: "2/login" },
              text: "Reached to the limit of sending verify code. (FKQ403LKP91)" },
            { tag: "server", fault: { failStatus: 500, faultPath: "2/login" }, text: "An error occurred (FKQ500LKP97)" },
            { tag: "network", fault: { drop: true, faultPath: "2/login" }, text: "Can't communicate to the server (" }
        ]
    }

    function test_loginErrors(data) {
        openAtLogin("en")
        typeInto("mobileBox", mobile)
        TestHelper.setStoreFault(data.fault)
        clickText("Submit")
        waitForText(data.text, true)
        // Back on the panel, the number still in its box.
        waitForLoginPanel()
        compare(byName("mobileBox").text, mobile)
        if (data.tag === "limit")
            shot("login-error")
    }

    function test_verifyNetworkError() {
        openAtLogin("en")
        typeInto("mobileBox", mobile)
        keyClick(Qt.Key_Return)
        const verifyPanel = waitForVerifyPanel()
        TestHelper.setStoreFault({ drop: true, faultPath: "2/login" })
        TestHelper.typeText(verifyPanel, code)
        keyClick(Qt.Key_Return)
        waitForText("Can't communicate to the server (", true)
        tryVerify(function () { return seen(verifyPanel) })
        compare(verifyPanel.code, code)
    }
}
