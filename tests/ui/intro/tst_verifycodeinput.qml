import QtQuick 2.15
import QtTest 1.15
import QmlComponents.Composed 1.0

// The one-time code cells, typed into as a person does.
TestCase {
    id: testCase

    name: "VerifyCodeInput"
    when: windowShown
    width: 500
    height: 120
    visible: true

    VerifyCodeInput {
        id: input

        anchors.centerIn: parent
        codeLength: 6
    }

    SignalSpy {
        id: applySpy

        target: input
        signalName: "apply"
    }

    function cell(index) {
        return findChild(input, "codeCell" + index)
    }

    function init() {
        input.codeLength = 6
        input.clear()
        applySpy.clear()
        mouseClick(cell(0))
        verify(input.activeFocus)
    }

    function test_typing_data() {
        return [
            { tag: "latin", typed: "123456", code: "123456" },
            { tag: "persian", typed: "۱۲۳۴۵۶", code: "123456" },
            { tag: "arabic-indic", typed: "٧٨٩", code: "789" },
            { tag: "letters swallowed", typed: "1a2-b3", code: "123" },
            { tag: "never longer than the cells", typed: "12345678", code: "123458" }
        ]
    }

    function test_typing(data) {
        TestHelper.typeText(input, data.typed)
        compare(input.code, data.code)
        compare(cell(0).digit, data.code.charAt(0))
    }

    function test_backspaceEmptiesTheCellInPlace() {
        TestHelper.typeText(input, "1234")
        mouseClick(cell(1))
        keyClick(Qt.Key_Backspace)
        compare(input.code, "134")
        compare(input.cursorCell, 1)
        // Past the last digit it deletes as usual.
        mouseClick(cell(5))
        compare(input.cursorCell, 3)
        keyClick(Qt.Key_Backspace)
        compare(input.code, "13")
    }

    function test_lastCellIsReplaced() {
        TestHelper.typeText(input, "123456")
        compare(input.cursorCell, 5)
        TestHelper.typeText(input, "9")
        compare(input.code, "123459")
        compare(input.cursorCell, 5)
    }

    function test_tabMovesTheCursor() {
        TestHelper.typeText(input, "123")
        compare(input.cursorCell, 3)
        for (let i = 0; i < 4; ++i)
            keyClick(Qt.Key_Backtab)
        compare(input.cursorCell, 0)
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Tab)
        compare(input.cursorCell, 2)
        // Not past the typed digits, so no gap can open in the code.
        for (let j = 0; j < 4; ++j)
            keyClick(Qt.Key_Tab)
        compare(input.cursorCell, 3)
        verify(input.activeFocus)
    }

    function test_enterApplies() {
        TestHelper.typeText(input, "12")
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Enter)
        compare(applySpy.count, 2)
        compare(input.code, "12")
    }

    function test_cellsFollowTheLength() {
        input.codeLength = 4
        verify(cell(3) !== null)
        compare(findChild(input, "codeCell4"), null)
        compare(input.implicitWidth, 4 * 46 + 3 * 20)
        input.codeLength = 30
        verify(findChild(input, "codeCell19") !== null)
        compare(findChild(input, "codeCell20"), null)
    }
}
