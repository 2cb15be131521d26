import QtQuick 2.15
import QtTest 1.15

// What every screen test asks of the items on screen, as a person sees them.
TestCase {
    id: screenTest

    property bool screenshotsSkipped: false

    // Shown all the way up to the window, each item at least that opaque and laid out: with
    // no motion, a state change and the click that follows can come before the next frame has
    // placed the items a person would see.
    function shownUp(item, leastOpacity) {
        for (let it = item; it; it = it.parent) {
            if (!it.visible || it.opacity < leastOpacity || it.opacity <= 0 || isPolishScheduled(it))
                return false
        }
        return item !== null && item !== undefined
    }

    // Visible to a person: shown, not transparent, all the way up to the window.
    function seen(item) {
        return shownUp(item, 0)
    }

    // A reader makes its bars, panels and menus once its first page is on screen: false
    // while the reader that holds item has not made them yet.
    function readerReady(item) {
        for (let it = item; it; it = it.parent) {
            if (it.chromeShown !== undefined)
                return it.chromeShown
        }
        return true
    }

    // Shown in full: every item up to the window is opaque (animations have ended).
    function settled(item) {
        return shownUp(item, 1)
    }

    // Saves what item shows as <LUMELO_SCREENSHOTS_DIR>/<name>.png, and fails unless the file
    // holds the picture. Without a folder (scripts/screenshots sets one) it says so, once.
    function saveShot(item, name) {
        if (TestHelper.screenshotsDir() === "") {
            if (!screenshotsSkipped)
                console.info("screenshots skipped: LUMELO_SCREENSHOTS_DIR is not set")
            screenshotsSkipped = true
            return
        }
        verify(TestHelper.saveScreenshot(item, name), "screenshot " + name)
    }

    // A drawer at the end of its slide, which can stop a hair short of it.
    function drawerOpen(drawer) {
        return drawer !== null && drawer.opened && drawer.position > 0.999
    }

    // The first item seen under root whose text is text (or contains it, with partial).
    function findText(root, text, partial) {
        if (!root)
            return null
        const children = root.children || []
        for (let i = 0; i < children.length; ++i) {
            const child = children[i]
            if (typeof child.text === "string" && (partial ? child.text.indexOf(text) >= 0 : child.text === text)
                    && seen(child))
                return child
            const found = findText(child, text, partial)
            if (found)
                return found
        }
        return null
    }

    // The tests start once the window shows, from the event loop. Started by a binding
    // (when: windowShown) they would run inside that binding's update, and the program's
    // retranslation as a test opens it (every binding evaluated again) would find the binding
    // busy and report a loop.
    when: false
    onWindowShownChanged: {
        if (windowShown)
            Qt.callLater(function () { screenTest.when = true })
    }
}
