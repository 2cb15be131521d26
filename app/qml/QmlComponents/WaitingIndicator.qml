import QtQuick 2.15
import Styles 1.0

// A dot bouncing across in arcs, one crossing per duration, flashing at each landing.
Item {
    id: indicator

    property real dotSize: 5
    property int duration: Style.motion.waitingDot
    property color color: Style.activePalette.waitingIndicatorDot
    // The easing family of the arcs: "Quad", "Circ", "Cubic"...
    property string easingType: "Quad"

    // The dot's place across the area: 0 to 1 one way, 1 to 2 back; the arc follows it.
    property real travel: 0
    readonly property real leg: travel < 1 ? travel : travel - 1
    readonly property real span: width - dotSize
    readonly property real rise: (height - dotSize) * arc(leg)

    // Height of the arc at t (0 to 1) for the easing family: up eased out, down eased in.
    function arc(t) {
        const u = Math.abs(1 - 2 * t)
        switch (easingType) {
        case "Circ": return Math.sqrt(1 - u * u)
        case "Cubic": return 1 - u * u * u
        default: return 1 - u * u
        }
    }

    implicitWidth: 30
    implicitHeight: 20

    Rectangle {
        id: dot
        width: indicator.dotSize
        height: indicator.dotSize
        radius: width / 2
        x: indicator.travel < 1 ? indicator.leg * indicator.span : (1 - indicator.leg) * indicator.span
        y: indicator.height - height - indicator.rise
        color: indicator.color
    }

    SequentialAnimation {
        running: indicator.visible && Style.motion.animated
        loops: Animation.Infinite
        onStopped: {
            indicator.travel = 0
            dot.color = indicator.color
        }

        NumberAnimation { target: indicator; property: "travel"; from: 0; to: 1; duration: indicator.duration }
        ScriptAction { script: landing.restart() }
        NumberAnimation { target: indicator; property: "travel"; from: 1; to: 2; duration: indicator.duration }
        ScriptAction { script: landing.restart() }
    }
    ColorAnimation {
        id: landing
        target: dot
        property: "color"
        from: Style.activePalette.primary
        to: indicator.color
        duration: indicator.duration / 2
    }
}
