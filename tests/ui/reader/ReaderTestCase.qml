import QtQuick 2.15
import QtTest 1.15
import lumelo.testsupport 1.0
import "../common"

// Opens the real reader screen (file reader, container element, document engine) on a URL,
// as the home screen does, and reads what a person sees.
ScreenTestCase {
    id: testCase

    property var reader: null
    readonly property alias files: testFiles
    // Books open in the background; loaded machines are slow.
    readonly property int patience: 30000

    width: 1000
    height: 700
    visible: true

    TestFiles {
        id: testFiles
    }

    SignalSpy {
        id: exitSpy

        signalName: "exit"
    }

    property alias exitSpy: exitSpy

    function openReader(url, properties) {
        const component = Qt.createComponent("qrc:/Reader.qml")
        verify(component.status === Component.Ready, component.errorString())
        const initial = { source: url, width: testCase.width, height: testCase.height, title: "" }
        for (const key in properties)
            initial[key] = properties[key]
        reader = createTemporaryObject(component, testCase, initial)
        verify(reader !== null)
        exitSpy.clear()
        exitSpy.target = reader
        reader.forceActiveFocus()
        reader.load()
        return reader
    }

    function closeReader() {
        if (reader)
            reader.destroy()
        reader = null
        wait(0)
    }

    function cleanup() {
        closeReader()
    }

    function byName(name, root) {
        return findChild(root || reader, name)
    }

    function waitSeen(name, root) {
        tryVerify(function () { return seen(byName(name, root)) }, patience, name + " shown")
        return byName(name, root)
    }

    function waitForText(text) {
        let found = null
        tryVerify(function () {
            found = findText(reader, text, true)
            return found !== null
        }, patience, "text on screen: " + text)
        return found
    }

    function pdfReader() {
        return byName("pdfReader")
    }

    // The page view of page index of the main list, once its delegate exists.
    function pageView(index) {
        const wrapper = byName("page" + index)
        return wrapper ? findChild(wrapper, "pageView") : null
    }

    // A page is on screen when its image reached the scene graph (PageView.Loaded = 3); the
    // reader's controls come after the first.
    function waitForPage(index) {
        tryVerify(function () {
            const view = pageView(index)
            return view !== null && view.loadState === 3 && seen(view) && readerReady(view)
        }, patience, "page " + index + " on screen")
        return pageView(index)
    }

    // The reader's way back: the failure panel (host or reader) with Cancel.
    function failurePanel() {
        const host = byName("loadingViewer")
        if (seen(host) && host.state === "fail")
            return host
        const inner = byName("docLoadingViewer")
        return seen(inner) && inner.state === "fail" ? inner : null
    }

    function waitForFailure() {
        tryVerify(function () { return failurePanel() !== null }, patience, "a failure shown")
        return failurePanel()
    }
}
