import QtQuick 2.15
import QmlComponents 1.0
import Styles 1.0

// The three papers side by side, the one in use checked.
Row {
    id: chooser

    // The reader whose preferences it sets.
    property Item reader

    spacing: 4

    Repeater {
        model: 3

        IconButton {
            required property int index

            objectName: ["paperNormal", "paperSepia", "paperNight"][index]
            anchors.verticalCenter: parent.verticalCenter
            icon: ["\uf15b", "\uf02d", "\uf186"][index]
            iconSize: 16
            horizontalPadding: 8
            verticalPadding: 8
            radius: 13
            checked: chooser.reader && chooser.reader.paper === index
            buttonPalette: Style.activePalette.reader
            Accessible.name: chooser.reader ? chooser.reader.paperNames[index] : ""
            onClicked: if (chooser.reader) chooser.reader.preferences.paper = index
        }
    }
}
