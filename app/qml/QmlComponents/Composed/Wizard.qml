import QtQuick 2.15
import QmlComponents 1.0
import Styles 1.0

// Shows one step of a list: forward when the index grew, backward otherwise.
Item {
    id: wizard

    default property list<Component> steps
    property int currentIndex: 0
    property bool active: true
    readonly property Item currentItem: loader.loadedItem

    onCurrentIndexChanged: d.show()
    Component.onCompleted: d.show()

    QtObject {
        id: d
        property int shownIndex: -1

        function show() {
            if (wizard.currentIndex < 0 || wizard.currentIndex >= wizard.steps.length) {
                console.warn("Wizard > invalid currentIndex: %1".arg(wizard.currentIndex))
                loader.unloadAnything()
            } else {
                const forward = wizard.currentIndex >= shownIndex
                loader.push(wizard.steps[wizard.currentIndex],
                            forward ? AdvancedLoader.Forward : AdvancedLoader.Backward)
            }
            shownIndex = wizard.currentIndex
        }
    }

    AdvancedLoader {
        id: loader
        anchors.fill: parent
        active: wizard.active
        forwardEnterTransition: Slide { target: loader.enterLoader; fromX: 50; toX: 0; fromOpacity: 0; toOpacity: 1 }
        forwardExitTransition: Slide { target: loader.exitLoader; fromX: 0; toX: -50; fromOpacity: 1; toOpacity: 0 }
        backwardEnterTransition: Slide { target: loader.enterLoader; fromX: -50; toX: 0; fromOpacity: 0; toOpacity: 1 }
        backwardExitTransition: Slide { target: loader.exitLoader; fromX: 0; toX: 50; fromOpacity: 1; toOpacity: 0 }
    }

    component Slide: Transition {
        id: slide
        property Item target
        property real fromX
        property real toX
        property real fromOpacity
        property real toOpacity

        ParallelAnimation {
            NumberAnimation { target: slide.target; property: "x"; from: slide.fromX; to: slide.toX; duration: Style.motion.longDuration; easing.type: Easing.OutQuint }
            NumberAnimation { target: slide.target; property: "opacity"; from: slide.fromOpacity; to: slide.toOpacity; duration: Style.motion.longDuration; easing.type: Easing.OutQuint }
        }
    }
}
