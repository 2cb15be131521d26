import QtQuick 2.15
import QmlComponents.Composed 1.0 as Composed

// The kit's operation viewer, created once it is on screen. A viewer whose states are first
// applied while a page loader still hides its page keeps its Retry and Cancel hidden for
// good (its states save "visible" as it reads then: false).
Item {
    id: wrapper

    property string viewerName
    property string title
    property string errMessage
    property bool rtl: false
    property int operationState: Composed.OperationViewer.Processing
    property bool cancellable: true
    property var operation: function () {}
    readonly property var viewer: loader.item

    signal cancel()
    signal retry()
    signal succeed()

    function run() {
        operationState = Composed.OperationViewer.Processing
        operation()
    }

    onVisibleChanged: if (visible) loader.active = true
    Component.onCompleted: if (visible) loader.active = true

    Loader {
        id: loader

        anchors.fill: parent
        active: false
        sourceComponent: Composed.OperationViewer {
            objectName: wrapper.viewerName
            title: wrapper.title
            errMessage: wrapper.errMessage
            rtl: wrapper.rtl
            operationState: wrapper.operationState
            cancellable: wrapper.cancellable
            operation: wrapper.operation
            onCancel: wrapper.cancel()
            onRetry: wrapper.retry()
            onSucceed: wrapper.succeed()
        }
    }
}
