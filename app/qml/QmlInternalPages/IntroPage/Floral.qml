import QtQuick 2.15
import Styles 1.0
import UiEffects 1.16

// The rosette ornament, tinted with one colour. It can turn slowly (not on the intro page).
Item {
    id: floral

    property color color: Style.activePalette.patternOnBack
    property bool rotating: false
    property int rotationDuration: Style.motion.floralTurn

    implicitWidth: 512
    implicitHeight: 512

    Image {
        id: picture

        anchors.fill: parent
        source: "qrc:/images/persian-floral-1-1024.svg"
        sourceSize {
            width: 1024
            height: 1024
        }
        smooth: true
        // Drawn from its SVG off the GUI thread: the page's first frame does not wait for it.
        asynchronous: true
        visible: false
    }

    ColorOverlay {
        anchors.fill: parent
        source: picture
        color: floral.color

        RotationAnimation on rotation {
            running: floral.rotating && floral.visible && Style.motion.animated
            from: 0
            to: 360
            duration: floral.rotationDuration
            loops: Animation.Infinite
        }
    }
}
