import QtQuick 2.15
import Styles 1.0
import QmlComponents 1.0

// Stands in for the reader until it exists: the same properties, load() and exit, showing
// which book and format would be read from where.
Rectangle {
    id: reader

    property url source
    property bool isUiRtl: false
    property int bookDirection: Qt.LeftToRight
    property string title
    // The chosen format's title.
    property string formatTitle
    property bool loaded: false

    signal exit()

    function load() {
        loaded = true
    }

    color: "black"
    focus: true
    Keys.onEscapePressed: exit()

    IconButton {
        objectName: "readerCloseButton"
        anchors {
            top: parent.top
            topMargin: 40
            left: reader.isUiRtl ? undefined : parent.left
            right: reader.isUiRtl ? parent.right : undefined
            margins: 10
        }
        icon: "\uf00d"
        iconSize: 20
        radius: height / 2
        normalColor: "transparent"
        hoverColor: "#33ffffff"
        pressColor: "#55ffffff"
        flashColor: "#77ffffff"
        textColor: Style.activePalette.white
        onLazyClicked: reader.exit()
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 80, 700)
        spacing: 16
        visible: reader.loaded

        Text {
            objectName: "readerTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Style.activePalette.white
            font { family: Style.appFont; pixelSize: Style.titleTextSize; weight: Font.Medium }
            text: reader.title
        }
        Text {
            objectName: "readerFormat"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            color: Style.activePalette.contentOnBg
            font { family: Style.appFont; pixelSize: Style.largeTextSize }
            text: reader.formatTitle
        }
        TextEdit {
            objectName: "readerSource"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
            readOnly: true
            selectByMouse: true
            color: Style.activePalette.gray1
            font { family: Style.appFont; pixelSize: Style.smallTextSize }
            text: reader.source.toString()
        }
    }
}
