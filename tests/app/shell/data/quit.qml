import QtQml 2.15

// A root object without a window: it ends the event loop as soon as it runs.
QtObject {
    property Timer quitTimer: Timer {
        interval: 0
        running: true
        onTriggered: Qt.quit()
    }
}
