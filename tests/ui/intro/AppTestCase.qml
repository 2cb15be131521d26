import QtQuick 2.15
import QtTest 1.15
import lumelo.controllers 1.0
import QLocale 2.15
import "../common"

// Drives the whole program as a person does: the real main window with its controllers
// against the devstore the test starts. Lookups go by what is on screen (texts, visibility).
ScreenTestCase {
    id: testCase

    // The open program window, or null.
    property var app: null
    property var appComponent: null
    // "en" or "fa", for the names of the screenshots.
    property string language: "en"
    readonly property string mobile: "09120000000"
    readonly property string email: "reader@example.org"
    readonly property string code: "123456"
    // Generous: a loaded machine running many tests at once; a passing test never waits it out.
    readonly property int patience: 20000

    visible: true

    Component {
        id: signerComponent

        UserController {}
    }

    SignalSpy {
        id: spy
    }

    // Opens the program window, in English or Persian.
    // created(window), if given, runs as soon as the window exists, before its first page has
    // loaded.
    function openApp(lang, created) {
        language = lang || "en"
        if (!appComponent)
            appComponent = Qt.createComponent("qrc:/main.qml")
        verify(appComponent.status === Component.Ready, appComponent.errorString())
        app = appComponent.createObject(null, { startMaximized: false })
        verify(app !== null)
        if (created)
            created(app)
        app.appController.language = language === "fa" ? QLocaleLanguage.Persian : QLocaleLanguage.English
        compare(app.appController.isRtl, language === "fa")
        app.requestActivate()
        tryVerify(function () { return app.active }, 5000)
        return app
    }

    function closeApp() {
        if (!app)
            return
        const closing = app
        app = null
        closing.close()
        closing.destroy()
        // The window and its scene graph go on the next turns of the event loop.
        tryVerify(function () { return closing === null || closing.contentItem === undefined }, 5000)
        wait(0)
    }

    function cleanupTestCase() {
        if (appComponent)
            appComponent.destroy()
        appComponent = null
        wait(0)
    }

    function cleanup() {
        closeApp()
        TestHelper.stopStore()
        TestHelper.clearSettings()
    }

    // Signs the store's user in through a controller of its own, so the program finds a
    // stored valid token.
    function signInAhead() {
        const signer = createTemporaryObject(signerComponent, testCase)
        spy.clear()
        spy.target = signer
        spy.signalName = "loginSucceed"
        signer.login(mobile, UserController.SMS)
        spy.wait(10000)
        spy.clear()
        spy.signalName = "verifySucceed"
        signer.verify(mobile, TestHelper.storeLastCode())
        spy.wait(10000)
        verify(signer.userData.token !== "")
        signer.destroy()
    }

    function page() {
        return app ? app.pageLoader.loadedItem : null
    }

    function byName(name) {
        return findChild(app.contentItem, name)
    }

    // The texts on screen, for the failure messages.
    function visibleTexts(root) {
        let texts = []
        const children = root ? root.children || [] : []
        for (let i = 0; i < children.length; ++i) {
            const child = children[i]
            if (typeof child.text === "string" && child.text !== "" && seen(child))
                texts.push(child.text)
            texts = texts.concat(visibleTexts(child))
        }
        return texts
    }

    function waitForText(text, partial, timeout) {
        let found = null
        try {
            tryVerify(function () {
                found = findText(app.contentItem, text, partial)
                return found !== null
            }, timeout || patience, "text on screen: " + text)
        } catch (e) {
            console.warn("on screen:", JSON.stringify(visibleTexts(app.contentItem)), "page state:", page() ? page().state : "")
            throw e
        }
        return found
    }

    function waitSeen(name, timeout) {
        tryVerify(function () { return seen(byName(name)) }, timeout || patience, name + " shown")
        return byName(name)
    }

    function clickText(text) {
        const item = waitForText(text)
        mouseClick(item)
        return item
    }

    // The home page: it shows the signed-in user's name.
    function waitForHome() {
        const name = waitSeen("fullName")
        tryVerify(function () { return name.text !== "" }, patience)
        tryVerify(function () { return app.pageLoader.isTransitioned }, patience)
        return name
    }

    function waitForLoginPanel() {
        const panel = waitSeen("loginPanel")
        tryVerify(function () { return panel.activeFocus }, patience, "login panel focused")
        return panel
    }

    // Types into the box of the shown tab once it has taken the focus.
    function typeInto(name, text) {
        const box = waitSeen(name)
        tryVerify(function () { return box.activeFocus }, patience, name + " focused")
        TestHelper.typeText(box, text)
        return box
    }

    // Saves the window as build/screenshots/<name>-<language>.png (when the test program runs by
    // its full path, as CTest starts it); the states shown in the documentation (docs) also go
    // where scripts/screenshots collects them.
    function shot(name, docs) {
        const file = name + "-" + language
        const program = Qt.application.arguments[0]
        if (program.startsWith("/")) {
            const path = program.substring(0, program.lastIndexOf("/bin/")) + "/screenshots/"
            UiUtilities.mkPath(path)
            let saved = false
            // The window's root item: its content item alone cannot be grabbed.
            verify(app.contentItem.parent.grabToImage(function (result) {
                saved = result.saveToFile(path + file + ".png")
            }))
            tryVerify(function () { return saved }, 10000, "screenshot " + file)
        }
        if (docs)
            saveShot(app.contentItem, file)
    }
}
