import QtQuick 2.15
import QtTest 1.15

// Signing in from the login panel: by mobile or e-mail with the code the store sends, a wrong
// code, going back, Persian digits, what is typed or answered and the texts it gets.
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
        // Incomplete: Return and the button say so under the field and send nothing.
        const logins = createTemporaryObject(loginSpy, testCase, { target: app.userController })
        keyClick(Qt.Key_Return)
        waitForText("A mobile number has 11 digits, like 09121234567")
        clickText("Submit")
        compare(logins.count, 0)
        compare(count(TestHelper.storeReceivedPaths(), "2/login"), 0)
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

    // What is typed, or what the store answers, and what the person then reads; whether a
    // request went out.
    function test_messages_data() {
        const digits = "A mobile number has 11 digits, like 09121234567"
        const unknownMobile = "No account has this mobile number. Check it, or sign up in the shop."
        return [
            { tag: "empty number", typed: "", text: "Enter your mobile number", sent: false },
            { tag: "letters in a number", typed: "0912abc0000", text: "A mobile number has only digits", sent: false },
            { tag: "short number", typed: "0912", text: digits, sent: false },
            { tag: "persian digits, spaced", typed: "۰۹۱۲ ۰۰۰ ۰۰۰۰", signsIn: true, sent: true },
            { tag: "+98 and dashes", typed: "+98 912-000-0000", signsIn: true, sent: true },
            { tag: "0098", typed: "0098912 000 0000", signsIn: true, sent: true },
            { tag: "unknown number", typed: "09121111111", text: unknownMobile, sent: true },
            { tag: "limit", typed: mobile, fault: { failStatus: 403, faultPath: "2/login" },
              text: "Reached to the limit of sending verify code. (FKQ403LKP91)", sent: true },
            { tag: "unreachable", typed: mobile, fault: { drop: true, faultPath: "2/login" },
              text: "Can't communicate to the server (", partial: true, retry: true, sent: true },
            { tag: "empty address", email: true, typed: "", text: "Enter your e-mail address", sent: false },
            { tag: "address without @", email: true, typed: "reader", text: "An e-mail address has an @, like reader@lumelo.app", sent: false },
            { tag: "address without domain", email: true, typed: "reader@example",
              text: "Add the domain after the @, like @lumelo.app", sent: false },
            { tag: "address with a space", email: true, typed: "rea der@example.org", text: "This is not an e-mail address", sent: false },
            { tag: "capitals", email: true, typed: " Reader@Example.org", signsIn: true, sent: true },
            { tag: "unknown address", email: true, typed: "nobody@example.org",
              text: "No account has this e-mail address. Check it, or sign up in the shop.", sent: true }
        ]
    }

    function test_messages(data) {
        const panel = openAtLogin("en")
        const name = data.email ? "emailBox" : "mobileBox"
        if (data.email) {
            clickText("Login by Email")
            tryVerify(function () { return panel.emailSelected })
        }
        const box = typeInto(name, data.typed)
        if (data.fault)
            TestHelper.setStoreFault(data.fault)
        const form = byName("loginTabs").mapToItem(null, 0, 0)
        keyClick(Qt.Key_Return)
        if (data.signsIn) {
            const verifyPanel = waitForVerifyPanel()
            compare(findChild(verifyPanel, "verifyPrompt").text,
                    "Enter sent code to the <b>" + (data.email ? email : mobile) + "</b>")
        } else {
            waitForText(data.text, data.partial)
            waitForLoginPanel()
            compare(box.text, data.typed)
            // The message takes no room from the form.
            const now = byName("loginTabs").mapToItem(null, 0, 0)
            compare(now.y, form.y)
            compare(seen(byName("messageRetry")), !!data.retry)
        }
        const sent = count(TestHelper.storeReceivedPaths(), "2/login")
        compare(sent > 0, data.sent)
        if (data.retry) {
            TestHelper.setStoreFault({})
            mouseClick(byName("messageRetry"))
            waitForVerifyPanel()
            verify(count(TestHelper.storeReceivedPaths(), "2/login") > sent)
        }
    }

    function test_messagePictures_data() {
        const rows = []
        const texts = [{ lang: "en", hint: "A mobile number has 11 digits", unknown: "No account has this mobile number" },
                       { lang: "fa", hint: "شمارهٔ موبایل ۱۱ رقم دارد", unknown: "حسابی با این شمارهٔ موبایل نیست" }]
        for (const size of [[800, 600], [1000, 800], [1920, 1080]]) {
            for (const t of texts)
                rows.push({ tag: size[0] + "x" + size[1] + " " + t.lang, lang: t.lang, hint: t.hint, unknown: t.unknown,
                            w: size[0], h: size[1] })
        }
        return rows
    }

    // A hint under the field and the store's answer under the form, in both languages, at
    // the sizes people use.
    function test_messagePictures(data) {
        openAtLogin(data.lang)
        app.width = data.w
        app.height = data.h
        tryVerify(function () { return app.contentItem.width === data.w && app.contentItem.height === data.h }, patience)
        const size = "-" + data.w + "x" + data.h
        const box = typeInto("mobileBox", "0912")
        keyClick(Qt.Key_Return)
        waitForText(data.hint, true)
        shot("signin-messages-hint" + size, true)
        box.selectAll()
        keyClick(Qt.Key_Backspace)
        TestHelper.typeText(box, "09121111111")
        keyClick(Qt.Key_Return)
        waitForText(data.unknown, true)
        waitForLoginPanel()
        shot("signin-messages-store" + size, true)
    }

    function test_messagesClearOnTabChange() {
        const panel = openAtLogin("en")
        typeInto("mobileBox", "")
        keyClick(Qt.Key_Return)
        const hint = waitForText("Enter your mobile number")
        clickText("Login by Email")
        tryVerify(function () { return !seen(hint) && panel.hint === "" })
        typeInto("emailBox", "nobody@example.org")
        keyClick(Qt.Key_Return)
        const message = waitForText("No account has this e-mail address", true)
        waitForLoginPanel()
        clickText("Login by Mobile")
        tryVerify(function () { return !seen(message) && panel.errorMessage === "" })
    }

    function test_loginErrors_data() {
        return [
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
