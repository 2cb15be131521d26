import QtQuick 2.15
import QtQuick.Window 2.15
import QmlComponents 1.0
import QmlComponents.Composed 1.0 as Composed
import Styles 1.0
import orvane.folion.qmlcomponents 1.0
import JsUtilities 1.0
import lumelo.controllers 1.0

// The frame of both readers: the book's Document, the loading dialog that covers the reader
// until the book is open, and the sliding table of contents over the content.
FocusScope {
    id: base

    property alias doc: document
    // The bars, the thumbnails, the contents and the panels are made once the first page is
    // on screen (or when asked for earlier): the frames up to it carry the page alone.
    property bool chromeShown: false
    property string title
    property var controller
    // Where the book was left (a ReadingPosition): read at open, told of every move.
    property QtObject place: null
    // The book's highlights, notes and bookmarks (an Annotations), listed in the contents
    // panel's second tab; null: the tab is empty.
    property QtObject annotations: null
    // The four colours of highlights, for the list and the selection menus.
    readonly property var highlightColors: ["#ffd54f", "#81c784", "#64b5f6", "#f48fb1"]
    // Mirrors the loading dialog.
    property bool uiRtl: false
    default property alias content: contentWrapper.data
    property alias docLoadingOperation: loadingViewer
    readonly property bool tocShown: state === "show"
    readonly property bool tocRtl: document.direction === Qt.RightToLeft
    // Until the book is open (or it failed): the loading dialog, once the open takes long
    // enough to be seen.
    readonly property bool loadingShown: loadingViewer.operationState !== Composed.OperationViewer.Success
    // The window's own buttons lie over the top corner of the reader (on the right, or on the
    // left in a right-to-left interface): no control of a reader goes there.
    readonly property int windowButtonsHeight: 32
    readonly property int windowButtonsWidth: 3 * 46
    readonly property Item goToPanel: goToLoader.item
    readonly property Item popup: popupLoader.item
    readonly property bool popupOpen: (goToPanel !== null && goToPanel.visible) || (popup !== null && popup.visible)
    // Pages the reader counts (the go-to-page field's range).
    property int readerPageCount: 0
    // The paper the user reads on (0 normal, 1 sepia, 2 night), the same in every book, and
    // the colours the reader's own parts take from it.
    readonly property alias preferences: preferences
    readonly property int paper: preferences.paper
    readonly property color paperColor: ["#ffffff", "#f4ecd8", "#1b1b1b"][paper]
    readonly property color inkColor: ["#000000", "#4a3422", "#dfdfdf"][paper]
    readonly property color linkColor: ["#1a4fb0", "#7a3b12", "#8ab4f8"][paper]
    readonly property color surroundColor: ["#e8e8e8", "#e2d6bc", "#161618"][paper]
    readonly property var paperNames: [qsTr("Normal paper"), qsTr("Sepia paper"), qsTr("Night paper")]
    // The reader's own bars, buttons and side texts on this paper; normal paper keeps the
    // program's palette.
    readonly property ReaderPalette chrome: [Style.activePalette.reader, sepiaChrome, nightChrome][paper]
    readonly property PDFReaderPalette barPalette: [Style.activePalette.pdfReader, sepiaBar, nightBar][paper]
    // Lets go of the reader's text selection; true when there was one (Escape takes it first).
    property var dropSelection: function () { return false }
    // The reader's place now, for Back and Forward: a function the reader sets.
    property var currentPlace: function () { return null }
    // Places left by following a link (Back) and left by Back (Forward).
    property var backPlaces: []
    property var forwardPlaces: []
    readonly property bool canGoBack: backPlaces.length > 0
    readonly property bool canGoForward: forwardPlaces.length > 0

    signal exit()
    signal docComponentIsCompleted()
    signal pageChange(int from, int to)
    // The go-to-page field chose a page (0 for the first).
    signal goToChosen(int index)
    // A link inside the book leads to page (x, y in page units); Back returns to where it left.
    signal linkFollowed(int page, real x, real y)
    // Back or Forward: the reader returns to place (as its currentPlace gave it).
    signal placeRestored(var place)
    // The list in the contents panel chose an annotation (a map as Annotations.get gives it);
    // the reader goes to its start.
    signal annotationChosen(var annotation)

    function showToC() {
        chromeShown = true
        state = "show"
    }
    function hideToC() { state = "hide" }

    function openGoTo() {
        chromeShown = true
        if (readerPageCount > 0)
            goToPanel.open()
    }

    // The first thing open over the pages closes: a popup, then the contents. False when
    // nothing was open.
    function closeTopmost() {
        if (popup && popup.visible) {
            popup.close()
            return true
        }
        if (goToPanel && goToPanel.visible) {
            goToPanel.close()
            return true
        }
        if (tocShown) {
            hideToC()
            return true
        }
        return dropSelection()
    }

    // A link under the pointer, as a page view's linkAt gives it.
    function followLink(link) {
        if (!link || !link.uri)
            return
        if (link.external) {
            chromeShown = true
            popup.askToOpen(link.uri)
            return
        }
        d.pendingUri = link.uri
        document.resolveLink(link.uri)
    }

    function goBack() {
        if (!canGoBack)
            return
        const place = backPlaces[backPlaces.length - 1]
        forwardPlaces = forwardPlaces.concat([currentPlace()])
        backPlaces = backPlaces.slice(0, backPlaces.length - 1)
        placeRestored(place)
    }

    function goForward() {
        if (!canGoForward)
            return
        const place = forwardPlaces[forwardPlaces.length - 1]
        backPlaces = backPlaces.concat([currentPlace()])
        forwardPlaces = forwardPlaces.slice(0, forwardPlaces.length - 1)
        placeRestored(place)
    }

    // The keys both readers share; true when the key was used. Escape never comes here:
    // Keys.onEscapePressed below takes it first.
    function commonKey(event) {
        const ctrl = (event.modifiers & Qt.ControlModifier) !== 0
        const alt = (event.modifiers & Qt.AltModifier) !== 0
        if (event.key === Qt.Key_F11) {
            toggleFullScreen()
        } else if (ctrl && event.key === Qt.Key_G) {
            openGoTo()
        } else if (ctrl && event.key === Qt.Key_W) {
            exit()
        } else if (alt && event.key === Qt.Key_Left) {
            goBack()
        } else if (alt && event.key === Qt.Key_Right) {
            goForward()
        } else {
            return false
        }
        return true
    }

    // The address without its query, for the log.
    function withoutQuery(address) {
        const cut = address.search(/[?#]/)
        return cut >= 0 ? address.substring(0, cut) : address
    }

    // The reason a book did not open, as the engine names it.
    function failureText(err) {
        const reason = err ? err.toString() : ""
        return reason.length > 0 ? qsTr("This book can't be opened: %1").arg(reason)
                                 : qsTr("This book can't be opened.")
    }

    // Full screen: the window fills its screen; the bars hide while the pointer rests.
    readonly property bool fullScreen: Window.window !== null && Window.window.visibility === Window.FullScreen
    readonly property bool barsShown: !fullScreen || barsTimer.running

    function toggleFullScreen() {
        const w = Window.window
        if (!w)
            return
        if (fullScreen) {
            w.visibility = fullScreenState.before
        } else {
            fullScreenState.before = w.visibility === Window.Maximized ? Window.Maximized : Window.Windowed
            w.visibility = Window.FullScreen
            barsTimer.restart()
        }
    }

    function cyclePaper() {
        preferences.paper = (paper + 1) % 3
    }

    state: "hide"
    // A failed or endless load must never trap the user.
    Keys.onEscapePressed: fullScreen ? toggleFullScreen() : closeTopmost() ? undefined : exit()

    QtObject {
        id: fullScreenState

        property int before: Window.Windowed
    }

    Timer {
        id: barsTimer

        interval: Style.motion.barsIdle
    }

    // Any movement of the pointer brings the bars back. A passive handler over everything:
    // hover and clicks still reach the items under it.
    Item {
        anchors.fill: parent
        z: 1000
        visible: base.fullScreen

        HoverHandler {
            // The window repeats a resting pointer's hover on frames it draws: only a move counts.
            property point last: Qt.point(-1, -1)

            onPointChanged: {
                const at = point.scenePosition
                if (at.x === last.x && at.y === last.y)
                    return
                last = at
                barsTimer.restart()
            }
        }
    }

    QtObject {
        id: d

        // The link whose target was asked for last; older answers are dropped.
        property string pendingUri
    }

    ReaderPalette {
        id: sepiaChrome

        toned: true
        paperBg: base.paperColor
        barBg: "#e6d8b8"
        normalBg: "#00e6d8b8"
        hoverBg: "#40c9b48a"
        flashBg: "#d6c49c"
        text: "#5b4330"
        checkedNormalBg: "#d9c8a2"
        checkedHoverBg: "#d9c8a2"
        checkedPressBg: "#d9c8a2"
        checkedFlashBg: "#cbb78c"
        checkedText: "#3e2b1b"
        sideText: "#8c7358"
        bodyText: base.inkColor
        fieldBg: "#f4ecd8"
        fieldText: "#5b4330"
    }
    ReaderPalette {
        id: nightChrome

        toned: true
        paperBg: base.paperColor
        barBg: "#2a2a2d"
        normalBg: "#002a2a2d"
        hoverBg: "#30ffffff"
        flashBg: "#48484c"
        text: "#c8c8c8"
        checkedNormalBg: "#3c3c40"
        checkedHoverBg: "#3c3c40"
        checkedPressBg: "#3c3c40"
        checkedFlashBg: "#505055"
        checkedText: "#e8e8e8"
        sideText: "#8a8a8a"
        bodyText: base.inkColor
        fieldBg: "#1b1b1b"
        fieldText: "#c8c8c8"
    }
    PDFReaderPalette {
        id: sepiaBar

        barBg: "#efe4c9"
        barBtnNormal: "#efe4c9"
        barBtnHover: "#efe4c9"
        barBtnPress: "#ddcca6"
        barBtnFlash: "#ddcca6"
        barBtnText: "#5b4330"
        barSeparator: "#c9b58c"
        barShadow: "#33000000"
        activeThumbnailBorder: "#a0764a"
    }
    PDFReaderPalette {
        id: nightBar

        barBg: "#2a2a2d"
        barBtnNormal: "#2a2a2d"
        barBtnHover: "#2a2a2d"
        barBtnPress: "#3c3c40"
        barBtnFlash: "#3c3c40"
        barBtnText: "#c8c8c8"
        barSeparator: "#4a4a4f"
        barShadow: "#80000000"
        activeThumbnailBorder: "#6f8fc8"
    }

    ReaderPreferences {
        id: preferences

        userId: base.place ? base.place.userId : 0
    }

    Document {
        id: document

        objectName: "document"
        currentPageNo: 0
        autoLoad: false
        // The page the reader opens at first; the others and the thumbnails after it.
        firstPageAlone: true
        Component.onCompleted: base.docComponentIsCompleted()
        onLinkResolved: {
            if (uri !== d.pendingUri)
                return
            d.pendingUri = ""
            if (page < 0)
                return
            if (isNote) {
                base.chromeShown = true
                base.popup.showNote(noteText)
                return
            }
            base.backPlaces = base.backPlaces.concat([base.currentPlace()])
            base.forwardPlaces = []
            base.linkFollowed(page, x, y)
        }
        onDocumentLoaded: loadingViewer.operationState = Composed.OperationViewer.Success
        // After the event that told of the first page's frame: the controls' making does
        // not hold up what that frame ends.
        onFirstPageShownChanged: {
            if (firstPageShown && !base.chromeShown)
                Qt.callLater(function () { base.chromeShown = true })
        }
        onLoadingFailed: {
            console.error("the book did not open [48213RB]:", err.toString())
            loadingViewer.errMessage = base.failureText(err)
            loadingViewer.operationState = Composed.OperationViewer.Fail
        }
    }

    Item {
        id: contentWrapper

        objectName: "readerContent"
        width: base.width
        height: base.height

        // The edge the table of contents slides out from casts a soft shadow on it.
        Rectangle {
            x: base.tocRtl ? -width : parent.width
            width: 8
            height: parent.height
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, base.tocRtl ? 0 : 0.13) }
                GradientStop { position: base.tocRtl ? 0.7 : 0.3; color: Qt.rgba(0, 0, 0, 0.09) }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, base.tocRtl ? 0.13 : 0) }
            }
        }

        Rectangle {
            id: dimming

            objectName: "readerDimming"
            anchors.fill: parent
            z: 10
            color: "white"
            opacity: 0
            visible: opacity > 0

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: base.hideToC()
            }
        }
    }

    Loader {
        id: toc

        // What the states slide: the panel made once takes them.
        property bool shown: false
        property real shownOpacity: 0

        width: Math.max(350, base.width * 0.3)
        height: base.height
        x: base.tocRtl ? 0 : base.width - width
        z: 11
        active: base.chromeShown
        sourceComponent: ToCView {
            visible: toc.shown
            opacity: toc.shownOpacity
            colors: base.highlightColors
            objectName: "tocView"
            model: document.tocModel
            rtl: base.tocRtl
            topInset: base.windowButtonsHeight
            onBack: base.hideToC()
            annotations: base.annotations
            uiRtl: base.uiRtl
            onItemSelected: base.pageChange(document.currentPageNo, globalPage)
            onAnnotationSelected: {
                base.hideToC()
                base.annotationChosen(annotation)
            }
        }
    }

    Loader {
        id: goToLoader

        anchors {
            horizontalCenter: parent.horizontalCenter
            top: parent.top
            topMargin: base.windowButtonsHeight + 40
        }
        z: 15
        active: base.chromeShown
        sourceComponent: GoToPage {
            pageCount: base.readerPageCount
            rtl: base.uiRtl
            chrome: base.chrome
            onChosen: base.goToChosen(index)
            onClosed: base.forceActiveFocus()
        }
    }

    Loader {
        id: popupLoader

        anchors.centerIn: parent
        z: 15
        active: base.chromeShown
        sourceComponent: BookPopup {
            rtl: base.uiRtl
            onClosed: base.forceActiveFocus()
            onAccepted: {
                console.log("opening an address of the book in the browser [52820LK]:", base.withoutQuery(address))
                Qt.openUrlExternally(address)
            }
        }
    }

    // Not a popup: the window's own controls stay usable above it.
    Rectangle {
        id: loadingDialog

        objectName: "docLoadingDialog"
        anchors.fill: parent
        z: 20
        color: Style.activePalette.mainBg
        // A book that opens at once shows no dialog: it would only flash over the first page.
        visible: loadingViewer.operationState === Composed.OperationViewer.Fail
                 || (base.loadingShown && loadingPatience.elapsed)

        Patience {
            id: loadingPatience

            running: base.loadingShown
        }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: wheel.accepted = true
        }

        LoadingViewer {
            id: loadingViewer

            viewerName: "docLoadingViewer"
            anchors.centerIn: parent
            width: 200
            height: 100
            title: qsTr("Loading...")
            rtl: base.uiRtl
            // The way back is always there: a book can fail to open or take for ever.
            cancellable: true
            operation: function () {}
            onCancel: base.exit()
        }
    }

    states: [
        State {
            name: "hide"
            PropertyChanges { target: contentWrapper; x: 0 }
            PropertyChanges { target: toc; shown: false; shownOpacity: 0 }
            PropertyChanges { target: dimming; opacity: 0 }
        },
        State {
            name: "show"
            PropertyChanges { target: contentWrapper; x: base.tocRtl ? toc.width : -toc.width }
            PropertyChanges { target: toc; shown: true; shownOpacity: 1 }
            PropertyChanges { target: dimming; opacity: 0.5 }
        }
    ]
    transitions: [
        Transition {
            to: "show"
            SequentialAnimation {
                PropertyAction { target: toc; property: "shown" }
                NumberAnimation { properties: "x,opacity,shownOpacity"; duration: Style.motion.veryLongDuration; easing.type: Easing.OutQuint }
            }
        },
        Transition {
            to: "hide"
            SequentialAnimation {
                NumberAnimation { properties: "x,opacity,shownOpacity"; duration: Style.motion.veryLongDuration; easing.type: Easing.OutQuint }
                PropertyAction { target: toc; property: "shown" }
            }
        }
    ]
}
