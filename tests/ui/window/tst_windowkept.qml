import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../common"

// The program window comes back where and as large as it was left, maximised if it was,
// and on a screen that is there.
ScreenTestCase {
    id: testCase

    property var app: null

    name: "WindowKept"
    visible: true

    function initTestCase() {
        verify(TestHelper.startStore({ demo: true }) !== "")
    }

    // A start of the program as the program starts (maximised unless left otherwise).
    function start(maximized) {
        const component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        app = component.createObject(null, { startMaximized: maximized })
        verify(app !== null)
        tryVerify(function () { return app.visible }, 10000)
        return app
    }

    function stop() {
        app.close()
        app.destroy()
        app = null
    }

    function place(w, x, y, width, height) {
        w.x = x
        w.y = y
        w.width = width
        w.height = height
        tryVerify(function () { return w.x === x && w.y === y && w.width === width && w.height === height }, 10000)
    }

    function test_keptAcrossRestarts() {
        let w = start(true)
        // A first start opens maximised.
        tryCompare(w, "visibility", Window.Maximized)
        w.showNormal()
        tryCompare(w, "visibility", Window.Windowed)
        place(w, 130, 90, 820, 610)
        stop()

        w = start(true)
        compare(w.visibility, Window.Windowed)
        compare(Qt.rect(w.x, w.y, w.width, w.height), Qt.rect(130, 90, 820, 610))
        w.showMaximized()
        tryCompare(w, "visibility", Window.Maximized)
        stop()

        w = start(true)
        tryCompare(w, "visibility", Window.Maximized)
        stop()

        // Left on a screen that is not there at the next start: back on this one.
        w = start(false)
        compare(Qt.rect(w.x, w.y, w.width, w.height), Qt.rect(130, 90, 820, 610))
        place(w, Screen.width * 10, 90, 820, 610)
        stop()
        w = start(false)
        verify(w.x >= 0 && w.x < Screen.width, w.x)
        verify(w.y >= 0 && w.y < Screen.height, w.y)
        stop()
    }
}
