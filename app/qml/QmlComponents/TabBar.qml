import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls

Controls.TabBar {
    background: Item {
        Rectangle {
            anchors {
                left: parent.left
                right: parent.right
                bottom: parent.bottom
            }
            height: 1
            color: "#ffffff"
        }
    }
}
