import QtQuick 2.15
import UiEffects 1.16
import "scripts.js" as Scripts

// Shows one spread and turns to the next with a diagonal wipe: the new spread loads into the
// second loader, then a soft-edged mask sweeps from a bottom corner to the opposite top
// corner, hiding the old spread and uncovering the new one. Only the latest waiting spread is
// kept.
Item {
    id: pageLoader

    enum Direction { ToLeft, ToRight }

    readonly property bool loading: d.loading
    // The direction of the latest turn (-1: none).
    readonly property int direction: d.direction
    // The spread on screen (after its transition).
    readonly property Item currentItem: d.current ? d.current.item : null

    signal loaded()
    signal transitioned()

    // direction: PageLoader.ToLeft, PageLoader.ToRight, or anything else for no animation.
    function loadPage(component, direction, callback) {
        d.waiting = { component: component, direction: direction, callback: callback }
        if (!d.loading)
            d.start()
    }

    // The new spread is ready to be shown (its pages are drawn).
    function loadFinished() {
        if (!d.loading || d.finishing || !d.settled(d.next) || !d.settled(d.current))
            return
        d.finishing = true
        pageLoader.loaded()
        if (d.direction === PageLoader.ToLeft || d.direction === PageLoader.ToRight) {
            const target = d.direction === PageLoader.ToLeft ? "ltr-1" : "rtl-1"
            hideMask.state = target
            showMask.state = target
        } else {
            d.finish()
        }
    }

    QtObject {
        id: d

        property Loader current: loaderA
        property Loader next: loaderB
        property var waiting: null
        property var callback: null
        property int direction: -1
        property bool loading: false
        property bool finishing: false
        property bool masked: false

        function settled(loader) {
            return loader.status === Loader.Ready || loader.status === Loader.Null
        }

        function start() {
            const request = waiting
            waiting = null
            loading = true
            finishing = false
            direction = request.direction === PageLoader.ToLeft || request.direction === PageLoader.ToRight
                    ? request.direction : -1
            callback = request.callback || null
            if (direction === PageLoader.ToLeft || direction === PageLoader.ToRight) {
                const from = direction === PageLoader.ToLeft ? "ltr-0" : "rtl-0"
                hideMask.state = from
                showMask.state = from
                masked = true
            } else {
                masked = false
            }
            next.z = 1
            current.z = 0
            next.sourceComponent = request.component
        }

        function created(loader) {
            if (loader !== next || !loading || !loader.item)
                return
            loader.item.focus = true
            if (callback)
                callback(loader.item)
        }

        function finish() {
            const old = current
            old.sourceComponent = undefined
            current = next
            next = old
            masked = false
            loading = false
            finishing = false
            pageLoader.transitioned()
            if (waiting)
                start()
        }
    }

    Loader {
        id: loaderA

        objectName: "spreadLoaderA"
        anchors.fill: parent
        onLoaded: d.created(loaderA)
    }

    Loader {
        id: loaderB

        objectName: "spreadLoaderB"
        anchors.fill: parent
        onLoaded: d.created(loaderB)
    }

    WipeMask {
        id: hideMask

        anchors.fill: parent
        angle: Scripts.wipeAngle(width, height)
    }

    WipeMask {
        id: showMask

        anchors.fill: parent
        angle: Scripts.wipeAngle(width, height)
        delay: 72
        onMoved: d.finish()
    }

    // The old spread through the inverted mask, the new one through the mask; while they are
    // shown the loaders themselves are hidden (the masks take their place).
    OpacityMask {
        anchors.fill: parent
        z: 2
        visible: d.masked
        source: d.current
        maskSource: hideMask
        invert: true
    }

    OpacityMask {
        anchors.fill: parent
        z: 3
        visible: d.masked
        source: d.next
        maskSource: showMask
    }
}
