import QtQuick 2.15

// The colours of a clickable: background per state, text, and the same when checked.
QtObject {
    property color normalBg
    property color hoverBg: normalBg
    property color pressBg: hoverBg
    property color flashBg: pressBg
    property color text
    property color checkedNormalBg: normalBg
    property color checkedHoverBg: hoverBg
    property color checkedPressBg: pressBg
    property color checkedFlashBg: flashBg
    property color checkedText: text
}
