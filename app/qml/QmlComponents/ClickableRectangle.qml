import QtQuick 2.15
import Styles 1.0

// A rectangle that reacts to the pointer by state colours and flashes when a press ends.
// clicked() is the action: a click, Space or Enter, or simulateClick(), at once, and a double
// click is one. lazyClicked() comes when the flash has faded, for whatever follows the feedback.
Item {
    id: control

    // When set, the colours come from it.
    property ButtonPalette buttonPalette: null
    property color normalColor: buttonPalette ? buttonPalette.normalBg : "#ffffff"
    property color hoverColor: buttonPalette ? buttonPalette.hoverBg : "#f7f7f7"
    property color pressColor: buttonPalette ? buttonPalette.pressBg : "#e2e2e2"
    property color flashColor: buttonPalette ? buttonPalette.flashBg : "#e2e2e2"
    property color checkedNormalColor: buttonPalette ? buttonPalette.checkedNormalBg : normalColor
    property color checkedHoverColor: buttonPalette ? buttonPalette.checkedHoverBg : hoverColor
    property color checkedPressColor: buttonPalette ? buttonPalette.checkedPressBg : pressColor
    property color checkedFlashColor: buttonPalette ? buttonPalette.checkedFlashBg : flashColor
    property alias radius: background.radius
    property bool togglable: false
    property bool checked: false
    readonly property alias hovered: area.containsMouse
    readonly property alias pressed: area.pressed

    signal clicked()
    signal lazyClicked()

    // A click without a pointer: the action, then the flash.
    function simulateClick() {
        d.phase = "hover"
        d.act()
        d.release()
    }

    activeFocusOnTab: enabled
    Accessible.role: togglable ? Accessible.CheckBox : Accessible.Button
    Accessible.checkable: togglable
    Accessible.checked: checked
    Accessible.focusable: true
    Accessible.onPressAction: simulateClick()
    state: d.phase + (checked ? "_checked" : "")
    Keys.onSpacePressed: simulateClick()
    Keys.onReturnPressed: simulateClick()
    Keys.onEnterPressed: simulateClick()

    QtObject {
        id: d
        property string phase: "normal"

        function release() {
            phase = area.containsMouse ? "hover" : "normal"
            flashAnimation.restart()
        }

        function act() {
            if (control.togglable)
                control.checked = !control.checked
            control.clicked()
        }
    }

    Rectangle {
        id: background
        anchors.fill: parent
        color: control.normalColor
    }

    // The flash fades into whatever colour the new state has.
    Rectangle {
        id: flash
        anchors.fill: parent
        radius: background.radius
        opacity: 0
        color: control.checked ? control.checkedFlashColor : control.flashColor
    }

    NumberAnimation {
        id: flashAnimation
        target: flash
        property: "opacity"
        from: 1
        to: 0
        duration: Style.motion.flash
        onFinished: control.lazyClicked()
    }

    // Where the keyboard is. A click does not take the focus, so only Tab shows it.
    Rectangle {
        objectName: "focusRing"
        anchors {
            fill: parent
            margins: -Style.focusRingWidth - 1
        }
        visible: control.activeFocus
        color: "transparent"
        radius: background.radius > 0 ? background.radius + Style.focusRingWidth + 1 : 0
        border {
            width: Style.focusRingWidth
            color: Style.focusRingColor
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: if (!pressed) d.phase = "hover"
        onExited: if (!pressed) d.phase = "normal"
        onPressed: d.phase = "press"
        onReleased: d.release()
        // Taken by a flickable: no click, no flash.
        onCanceled: d.phase = "normal"
        onClicked: d.act()
        // Handled, so that the second release of a double click is no second click.
        onDoubleClicked: {}
    }

    states: [
        State { name: "normal"; PropertyChanges { target: background; color: control.normalColor } },
        State { name: "hover"; PropertyChanges { target: background; color: control.hoverColor } },
        State { name: "press"; PropertyChanges { target: background; color: control.pressColor } },
        State { name: "normal_checked"; PropertyChanges { target: background; color: control.checkedNormalColor } },
        State { name: "hover_checked"; PropertyChanges { target: background; color: control.checkedHoverColor } },
        State { name: "press_checked"; PropertyChanges { target: background; color: control.checkedPressColor } }
    ]
    transitions: Transition {
        from: "normal,hover,normal_checked,hover_checked"
        to: "normal,hover,normal_checked,hover_checked"
        ColorAnimation { duration: Style.motion.flash }
    }
}
