import QtQuick 2.15
import Styles 1.0

// A one-time code typed into a row of round cells, one digit a cell. A hidden text input in
// overwrite mode holds the code; the cursor never goes past the last cell.
FocusScope {
    id: root

    property int codeLength: 4
    property alias code: input.text
    readonly property int cellSize: 46
    readonly property int cellSpacing: 20
    readonly property int maxCells: 20
    readonly property int cellCount: Math.max(0, Math.min(codeLength, maxCells))
    readonly property int cursorCell: Math.min(input.cursorPosition, codeLength - 1)
    property color cellColor: Style.activePalette.patternOnBack
    property color borderColor: "#d9d9d9"
    property color activeBorderColor: Style.activePalette.primary
    property color textColor: Style.activePalette.black
    // Shows the digits in Persian; the code itself stays in Latin digits.
    property bool persianDigits: false

    // Enter or Return.
    signal apply()

    function clear() {
        input.text = ""
        input.cursorPosition = 0
    }

    function focusCell(index) {
        input.forceActiveFocus()
        input.cursorPosition = Math.max(0, Math.min(index, input.text.length, codeLength - 1))
    }

    // Latin digit of a Persian or Arabic-Indic digit, or -1.
    function latinDigitOf(character) {
        if (!character || character.length !== 1)
            return -1
        const code = character.charCodeAt(0)
        if (code >= 0x06F0 && code <= 0x06F9)
            return code - 0x06F0
        if (code >= 0x0660 && code <= 0x0669)
            return code - 0x0660
        return -1
    }

    function handleKey(event) {
        const digit = latinDigitOf(event.text)
        if (digit >= 0) {
            // The nested key event reuses this event object: accept it afterwards.
            UiUtilities.keyPress(input, Qt.Key_0 + digit)
            event.accepted = true
            return
        }
        switch (event.key) {
        case Qt.Key_Enter:
        case Qt.Key_Return:
            event.accepted = true
            apply()
            return
        case Qt.Key_Tab:
            event.accepted = true
            input.cursorPosition = Math.min(input.cursorPosition + 1, input.text.length, codeLength - 1)
            return
        case Qt.Key_Backtab:
            event.accepted = true
            input.cursorPosition = Math.max(input.cursorPosition - 1, 0)
            return
        case Qt.Key_Backspace:
            // A filled cell is emptied in place; past the last digit it deletes as usual.
            if (input.cursorPosition < input.text.length) {
                event.accepted = true
                const position = input.cursorPosition
                input.remove(position, position + 1)
                input.cursorPosition = position
            }
            return
        case Qt.Key_Delete:
        case Qt.Key_Left:
        case Qt.Key_Right:
        case Qt.Key_Up:
        case Qt.Key_Down:
            return
        default:
            if (event.key >= Qt.Key_0 && event.key <= Qt.Key_9 && (event.modifiers & ~Qt.KeypadModifier) === 0)
                return
            event.accepted = true
        }
    }

    implicitWidth: cellCount * cellSize + Math.max(0, cellCount - 1) * cellSpacing
    implicitHeight: cellSize * 1.07

    TextInput {
        id: input

        objectName: "codeInput"
        // Kept out of sight but able to hold the focus.
        width: 1
        height: 1
        opacity: 0
        focus: true
        overwriteMode: true
        maximumLength: Math.max(0, root.codeLength)
        inputMethodHints: Qt.ImhDigitsOnly
        validator: RegularExpressionValidator {
            regularExpression: /[0-9]*/
        }
        Keys.onPressed: root.handleKey(event)
        onCursorPositionChanged: {
            if (root.codeLength > 0 && cursorPosition > root.codeLength - 1)
                cursorPosition = root.codeLength - 1
        }
    }

    Row {
        objectName: "codeCells"
        anchors.centerIn: parent
        spacing: root.cellSpacing
        // Codes read left to right in every language.
        layoutDirection: Qt.LeftToRight
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        Repeater {
            model: root.cellCount

            Rectangle {
                readonly property bool current: input.activeFocus && index === root.cursorCell
                readonly property string digit: input.text.charAt(index)

                objectName: "codeCell" + index
                width: root.cellSize
                height: root.cellSize
                radius: width / 2
                color: root.cellColor
                border {
                    width: current ? 2 : 1
                    color: current ? root.activeBorderColor : root.borderColor
                }
                scale: current ? 1.07 : 1

                Behavior on scale {
                    NumberAnimation { duration: Style.motion.shortDuration }
                }
                Behavior on border.color {
                    ColorAnimation { duration: Style.motion.shortDuration }
                }

                Text {
                    anchors.centerIn: parent
                    text: root.persianDigits && parent.digit !== ""
                          ? String.fromCharCode(0x06F0 + parent.digit.charCodeAt(0) - 48) : parent.digit
                    textFormat: Text.PlainText
                    color: root.textColor
                    font {
                        family: Style.appFont
                        pixelSize: 20
                        weight: Font.Medium
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.IBeamCursor
                    onClicked: root.focusCell(index)
                }
            }
        }
    }
}
