import QtQuick 2.15
import QtQuick.Window 2.15
import orvane.folion.qmlcomponents 1.0
import orvane.zelreader 1.0

// Closing the last window must end the program with 0.
Window {
    id: window
    visible: true
    width: 200
    height: 100
    Timer {
        interval: 200
        running: true
        onTriggered: window.close()
    }
}
