import QtQuick 2.15
import Styles 1.0

// The mask of the page-turn wipe: a column (a soft band, then a solid square, each as wide as
// the screen's diagonal) hanging from its top. In state "ltr-0" it lies outside the bottom
// left corner and moves, rotated so that its top edge runs across the screen, past the top
// right corner in "ltr-1"; "rtl-0" and "rtl-1" go from the bottom right to the top left.
// Drawn only through an opacity mask.
Item {
    id: mask

    // θ: asin(height / diagonal), in degrees.
    property real angle: 0
    readonly property real diagonal: Math.sqrt(width * width + height * height)
    // Milliseconds between taking its rotation and moving.
    property int delay: 0

    signal moved()

    visible: false
    state: "ltr-0"

    Column {
        id: column

        width: mask.diagonal
        transformOrigin: Item.Top

        Rectangle {
            width: parent.width
            height: 0.3 * mask.diagonal
            gradient: Gradient {
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 1.0; color: "black" }
            }
        }
        Rectangle {
            width: parent.width
            height: mask.diagonal
            color: "black"
        }
    }

    states: [
        State {
            name: "ltr-0"
            PropertyChanges { target: column; rotation: 90 - mask.angle; x: -column.width / 2; y: mask.height }
        },
        State {
            name: "ltr-1"
            PropertyChanges { target: column; rotation: 90 - mask.angle; x: 1.3 * mask.width - column.width / 2; y: -0.3 * mask.height }
        },
        State {
            name: "rtl-0"
            PropertyChanges { target: column; rotation: mask.angle - 90; x: mask.width - column.width / 2; y: mask.height }
        },
        State {
            name: "rtl-1"
            PropertyChanges { target: column; rotation: mask.angle - 90; x: -0.3 * mask.width - column.width / 2; y: -0.3 * mask.height }
        }
    ]
    transitions: Transition {
        to: "ltr-1,rtl-1"

        SequentialAnimation {
            PropertyAction { target: column; property: "rotation" }
            PauseAnimation { duration: mask.delay }
            NumberAnimation { target: column; properties: "x,y"; duration: Style.motion.travel }
            ScriptAction { script: mask.moved() }
        }
    }
}
