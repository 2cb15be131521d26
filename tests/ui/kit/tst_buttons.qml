import QtQuick 2.15
import QtTest 1.15
import QmlComponents 1.0

// Buttons act on lazyClicked, after their flash; a press dragged out still flashes.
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
    }

    function test_simulateClick() {
        const t = makeButton()
        t.button.simulateClick()
        compare(t.button.state, "press")
        t.lazy.wait()
        compare(t.lazy.count, 1)
        compare(t.clicked.count, 0)
        compare(t.button.state, "normal")
    }
}
