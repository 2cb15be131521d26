import QtQuick 2.15
import QtTest 1.15
import QmlComponents 1.0
import Styles 1.0

TestCase {
    id: testCase
    name: "AdvancedLoader"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: loaderComponent
        AdvancedLoader {
            anchors.fill: parent
            forwardEnterTransition: Transition {
                NumberAnimation { target: loaderView.enterLoader; property: "opacity"; from: 0; to: 1; duration: 50 }
            }
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }
    Component { id: pageA; Rectangle { objectName: "A"; color: "red" } }
    Component { id: pageB; Rectangle { objectName: "B"; color: "green" } }
    Component { id: pageC; Rectangle { objectName: "C"; color: "blue" } }

    property AdvancedLoader loaderView: null
    property string word: ""

    function init() {
        loaderView = createTemporaryObject(loaderComponent, testCase)
    }

    function spy(signalName) {
        return createTemporaryObject(spyComponent, testCase, { target: loaderView, signalName: signalName })
    }

    function test_firstPush() {
        const loaded = spy("loaded")
        let handed = null
        loaderView.push(pageA, AdvancedLoader.Forward, function (item) { handed = item })
        // Nothing was shown: the transition starts as soon as the page is ready.
        compare(loaded.count, 1)
        compare(handed.objectName, "A")
        verify(!loaderView.isTransitioned)
        tryCompare(loaderView, "isTransitioned", true)
        compare(loaderView.loadedItem.objectName, "A")
        verify(loaderView.loadedItem.activeFocus)
    }

    function test_quickPushes() {
        const transitioned = spy("transitioned")
        const shown = []
        loaderView.transitioned.connect(function () { shown.push(loaderView.loadedItem.objectName) })
        loaderView.push(pageA, AdvancedLoader.Forward)
        loaderView.push(pageB, AdvancedLoader.Forward)
        loaderView.push(pageC, AdvancedLoader.Backward)
        tryCompare(transitioned, "count", 2)
        // The first finished its transition; of the waiting ones only the latest was loaded.
        compare(shown, ["A", "C"])
        // Nothing waits any more: no third transition can come.
        verify(loaderView.isTransitioned)
        compare(loaderView.loadedItem.objectName, "C")
    }

    // Watches the transition under way: with the program's motion.
    function test_pushNothingEmpties() {
        Style.motion.scale = 1
        loaderView.push(pageA)
        compare(loaderView.loadedItem.objectName, "A")
        const old = loaderView.loadedItem
        loaderView.push(null, AdvancedLoader.Forward)
        // Emptying always runs the backward transitions: the leaving page fades out above.
        verify(!loaderView.isTransitioned)
        compare(loaderView.exitLoader.z, loaderView.backwardExitZ)
        tryCompare(loaderView, "isTransitioned", true)
        compare(loaderView.loadedItem, null)
        verify(!loaderView.enterLoader.item)
    }

    function cleanup() {
        Style.motion.scale = 0
    }

    // A page given by its address takes its initial values, bindings too; each push of the
    // same address makes a fresh page in whichever loader is free.
    function test_pushAddressWithValues_data() {
        return [{ tag: "at once", async: false }, { tag: "over frames", async: true }]
    }

    function test_pushAddressWithValues(data) {
        loaderView.async = data.async
        word = "one"
        const address = "qrc:/QmlComponents/PlainTextItem.qml"
        let handed = null
        loaderView.push(address, AdvancedLoader.Forward, function (item) { handed = item },
                        { objectName: "P", text: Qt.binding(function () { return testCase.word }) })
        tryCompare(loaderView, "isTransitioned", true)
        compare(handed, loaderView.loadedItem)
        compare(handed.objectName, "P")
        compare(handed.text, "one")
        word = "two"
        compare(handed.text, "two")
        for (const name of ["Q", "R"]) {
            loaderView.push(address, AdvancedLoader.Forward, null, { objectName: name })
            tryCompare(loaderView, "isTransitioned", true)
            compare(loaderView.loadedItem.objectName, name)
            compare(loaderView.loadedItem.text, "")
        }
    }

    function test_asyncPush() {
        loaderView.async = true
        const loaded = spy("loaded")
        loaderView.push(pageB, AdvancedLoader.Forward)
        loaded.wait()
        tryCompare(loaderView, "isTransitioned", true)
        compare(loaderView.loadedItem.objectName, "B")
    }
}
