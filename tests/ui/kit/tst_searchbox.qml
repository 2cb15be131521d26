import QtQuick 2.15
import QtTest 1.15
import QmlComponents 1.0

TestCase {
    id: testCase
    name: "SearchBox"
    when: windowShown
    visible: true
    width: 400
    height: 100

    SearchBox {
        id: box
        width: 300
    }
    SignalSpy { id: searches; target: box; signalName: "doSearch" }
    SignalSpy { id: cancels; target: box; signalName: "cancel" }

    function init() {
        box.text = ""
        box.forceActiveFocus()
        searches.clear()
        cancels.clear()
    }

    function test_burstSearchesOnce() {
        keyClick(Qt.Key_A)
        TestHelper.typeText(box, "کتاب")
        compare(searches.count, 0)
        searches.wait(2000)
        compare(box.text, "aکتاب")
        // Nothing more after the one search.
        verify(!box.searchPending)
        compare(searches.count, 1)
    }

    function test_keys_data() {
        return [
            { tag: "Return", key: Qt.Key_Return, searches: 1, cancels: 0 },
            { tag: "Enter", key: Qt.Key_Enter, searches: 1, cancels: 0 },
            { tag: "Escape", key: Qt.Key_Escape, searches: 0, cancels: 1 }
        ]
    }

    function test_keys(data) {
        keyClick(Qt.Key_B)
        keyClick(data.key)
        compare(searches.count, data.searches)
        compare(cancels.count, data.cancels)
        // The pending automatic search is dropped.
        verify(!box.searchPending)
        compare(searches.count, data.searches)
    }

    function test_button() {
        box.text = "x"
        searches.wait()
        searches.clear()
        const button = findChild(box, "searchButton")
        mouseClick(button)
        searches.wait()
        compare(searches.count, 1)
    }

    // The button sits at the end of the text in either direction, switched there and back live,
    // at its own width.
    function test_buttonFollowsDirection() {
        const button = findChild(box, "searchButton")
        const width = button.width
        compare(button.x + button.width, box.width - 4)
        box.rtl = true
        compare(button.x, 4)
        box.rtl = false
        compare(button.width, width)
        compare(button.x + button.width, box.width - 4)
    }
}
