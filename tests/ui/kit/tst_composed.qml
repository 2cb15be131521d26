import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import QmlComponents.Composed 1.0

Item {
    width: 500
    height: 300

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        id: wizardCase
        name: "Wizard"
        when: windowShown
        visible: true
        anchors.fill: parent

        Wizard {
            id: wizard
            anchors.fill: parent
            Component { Rectangle { objectName: "step0"; color: "red" } }
            Component { Rectangle { objectName: "step1"; color: "green" } }
        }

        function test_steps() {
            tryVerify(function () { return wizard.currentItem && wizard.currentItem.objectName === "step0" })
            wizard.currentIndex = 1
            tryVerify(function () { return wizard.currentItem && wizard.currentItem.objectName === "step1" })
            ignoreWarning("Wizard > invalid currentIndex: -1")
            wizard.currentIndex = -1
            tryCompare(wizard, "currentItem", null)
        }
    }

    TestCase {
        id: versionCase
        name: "VersionView"
        when: windowShown
        visible: true
        anchors.fill: parent

        VersionView {
            id: versionView
            version: "2.0.0.8"
        }

        function test_updateButton() {
            const button = findChild(versionView, "updateButton")
            verify(!button.visible)
            versionView.updateVersion = "2.1.0"
            tryVerify(function () { return button.visible })
            // It grows to its full width, the new text included.
            tryVerify(function () { return button.width === button.implicitWidth && button.implicitWidth > 100 }, 3000)
            const clicks = createTemporaryObject(spyComponent, versionCase, { target: versionView, signalName: "performUpdateClicked" })
            mouseClick(button)
            clicks.wait()
            versionView.updateVersion = ""
            tryVerify(function () { return !button.visible })
        }
    }

    TestCase {
        id: autoCase
        name: "AutoIconButton"
        when: windowShown
        visible: true
        anchors.fill: parent

        Component {
            id: autoComponent
            AutoIconButton { duration: 300 }
        }

        function test_clicksItself() {
            const button = createTemporaryObject(autoComponent, autoCase)
            const lazy = createTemporaryObject(spyComponent, autoCase, { target: button, signalName: "lazyClicked" })
            lazy.wait(3000)
            compare(lazy.count, 1)
            button.reset()
            lazy.wait(3000)
            compare(lazy.count, 2)
        }

        // Covered by another page it can't be read: it waits, and no animation keeps frames coming.
        function test_waitsWhileHidden() {
            const holder = createTemporaryObject(holderComponent, autoCase)
            const button = autoComponent.createObject(holder)
            const lazy = createTemporaryObject(spyComponent, autoCase, { target: button, signalName: "lazyClicked" })
            tryVerify(function () { return button.progress > 0 })
            holder.visible = false
            const kept = button.progress
            const frames = createTemporaryObject(spyComponent, autoCase, { target: button.Window.window, signalName: "frameSwapped" })
            wait(600)
            compare(lazy.count, 0)
            compare(button.progress, kept)
            verify(frames.count <= 2, "frames while hidden: " + frames.count)
            holder.visible = true
            lazy.wait(3000)
            compare(lazy.count, 1)
        }

        // Made under a hidden page, it starts once shown.
        function test_madeHidden() {
            const holder = createTemporaryObject(holderComponent, autoCase, { visible: false })
            const button = autoComponent.createObject(holder)
            const lazy = createTemporaryObject(spyComponent, autoCase, { target: button, signalName: "lazyClicked" })
            wait(600)
            compare(lazy.count, 0)
            compare(button.progress, 0)
            holder.visible = true
            lazy.wait(3000)
            compare(lazy.count, 1)
        }

        Component {
            id: holderComponent
            Item { anchors.fill: parent }
        }

        function test_stopped() {
            const button = createTemporaryObject(autoComponent, autoCase)
            const lazy = createTemporaryObject(spyComponent, autoCase, { target: button, signalName: "lazyClicked" })
            button.stop()
            // Without its progress running nothing can click it.
            verify(!button.running)
            compare(button.progress, 0)
            compare(lazy.count, 0)
        }
    }
}
