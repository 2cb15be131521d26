import QtQuick 2.15
import Styles 1.0

// Swaps one page for the next with a pair of transitions while the next page is created.
// Two loaders take turns: the entering one receives the page being loaded, the leaving one
// holds the page on screen. Only the latest waiting request survives a load under way.
Item {
    id: root

    enum Direction { Forward, Backward }

    property bool active: visible
    property bool async: false
    // False: the caller starts the transition with startTransition() once it is ready.
    property bool autoLoad: true
    readonly property int status: d.enter.status
    readonly property bool busy: d.enter.status === Loader.Loading
    readonly property Item loadedItem: d.exit.item
    property bool isTransitioned: true
    // The animation targets of the transitions.
    readonly property Loader enterLoader: d.enter
    readonly property Loader exitLoader: d.exit
    property int forwardEnterZ: 2
    property int forwardExitZ: 1
    property int backwardEnterZ: 1
    property int backwardExitZ: 2
    property Transition forwardEnterTransition: Transition {
        NumberAnimation { target: root.enterLoader; property: "opacity"; from: 0; to: 1; duration: Style.motion.veryLongDuration }
    }
    property Transition forwardExitTransition: Transition {
        NumberAnimation { target: root.exitLoader; property: "opacity"; from: 1; to: 0; duration: Style.motion.veryLongDuration }
    }
    property Transition backwardEnterTransition: Transition {
        NumberAnimation { target: root.enterLoader; property: "opacity"; from: 0; to: 1; duration: Style.motion.veryLongDuration }
    }
    property Transition backwardExitTransition: Transition {
        NumberAnimation { target: root.exitLoader; property: "opacity"; from: 1; to: 0; duration: Style.motion.veryLongDuration }
    }

    // Both loaders are ready and the transition starts.
    signal loaded()
    // The transition has finished and the loaders have swapped roles.
    signal transitioned()

    // Requests a page (a component or a URL; none empties the page). callback, when given,
    // receives the new item as soon as it is loaded. Without a direction no animation plays.
    // properties, for a URL, are the page's initial values (Qt.binding() for bindings).
    function push(component, direction, callback, properties) {
        d.waiting = { component: component, direction: direction, callback: callback, properties: properties }
        if (!d.busy)
            d.takeNext()
    }

    function unloadAnything() {
        push(null, AdvancedLoader.Backward)
    }

    // Finishes a load when autoLoad is false.
    function startTransition() {
        d.finishLoad()
    }

    onForwardEnterTransitionChanged: d.bind(forwardEnterTransition)
    onForwardExitTransitionChanged: d.bind(forwardExitTransition)
    onBackwardEnterTransitionChanged: d.bind(backwardEnterTransition)
    onBackwardExitTransitionChanged: d.bind(backwardExitTransition)
    Component.onCompleted: {
        for (const t of [forwardEnterTransition, forwardExitTransition, backwardEnterTransition, backwardExitTransition])
            d.bind(t)
    }

    QtObject {
        id: d

        property Loader enter: first
        property Loader exit: second
        property bool busy: false
        property bool animating: false
        property var waiting: null
        property var request: null
        property bool backward: false
        readonly property Transition enterTransition: backward ? root.backwardEnterTransition : root.forwardEnterTransition
        readonly property Transition exitTransition: backward ? root.backwardExitTransition : root.forwardExitTransition

        function bind(transition) {
            if (!transition)
                return
            transition.from = "0"
            transition.to = "1"
        }

        function isEmptyOrReady(loader) {
            return loader.status === Loader.Ready || loader.status === Loader.Null
        }

        function prepare(direction) {
            backward = direction === AdvancedLoader.Backward
            exit.z = backward ? root.backwardExitZ : root.forwardExitZ
            enter.z = backward ? root.backwardEnterZ : root.forwardEnterZ
            enter.visible = false
            enterState.state = "0"
            exitState.state = "0"
        }

        function takeNext() {
            const next = waiting
            waiting = null
            if (!next)
                return
            busy = true
            root.isTransitioned = false
            request = next
            if (!next.component) {
                empty()
                return
            }
            prepare(next.direction)
            if (next.component.createObject) {
                enter.sourceComponent = next.component
            } else {
                clear(enter)
                enter.setSource(next.component, next.properties || {})
            }
        }

        function empty() {
            request.direction = AdvancedLoader.Backward
            prepare(AdvancedLoader.Backward)
            clear(enter)
            finishLoad()
        }

        function clear(loader) {
            loader.sourceComponent = undefined
            loader.source = ""
        }

        function onEnterLoaded(loader) {
            if (!busy || loader !== enter || !loader.item)
                return
            loader.item.focus = true
            loader.item.forceActiveFocus()
            if (request.callback)
                request.callback(loader.item)
            if (root.autoLoad)
                finishLoad()
        }

        function finishLoad() {
            if (!busy || animating || !isEmptyOrReady(enter) || !isEmptyOrReady(exit))
                return
            root.loaded()
            const direction = request.direction
            if (direction !== AdvancedLoader.Forward && direction !== AdvancedLoader.Backward) {
                finishTransition()
                return
            }
            animating = true
            const current = request
            enterState.state = "1"
            exitState.state = "1"
            // Transitions without animations never run; instant ones may have finished (and the
            // next request begun) while the states changed.
            if (animating && request === current && !enterTransition.running && !exitTransition.running)
                finishTransition()
        }

        function onTransitionRunningChanged() {
            if (!animating)
                return
            if (enterTransition.running || exitTransition.running) {
                enter.visible = true
                return
            }
            if (enterState.state === "1" && exitState.state === "1")
                finishTransition()
        }

        function finishTransition() {
            animating = false
            enter.visible = true
            exit.visible = false
            clear(exit)
            const shown = enter
            enter = exit
            exit = shown
            request = null
            root.isTransitioned = true
            root.transitioned()
            busy = false
            takeNext()
        }
    }

    Loader {
        id: first
        anchors.fill: parent
        active: root.active
        asynchronous: root.async
        onLoaded: d.onEnterLoaded(first)
        onStatusChanged: if (status === Loader.Error) console.warn("AdvancedLoader > the page could not be loaded [4417AL]:", source)
    }
    Loader {
        id: second
        anchors.fill: parent
        active: root.active
        asynchronous: root.async
        visible: false
        onLoaded: d.onEnterLoaded(second)
        onStatusChanged: if (status === Loader.Error) console.warn("AdvancedLoader > the page could not be loaded [4417AL]:", source)
    }

    // The state holders whose 0 -> 1 change plays the selected transitions.
    Item {
        id: enterState
        state: "0"
        states: [State { name: "0" }, State { name: "1" }]
        transitions: [d.enterTransition]
    }
    Item {
        id: exitState
        state: "0"
        states: [State { name: "0" }, State { name: "1" }]
        transitions: [d.exitTransition]
    }
    Connections {
        target: d.enterTransition
        function onRunningChanged() { d.onTransitionRunningChanged() }
    }
    Connections {
        target: d.exitTransition
        function onRunningChanged() { d.onTransitionRunningChanged() }
    }
}
