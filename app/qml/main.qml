import QtQuick 2.15
import QtQuick.Window 2.15
// Both plug-ins are imported on every start, so that a missing one shows at once.
import orvane.folion.qmlcomponents 1.0
import orvane.zelreader 1.0

Window {
    id: window

    width: 1000
    height: 800
    visible: true
    title: qsTr("Lumelo")
    color: "#f6f6f6"

    Text {
        anchors.centerIn: parent
        text: qsTr("Lumelo")
        font.family: "Vazirmatn"
        font.pixelSize: 48
        color: "#3c3c3c"
    }
}
