import QtQuick 2.15
import QtTest 1.15
import QmlComponents 1.0
import Styles 1.0

// Buttons act on the click (clicked) and flash after it; lazyClicked comes when the flash ends.
// A double click is one action; a press dragged out flashes but does not act. A test of the
// flash itself: it runs with the program's motion.
TestCase {
    id: testCase
    name: "Buttons"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: buttonComponent
        PrimaryButton { x: 50; y: 50; text: "Go" }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    function initTestCase() {
        Style.motion.scale = 1
    }

    function cleanupTestCase() {
        Style.motion.scale = 0
    }

    function makeButton(properties) {
        const button = createTemporaryObject(buttonComponent, testCase, properties || {})
        const clicked = createTemporaryObject(spyComponent, testCase, { target: button, signalName: "clicked" })
        const lazy = createTemporaryObject(spyComponent, testCase, { target: button, signalName: "lazyClicked" })
        return { button: button, clicked: clicked, lazy: lazy }
    }

    function test_states() {
        const t = makeButton()
        compare(t.button.state, "normal")
        mouseMove(t.button, 5, 5)
        tryCompare(t.button, "state", "hover")
        mousePress(t.button, 5, 5)
        compare(t.button.state, "press")
        mouseRelease(t.button, 5, 5)
        compare(t.button.state, "hover")
        t.lazy.wait()
        compare(t.clicked.count, 1)
        mouseMove(testCase, 300, 250)
        tryCompare(t.button, "state", "normal")
    }

    function test_click_data() {
        return [
            { tag: "released inside", releaseX: 5, clicks: 1, state: "hover" },
            { tag: "dragged out", releaseX: 300, clicks: 0, state: "normal" }
        ]
    }

    function test_click(data) {
        const t = makeButton()
        mousePress(t.button, 5, 5)
        mouseMove(t.button, data.releaseX, 5)
        mouseRelease(t.button, data.releaseX, 5)
        compare(t.button.state, data.state)
        compare(t.clicked.count, data.clicks)
        // clicked comes at once; lazyClicked only when the flash ends.
        compare(t.lazy.count, 0)
        t.lazy.wait()
        compare(t.lazy.count, 1)
        compare(t.clicked.count, data.clicks)
    }

    function test_checkedToggle() {
        const t = makeButton({ togglable: true })
        mouseClick(t.button, 5, 5)
        verify(t.button.checked)
        compare(t.button.state, "hover_checked")
        t.lazy.wait()
        // The keyboard toggles as the pointer does.
        t.button.forceActiveFocus()
        keyClick(Qt.Key_Space)
        verify(!t.button.checked)
        compare(t.clicked.count, 2)
    }

    // The second click of a double click is part of it: one action, one flash to its end.
    function test_doubleClick() {
        const t = makeButton()
        mouseDoubleClickSequence(t.button, 5, 5)
        compare(t.clicked.count, 1)
        compare(t.lazy.count, 0)
        t.lazy.wait()
        compare(t.lazy.count, 1)
        compare(t.clicked.count, 1)
    }

    // Without a pointer (keys, a self-clicking button) the action comes at once, then the flash.
    function test_simulateClick() {
        const t = makeButton()
        mouseMove(testCase, 300, 250)
        t.button.simulateClick()
        compare(t.clicked.count, 1)
        compare(t.lazy.count, 0)
        t.lazy.wait()
        compare(t.lazy.count, 1)
        compare(t.button.state, "normal")
        t.button.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(t.clicked.count, 2)
    }
}
