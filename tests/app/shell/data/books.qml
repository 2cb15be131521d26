import QtQuick 2.15
import QtQuick.Window 2.15
import lumelo.controllers 1.0

// A window that says which books it was asked to open, and stays.
Window {
    function take() {
        console.info("took: " + LocalBooks.takeRequests().join(" "))
    }

    visible: true
    width: 200
    height: 100
    Component.onCompleted: if (LocalBooks.pendingCount > 0) take()

    Connections {
        target: LocalBooks

        function onRequested() { take() }
    }
}
