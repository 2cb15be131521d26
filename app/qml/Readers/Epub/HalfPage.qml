import QtQuick 2.15
import QmlComponents 1.0
import orvane.folion.qmlcomponents 1.0

// One page of the open book: its image inside the page margins with its highlights, a
// waiting indicator while it comes and Retry when it could not be loaded. White paper; fully
// transparent when there is no page on this side.
Rectangle {
    id: half

    property var page: null
    property SearchModel search: null
    property color paperColor: "white"
    property color hitColor: opaquePage ? "#8055ff00" : "#5555ff00"
    property color currentHitColor: opaquePage ? "#80ff8c00" : "#aaff8c00"
    property real leftMargin: 0
    property real rightMargin: 0
    property real topMargin: 96
    property real bottomMargin: 96
    readonly property alias view: pageView
    // Its image is on screen, it failed (Retry shows), or there is nothing to show.
    readonly property bool settled: !page || state === "failed" || pageView.loadState === half.loadedState
    // Its image came and goes on screen with the next frame, it failed, or there is nothing
    // to show.
    readonly property bool drawable: !page || state === "failed" || rendered
    property bool rendered: false
    default property alias overlay: chrome.data
    // The book's text places (a TextIndex), the highlights on the spread (maps of id, color,
    // hasNote, start and end as "chapter:offset") in their colours, and the selection.
    property var textIndex: null
    property var marks: []
    property var markColors: []
    property string selectionStart
    property string selectionEnd
    property color selectionColor: opaquePage ? "#996c9cff" : "#663d8bfd"
    // Night paper draws the whole page toned and opaque: the marks go over it, lightening it
    // (a screen blend) so that the light text stays light; on other papers they lie under the ink.
    property bool opaquePage: false
    readonly property int markBlend: opaquePage ? HighlightViewer.Screen : HighlightViewer.Normal
    readonly property real markZ: opaquePage ? 1 : -1
    // The side of the page where the marks of notes stand.
    property bool notesOnLeft: true
    // PageView.Loaded: the image reached the screen.
    readonly property int loadedState: 3

    signal loaded()
    // A click on a link of the page: { uri, external }.
    signal linkClicked(var link)
    // The pointer on the page for a text selection: kind is "press", "hold", "move",
    // "release", "double" or "tap"; the point is in the window's coordinates.
    signal textPointer(string kind, point scenePoint, int modifiers, int button)

    color: paperColor
    opacity: page ? 1 : 0
    state: "loading"

    PageView {
        id: pageView

        objectName: "pageView"
        anchors {
            fill: parent
            leftMargin: half.leftMargin
            rightMargin: half.rightMargin
            topMargin: half.topMargin
            bottomMargin: half.bottomMargin
        }
        page: half.page
        emptyColor: "transparent"
        interactive: false
        onPageChanged: {
            half.state = "loading"
            half.rendered = false
        }
        onPageRendered: half.rendered = true
        onPageLoadingFailed: half.state = "failed"
        onPageLoaded: half.state = "done"
        onLoadStateChanged: {
            if (loadState === half.loadedState)
                half.loaded()
        }

        HighlightViewer {
            anchors.fill: parent
            z: half.markZ
            blend: half.markBlend
            highlightGeometry: pageView.selectionGeometry
        }
        Repeater {
            model: half.marks

            // Under the page's image, as a marker under the ink.
            Item {
                objectName: "textMark"
                readonly property string markId: modelData.id
                readonly property alias geometry: mark.geometry

                anchors.fill: parent
                z: half.markZ

                HighlightViewer {
                    anchors.fill: parent
                    blend: half.markBlend
                    color: half.markColors[modelData.color] || "#66ffd54f"
                    highlightGeometry: mark.geometry

                    TextMark {
                        id: mark

                        index: half.textIndex
                        pageView: half.view
                        start: modelData.start
                        end: modelData.end
                    }
                }
                // A highlight with a note has a mark in the margin beside its first line.
                Rectangle {
                    objectName: "noteMark"
                    visible: modelData.hasNote && mark.startsHere
                    x: half.notesOnLeft ? -half.leftMargin / 2 - width / 2 : parent.width + half.rightMargin / 2 - width / 2
                    y: mark.bounds.y + Math.min(mark.bounds.height, 24) / 2 - height / 2
                    width: 12
                    height: 12
                    radius: 6
                    // The highlight's own colour, opaque, ringed so that it shows on any paper.
                    color: Qt.rgba(markColor.r, markColor.g, markColor.b, 1)
                    border {
                        width: 1
                        color: "#80808080"
                    }

                    readonly property color markColor: half.markColors[modelData.color] || "#ffd54f"
                }
            }
        }
        HighlightViewer {
            objectName: "selectionHighlight"
            anchors.fill: parent
            z: half.markZ
            blend: half.markBlend
            color: half.selectionColor
            highlightGeometry: selectionMark.geometry

            TextMark {
                id: selectionMark

                index: half.textIndex
                pageView: half.view
                start: half.selectionStart
                end: half.selectionEnd
            }
        }
        HighlightViewer {
            objectName: "searchHighlight"
            anchors.fill: parent
            z: half.markZ
            blend: half.markBlend
            color: half.hitColor
            highlightGeometry: hits.geometry

            SearchHits {
                id: hits

                search: half.search
                pageView: half.view
            }
        }
        HighlightViewer {
            objectName: "currentHitHighlight"
            anchors.fill: parent
            z: half.markZ
            blend: half.markBlend
            color: half.currentHitColor
            highlightGeometry: currentHits.geometry

            SearchHits {
                id: currentHits

                search: half.search
                pageView: half.view
                currentOnly: true
            }
        }
    }

    // Selecting text: held still for a moment, with Shift, or with the reader's selection tool.
    // The reader decides; the area only reports where the pointer is.
    MouseArea {
        objectName: "textArea"
        anchors.fill: parent
        enabled: !!half.page
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        pressAndHoldInterval: 500
        onPressed: half.textPointer("press", mapToItem(null, mouse.x, mouse.y), mouse.modifiers, mouse.button)
        onPressAndHold: half.textPointer("hold", mapToItem(null, mouse.x, mouse.y), mouse.modifiers, mouse.button)
        onPositionChanged: half.textPointer("move", mapToItem(null, mouse.x, mouse.y), mouse.modifiers, mouse.button)
        onReleased: half.textPointer("release", mapToItem(null, mouse.x, mouse.y), mouse.modifiers, mouse.button)
        onDoubleClicked: half.textPointer("double", mapToItem(null, mouse.x, mouse.y), mouse.modifiers, mouse.button)
        onClicked: half.textPointer("tap", mapToItem(null, mouse.x, mouse.y), mouse.modifiers, mouse.button)
    }

    // Links: the pointer changes over them and a click follows them; other presses go on to
    // the reader underneath.
    MouseArea {
        property bool overLink: false

        objectName: "pageLinks"
        anchors.fill: pageView
        hoverEnabled: !!half.page
        cursorShape: overLink ? Qt.PointingHandCursor : Qt.ArrowCursor
        onPositionChanged: overLink = pageView.linkAt(mouse.x, mouse.y).uri !== undefined
        onExited: overLink = false
        onPressed: mouse.accepted = pageView.linkAt(mouse.x, mouse.y).uri !== undefined
        onClicked: half.linkClicked(pageView.linkAt(mouse.x, mouse.y))
    }

    WaitingIndicator {
        id: waiting

        objectName: "pageWaiting"
        anchors.centerIn: pageView
        width: 30
        height: 20
    }

    PrimaryButton {
        id: retry

        objectName: "pageRetryButton"
        anchors.centerIn: pageView
        text: qsTr("Retry")
        onClicked: {
            half.state = "loading"
            if (half.page)
                half.page.loadContent()
        }
    }

    // The side texts of this half.
    Item {
        id: chrome

        anchors.fill: parent
    }

    states: [
        State {
            name: "loading"
            PropertyChanges { target: waiting; visible: !!half.page && pageView.loadState !== half.loadedState }
            PropertyChanges { target: retry; visible: false }
        },
        State {
            name: "failed"
            PropertyChanges { target: waiting; visible: false }
            PropertyChanges { target: retry; visible: true }
        },
        State {
            name: "done"
            PropertyChanges { target: waiting; visible: pageView.loadState !== half.loadedState }
            PropertyChanges { target: retry; visible: false }
        }
    ]
}
