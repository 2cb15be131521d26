import QtQuick 2.15
import QtTest 1.15
import QLocale 2.15
import lumelo.controllers 1.0
import "../common"

// Drives the program to its home page as a person does: the real main window and controllers
// against the devstore the test starts, signed in ahead so that the stored token takes the
// intro page straight to the home page. Lookups go by what is on screen.
ScreenTestCase {
    id: testCase

    property var app: null
    // "en" or "fa", for the names of the screenshots.
    property string language: "en"
    readonly property string mobile: "09120000000"
    // The intro and the arrival animations take some 9 s; loaded machines are slower.
    readonly property int patience: 30000

    visible: true

    Component {
        id: signerComponent

        UserController {}
    }

    SignalSpy {
        id: spy
    }

    // Starts the store and signs its user in through a controller of our own.
    function startSignedIn(options) {
        const url = TestHelper.startStore(options || { demo: true })
        verify(url !== "", "the store starts")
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

    // Opens the program window; lang "fa" or "en" is applied first, none keeps the stored one.
    function openApp(lang) {
        const component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        app = component.createObject(null, { startMaximized: false })
        verify(app !== null)
        if (lang)
            app.appController.language = lang === "fa" ? QLocaleLanguage.Persian : QLocaleLanguage.English
        language = app.appController.isRtl ? "fa" : "en"
        // Tests run side by side on one display: events go to the window itself, whether or
        // not it is the active one.
        app.requestActivate()
        return app
    }

    function closeApp() {
        if (app) {
            app.close()
            app.destroy()
            app = null
        }
        wait(0)
    }

    function page() {
        return app ? app.pageLoader.loadedItem : null
    }

    // Opens the program and waits for the home page's arrival and its shelves.
    function openHome(lang) {
        openApp(lang)
        // A signed-in start shows the shelves at once: the window must take input by then.
        tryVerify(function () { return app.active }, patience, "the window is active")
        tryVerify(function () { return page() && page().objectName === "homePage" }, patience, "the home page")
        tryVerify(function () { return seen(byName("header")) && byName("homeContent").opacity === 1 }, patience,
                  "the home page has arrived")
        waitForShelves()
    }

    function waitForShelves() {
        tryVerify(function () { return seen(byName("bookList")) && shelfList().children.length > 0 }, patience,
                  "the shelves")
    }

    function byName(name) {
        return findChild(app.contentItem, name)
    }

    // In the dialogs and the drawer too (they live in the window's overlay).
    function inOverlay(name) {
        return findChild(app.overlay, name)
    }

    // The item of that name shown in full, in the window or its overlay; null if none is.
    function shownItem(name, root) {
        if (!root)
            return shownItem(name, app.contentItem) || shownItem(name, app.overlay)
        const children = root.children || []
        for (let i = 0; i < children.length; ++i) {
            if (children[i].objectName === name && settled(children[i]))
                return children[i]
            const found = shownItem(name, children[i])
            if (found)
                return found
        }
        return null
    }

    // Clicks the item of that name once it is shown in full.
    function clickShown(name) {
        let item = null
        tryVerify(function () { item = shownItem(name); return item !== null }, patience, "on screen: " + name)
        mouseClick(item)
    }

    function shelfList() {
        return byName("shelfList")
    }

    function cover(bookId) {
        return findChild(shelfList(), "book_" + bookId)
    }

    function textOnScreen(text, partial) {
        return findText(app.contentItem, text, partial) || findText(app.overlay, text, partial)
    }

    function waitForText(text, partial, timeout) {
        let found = null
        tryVerify(function () {
            found = textOnScreen(text, partial)
            return found !== null
        }, timeout || patience, "text on screen: " + text)
        return found
    }

    // Clicks an item as a person does, once it is on screen and its animations allow.
    function click(item) {
        verify(item, "an item to click")
        tryVerify(function () { return settled(item) }, patience, "on screen: " + item.objectName)
        mouseClick(item)
    }

    // Scrolls the shelves so that the book's cover is in view, then clicks it. The shelves
    // may make their covers anew as they scroll: the one to click is the one in view now.
    function clickBook(bookId) {
        const list = byName("bookList")
        let shown = null
        tryVerify(function () {
            shown = cover(bookId)
            if (!shown)
                return false
            const at = shown.mapToItem(list, 0, 0)
            if (at.x < 0 || at.x + shown.width > list.width) {
                const x = shown.mapToItem(list.contentItem, 0, 0).x
                list.contentX = Math.max(0, Math.min(x - 50, list.contentWidth - list.width))
                return false
            }
            return shown.loaded && seen(shown)
        }, patience, "the cover of book " + bookId + " in view")
        mouseClick(shown)
    }

    // Once every cover on the shelves has faded in.
    function screenshot(name) {
        tryVerify(function () {
            const list = shelfList()
            if (!list || !seen(list))
                return true
            for (let i = 0; i < list.children.length; ++i) {
                const body = findChild(list.children[i], "coverBody")
                if (body && body.opacity < 1 && !list.children[i].failed)
                    return false
            }
            return true
        }, patience, "the covers have faded in")
        saveShot(app.contentItem, "home-" + name + "-" + language)
    }

    // The library and details requests the store got.
    function contentRequestCount() {
        return TestHelper.storeReceivedPaths().filter(function (p) { return p.indexOf("my_content") >= 0 }).length
    }
}
