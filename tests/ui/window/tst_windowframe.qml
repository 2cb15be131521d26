import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import QmlInternalPages.WindowFrame 1.0

// The controls of the frameless window: buttons, the move strip and the resize grips.
TestCase {
    id: testCase

    name: "WindowFrame"
    when: windowShown

    property var win: null

    Component {
        id: windowComponent

        Window {
            width: 600
            height: 400
            flags: Qt.Window | Qt.FramelessWindowHint
            visible: true
            color: "#f3f3f3"

            property alias frame: frame

            WindowFrame {
                id: frame

                anchors.fill: parent
            }
        }
    }

    function init() {
        win = createTemporaryObject(windowComponent, testCase)
        waitForRendering(win.contentItem)
    }

    function test_maximiseAndRestore() {
        const button = findChild(win.frame, "maximizeButton")
        mouseClick(button)
        tryCompare(win, "visibility", Window.Maximized)
        verify(win.frame.maximized)
        // Resizing a maximised window makes no sense: the grips go away.
        verify(!findChild(win.frame, "resize" + Qt.LeftEdge).visible)
        mouseClick(button)
        tryVerify(function () { return win.visibility !== Window.Maximized })
        verify(findChild(win.frame, "resize" + Qt.LeftEdge).visible)
    }

    function test_doubleClickOnTheStrip() {
        const strip = findChild(win.frame, "moveStrip")
        verify(strip.height <= 12)
        mouseDoubleClickSequence(strip, strip.width / 2, strip.height - 2)
        tryCompare(win, "visibility", Window.Maximized)
        mouseDoubleClickSequence(strip, strip.width / 2, strip.height - 2)
        tryVerify(function () { return win.visibility !== Window.Maximized })
    }

    function test_minimiseAndClose() {
        mouseClick(findChild(win.frame, "minimizeButton"))
        tryCompare(win, "visibility", Window.Minimized)
        win.showNormal()
        mouseClick(findChild(win.frame, "closeButton"))
        tryCompare(win, "visible", false)
    }

    function test_gripsOnEveryEdgeAndCorner_data() {
        return [
            { tag: "top", edges: Qt.TopEdge },
            { tag: "bottom", edges: Qt.BottomEdge },
            { tag: "left", edges: Qt.LeftEdge },
            { tag: "right", edges: Qt.RightEdge },
            { tag: "top left", edges: Qt.TopEdge | Qt.LeftEdge },
            { tag: "bottom right", edges: Qt.BottomEdge | Qt.RightEdge },
            { tag: "top right", edges: Qt.TopEdge | Qt.RightEdge },
            { tag: "bottom left", edges: Qt.BottomEdge | Qt.LeftEdge }
        ]
    }

    function test_gripsOnEveryEdgeAndCorner(data) {
        const grip = findChild(win.frame, "resize" + data.edges)
        verify(grip.visible)
        const touchesLeft = grip.x === 0
        const touchesRight = grip.x + grip.width === win.width
        const touchesTop = grip.y === 0
        const touchesBottom = grip.y + grip.height === win.height
        compare(touchesLeft, (data.edges & Qt.LeftEdge) !== 0 || !(data.edges & Qt.RightEdge))
        compare(touchesRight, (data.edges & Qt.RightEdge) !== 0 || !(data.edges & Qt.LeftEdge))
        compare(touchesTop, (data.edges & Qt.TopEdge) !== 0 || !(data.edges & Qt.BottomEdge))
        compare(touchesBottom, (data.edges & Qt.BottomEdge) !== 0 || !(data.edges & Qt.TopEdge))
        // Pressing asks the window manager to resize; without one nothing happens, and
        // nothing breaks.
        mousePress(grip, grip.width / 2, grip.height / 2)
        mouseRelease(grip, grip.width / 2, grip.height / 2)
    }

    function test_buttonsMirrorInRightToLeft() {
        const buttons = findChild(win.frame, "captionButtons")
        compare(buttons.x + buttons.width, win.width)
        win.frame.rtl = true
        compare(buttons.x, 0)
    }
}
