import QtQuick 2.15
import QtTest 1.15
import QmlComponents.Composed 1.0

TestCase {
    id: testCase
    name: "OperationViewer"
    when: windowShown
    visible: true
    width: 500
    height: 400

    Component {
        id: viewerComponent
        OperationViewer { anchors.fill: parent }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    function shown(viewer, name) {
        const item = findChild(viewer, name)
        return item.visible && item.opacity > 0
    }

    function test_states_data() {
        return [
            { tag: "processing", op: OperationViewer.Processing, cancellable: false, state: "processing",
              waiting: true, glyph: false, errorText: false, retry: false, cancel: false },
            { tag: "processing cancellable", op: OperationViewer.Processing, cancellable: true, state: "processing-cancellable",
              waiting: true, glyph: false, errorText: false, retry: false, cancel: true },
            { tag: "fail", op: OperationViewer.Fail, cancellable: false, state: "fail",
              waiting: false, glyph: true, errorText: true, retry: true, cancel: false },
            { tag: "fail cancellable", op: OperationViewer.Fail, cancellable: true, state: "fail",
              waiting: false, glyph: true, errorText: true, retry: true, cancel: true },
            { tag: "success", op: OperationViewer.Success, cancellable: true, state: "success",
              waiting: false, glyph: true, errorText: false, retry: false, cancel: false }
        ]
    }

    function test_states(data) {
        const viewer = createTemporaryObject(viewerComponent, testCase, { cancellable: data.cancellable })
        viewer.operationState = data.op
        compare(viewer.state, data.state)
        for (const part of ["waiting", "glyph", "errorText"])
            tryVerify(function () { return shown(viewer, part) === data[part] }, 2000, part)
        compare(findChild(viewer, "retryButton").visible && findChild(viewer, "retryButton").parent.visible, data.retry)
        compare(findChild(viewer, "cancelButton").visible && findChild(viewer, "cancelButton").parent.visible, data.cancel)
    }

    function test_succeed_data() {
        return [
            { tag: "from processing", before: OperationViewer.Processing, count: 1 },
            { tag: "from fail", before: OperationViewer.Fail, count: 0 }
        ]
    }

    function test_succeed(data) {
        const viewer = createTemporaryObject(viewerComponent, testCase)
        const succeed = createTemporaryObject(spyComponent, testCase, { target: viewer, signalName: "succeed" })
        viewer.operationState = data.before
        viewer.operationState = OperationViewer.Success
        tryVerify(function () { return shown(viewer, "glyph") })
        // Its success animation is instant here: a succeed would have come already.
        if (data.count)
            succeed.wait()
        compare(succeed.count, data.count)
    }

    function test_retryStaysInFail() {
        let calls = 0
        const viewer = createTemporaryObject(viewerComponent, testCase, { operation: function () { ++calls } })
        const retry = createTemporaryObject(spyComponent, testCase, { target: viewer, signalName: "retry" })
        viewer.operationState = OperationViewer.Fail
        // As a person does: the failure is on screen before the click.
        waitForRendering(viewer)
        mouseClick(findChild(viewer, "retryButton"))
        retry.wait()
        compare(calls, 1)
        compare(viewer.state, "fail")
        // The operation's own started signal would set Processing.
        viewer.run()
        compare(calls, 2)
        compare(viewer.state, "processing-cancellable")
    }

    function test_defaultOperationWarns() {
        const viewer = createTemporaryObject(viewerComponent, testCase)
        ignoreWarning("the operation is not defined")
        viewer.run()
    }
}
