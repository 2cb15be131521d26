import QtQuick 2.15
import QtQuick.Shapes 1.15
import QmlComponents 1.0
import Styles 1.0

// An icon button whose rounded outline fills as a progress line; when full it clicks itself.
IconButton {
    id: button

    property real progressWidth: 3
    property color progressColor: Style.activePalette.primary
    property int duration: Style.motion.autoClick
    readonly property real progress: d.progress
    // Filling, on its way to click itself.
    readonly property bool running: progressAnimation.running

    function reset() {
        stop()
        start()
    }
    function stop() {
        progressAnimation.stop()
        d.hiddenPause = false
        d.progress = 0
    }
    function pause() { progressAnimation.pause() }
    function resume() { progressAnimation.resume() }
    function start() {
        if (!progressAnimation.running)
            progressAnimation.start()
        waitWhileHidden()
    }
    // Under another page nobody can read it: it waits there, and keeps no frames coming.
    function waitWhileHidden() {
        if (!visible && progressAnimation.running && !progressAnimation.paused) {
            d.hiddenPause = true
            progressAnimation.pause()
        } else if (visible && d.hiddenPause) {
            d.hiddenPause = false
            progressAnimation.resume()
        }
    }

    radius: height / 2
    Component.onCompleted: start()
    onVisibleChanged: waitWhileHidden()

    QtObject {
        id: d
        property real progress: 0
        property bool hiddenPause: false
        readonly property real o: button.progressWidth / 2
        readonly property real r: Math.max(0, Math.min(button.radius, Math.min(button.width, button.height) / 2) - button.progressWidth / 2)
        readonly property real w: button.width - button.progressWidth
        readonly property real h: button.height - button.progressWidth
        readonly property real perimeter: 2 * (w + h - 4 * r) + 2 * Math.PI * r
    }

    NumberAnimation {
        id: progressAnimation
        target: d
        property: "progress"
        from: 0
        to: 1
        duration: button.duration
        onFinished: button.simulateClick()
    }

    // The outline drawn from the top centre, clockwise; the dash shows the part done.
    Shape {
        anchors.fill: parent
        visible: d.progress > 0
        ShapePath {
            strokeColor: button.progressColor
            strokeWidth: button.progressWidth
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            strokeStyle: ShapePath.DashLine
            dashPattern: [d.progress * d.perimeter / button.progressWidth, d.perimeter / button.progressWidth]
            startX: d.o + d.w / 2
            startY: d.o
            PathLine { x: d.o + d.w - d.r; y: d.o }
            PathArc { x: d.o + d.w; y: d.o + d.r; radiusX: d.r; radiusY: d.r }
            PathLine { x: d.o + d.w; y: d.o + d.h - d.r }
            PathArc { x: d.o + d.w - d.r; y: d.o + d.h; radiusX: d.r; radiusY: d.r }
            PathLine { x: d.o + d.r; y: d.o + d.h }
            PathArc { x: d.o; y: d.o + d.h - d.r; radiusX: d.r; radiusY: d.r }
            PathLine { x: d.o; y: d.o + d.r }
            PathArc { x: d.o + d.r; y: d.o; radiusX: d.r; radiusY: d.r }
            PathLine { x: d.o + d.w / 2; y: d.o }
        }
    }
}
