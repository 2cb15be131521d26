import QtQuick 2.15
import Styles 1.0

// Fades the target out, changes the value and fades it in. For visible, only the fade that
// makes sense runs: out when hiding, in when showing.
Behavior {
    id: behavior

    property Item fadeTarget: targetProperty.object
    property int duration: Style.motion.longDuration

    SequentialAnimation {
        NumberAnimation {
            target: behavior.fadeTarget
            property: "opacity"
            to: 0
            duration: behavior.targetValue === true ? 0 : behavior.duration / 2
            easing.type: Easing.InQuad
        }
        PropertyAction {}
        NumberAnimation {
            target: behavior.fadeTarget
            property: "opacity"
            to: 1
            duration: behavior.targetValue === false ? 0 : behavior.duration / 2
            easing.type: Easing.OutQuad
        }
    }
}
