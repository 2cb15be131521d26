import QtQuick 2.15
import QmlComponents 1.0
import QmlComponents.Composed 1.0 as Composed
import Styles 1.0

// A request's progress, failure (with retry) and success, in the middle of its area.
Item {
    id: viewer

    enum OperationState { Processing, Fail, Success }

    property string title: qsTr("Getting data...")
    property string errMessage: qsTr("Problem on opening book [%1]").arg(123)
    property bool rtl: false
    property int operationState: OperationViewer.Processing
    property bool cancellable: true
    property var operation: function () { console.warn("the operation is not defined") }

    // The success glyph has come in after a processing state.
    signal succeed()
    signal cancel()
    signal retry()

    function run() {
        operationState = OperationViewer.Processing
        operation()
    }

    implicitWidth: content.implicitWidth
    implicitHeight: content.implicitHeight
    state: operationState === OperationViewer.Fail ? "fail"
         : operationState === OperationViewer.Success ? "success"
         : cancellable ? "processing-cancellable" : "processing"
    onStateChanged: {
        if (state === "success" && d.lastState.startsWith("processing"))
            successIn.restart()
        else if (state !== "success")
            successIn.stop()
        d.lastState = state
    }

    QtObject {
        id: d
        property string lastState: "processing-cancellable"
    }

    // succeed() follows the glyph's arrival; it is not tied to the state transition, which
    // a later state change could cut short.
    PauseAnimation {
        id: successIn
        duration: Style.motion.longDuration
        onFinished: viewer.succeed()
    }

    Column {
        id: content
        anchors.centerIn: parent
        width: Math.min(viewer.width, Math.max(implicitWidth, 300))
        spacing: 20

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(waiting.implicitWidth, glyph.implicitWidth)
            height: Math.max(waiting.implicitHeight, glyph.implicitHeight)

            Composed.WaitingIndicator {
                id: waiting
                objectName: "waiting"
                visible: viewer.state.startsWith("processing")
                anchors.centerIn: parent
                title: viewer.title
                rtl: viewer.rtl
            }
            Icon {
                id: glyph
                objectName: "glyph"
                visible: viewer.state === "fail" || viewer.state === "success"
                anchors.centerIn: parent
                icon: viewer.operationState === OperationViewer.Success ? "\uf058" : "\uf071"
                color: viewer.operationState === OperationViewer.Success ? Style.activePalette.success
                                                                          : Style.activePalette.danger
                font.pixelSize: 32
            }
        }
        BodyText {
            id: errorText
            objectName: "errorText"
            visible: viewer.state === "fail"
            width: parent.width
            text: viewer.errMessage
            // Messages may quote a file's name: never styled.
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Row {
            id: buttons
            anchors.horizontalCenter: parent.horizontalCenter
            visible: viewer.state === "fail" || viewer.state === "processing-cancellable"
            spacing: 20
            layoutDirection: viewer.rtl ? Qt.RightToLeft : Qt.LeftToRight
            // rtl alone decides, whatever mirroring the page inherits.
            LayoutMirroring.enabled: false

            PrimaryButton {
                id: retryButton
                objectName: "retryButton"
                visible: viewer.state === "fail"
                sizeType: PrimaryButton.Small
                text: qsTr("Retry")
                onClicked: {
                    viewer.retry()
                    viewer.operation()
                }
            }
            SecondaryButton {
                id: cancelButton
                objectName: "cancelButton"
                visible: viewer.cancellable
                sizeType: PrimaryButton.Small
                text: qsTr("Cancel")
                onClicked: viewer.cancel()
            }
        }
    }

    // Which parts show is bound to the state, not set by it: a viewer made while hidden (a
    // page loading behind another) would otherwise keep its parts hidden for good.
    states: [
        State {
            name: "processing"
            PropertyChanges { target: glyph; opacity: 0 }
            PropertyChanges { target: errorText; opacity: 0 }
        },
        State {
            name: "processing-cancellable"
            extend: "processing"
        },
        State {
            name: "fail"
            PropertyChanges { target: waiting; opacity: 0 }
        },
        State {
            name: "success"
            PropertyChanges { target: waiting; opacity: 0 }
            PropertyChanges { target: errorText; opacity: 0 }
        }
    ]
    transitions: Transition {
        NumberAnimation { properties: "opacity"; duration: Style.motion.longDuration; easing.type: Easing.OutQuint }
    }
}
