import QtQuick 2.15
import QmlComponents 1.0
import QmlComponents.Composed 1.0 as Composed
import Styles 1.0
import orvane.folion.qmlcomponents 1.0

// The frame of both readers: the book's Document, the loading dialog that covers the reader
// until the book is open, and the sliding table of contents over the content.
FocusScope {
    id: base

    property alias doc: document
    property string title
    property var controller
    // Where the book was left (a ReadingPosition): read at open, told of every move.
    property QtObject place: null
    // Mirrors the loading dialog.
    property bool uiRtl: false
    default property alias content: contentWrapper.data
    property alias docLoadingOperation: loadingViewer
    readonly property bool tocShown: state === "show"
    readonly property bool tocRtl: document.direction === Qt.RightToLeft
    readonly property bool loadingShown: loadingDialog.visible

    signal exit()
    signal docComponentIsCompleted()
    signal pageChange(int from, int to)

    function showToC() { state = "show" }
    function hideToC() { state = "hide" }

    // The reason a book did not open, as the engine names it.
    function failureText(err) {
        const reason = err ? err.toString() : ""
        return reason.length > 0 ? qsTr("This book can't be opened: %1").arg(reason)
                                 : qsTr("This book can't be opened.")
    }

    state: "hide"
    // A failed or endless load must never trap the user.
    Keys.onEscapePressed: tocShown ? hideToC() : exit()

    Document {
        id: document

        objectName: "document"
        currentPageNo: 0
        autoLoad: false
        Component.onCompleted: base.docComponentIsCompleted()
        onDocumentLoaded: loadingViewer.operationState = Composed.OperationViewer.Success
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

    ToCView {
        id: toc

        objectName: "tocView"
        width: Math.max(350, base.width * 0.3)
        height: base.height
        x: base.tocRtl ? 0 : base.width - width
        z: 11
        visible: false
        opacity: 0
        model: document.tocModel
        rtl: base.tocRtl
        onBack: base.hideToC()
        onItemSelected: base.pageChange(document.currentPageNo, globalPage)
    }

    // Not a popup: the window's own controls stay usable above it.
    Rectangle {
        id: loadingDialog

        objectName: "docLoadingDialog"
        anchors.fill: parent
        z: 20
        color: Style.activePalette.mainBg
        visible: loadingViewer.operationState !== Composed.OperationViewer.Success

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
            PropertyChanges { target: toc; visible: false; opacity: 0 }
            PropertyChanges { target: dimming; opacity: 0 }
        },
        State {
            name: "show"
            PropertyChanges { target: contentWrapper; x: base.tocRtl ? toc.width : -toc.width }
            PropertyChanges { target: toc; visible: true; opacity: 1 }
            PropertyChanges { target: dimming; opacity: 0.5 }
        }
    ]
    transitions: [
        Transition {
            to: "show"
            SequentialAnimation {
                PropertyAction { target: toc; property: "visible" }
                NumberAnimation { properties: "x,opacity"; duration: Style.motion.veryLongDuration; easing.type: Easing.OutQuint }
            }
        },
        Transition {
            to: "hide"
            SequentialAnimation {
                NumberAnimation { properties: "x,opacity"; duration: Style.motion.veryLongDuration; easing.type: Easing.OutQuint }
                PropertyAction { target: toc; property: "visible" }
            }
        }
    ]
}
