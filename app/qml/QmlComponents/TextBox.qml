import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls
import Styles 1.0

// A fully rounded text field with an icon inside, at the start of the reading direction.
Controls.TextField {
    id: field

    property string icon: "\uf5db"
    property int iconSize: 16
    property bool rtl: false
    // Room kept free at the end (for a button placed there).
    property real endSpace: 0
    readonly property real iconSpace: icon !== "" ? iconSize + 8 : 0
    // The field's own colours, for a field on a coloured surface (a reader's paper).
    property color fillColor: Style.activePalette.textBox.bg
    property color frameColor: Style.activePalette.textBox.border
    property color iconColor: Style.activePalette.actionIcon

    // rtl alone decides, whatever mirroring the page inherits.
    LayoutMirroring.enabled: false

    leftPadding: 13 + (rtl ? endSpace : iconSpace)
    rightPadding: 13 + (rtl ? iconSpace : endSpace)
    topPadding: 10
    bottomPadding: 10
    horizontalAlignment: rtl ? Text.AlignRight : Text.AlignLeft
    color: Style.activePalette.bodyText
    placeholderTextColor: Style.activePalette.textBox.placeholder
    selectionColor: Style.activePalette.textBox.activeBorder
    selectedTextColor: color
    selectByMouse: true
    font {
        family: Style.appFont
        pixelSize: Style.bodyTextSize
    }
    scale: activeFocus ? 1.01 : 1
    Accessible.name: placeholderText

    Behavior on scale { NumberAnimation { duration: Style.motion.veryShortDuration } }

    background: Rectangle {
        implicitWidth: 200
        radius: height / 2
        color: field.fillColor
        border {
            width: field.activeFocus ? 2 : 1
            color: field.activeFocus ? Style.activePalette.textBox.activeBorder : field.frameColor
        }
    }

    cursorDelegate: Rectangle {
        id: cursor
        width: 2
        color: Style.activePalette.primary

        // Glides to its new place; blinks only after it has been still for a second.
        Behavior on x { NumberAnimation { duration: Style.motion.veryShortDuration } }
        onXChanged: {
            blink.stop()
            opacity = 1
            stillTimer.restart()
        }
        onVisibleChanged: if (visible) stillTimer.restart()

        Timer {
            id: stillTimer
            interval: Style.motion.cursorStill
            running: true
            onTriggered: if (Style.motion.animated) blink.start()
        }
        SequentialAnimation {
            id: blink
            loops: Animation.Infinite
            NumberAnimation { target: cursor; property: "opacity"; to: 0; duration: Style.motion.cursorBlink }
            PauseAnimation { duration: Style.motion.cursorPause }
            NumberAnimation { target: cursor; property: "opacity"; to: 1; duration: Style.motion.cursorBlink }
            PauseAnimation { duration: Style.motion.cursorPause }
        }
    }

    Icon {
        anchors.verticalCenter: parent.verticalCenter
        x: field.rtl ? field.width - 13 - width : 13
        width: field.iconSize
        icon: field.icon
        color: field.iconColor
        visible: icon !== ""
        font.pixelSize: field.iconSize
    }
}
