import QtQuick 2.15
import Styles 1.0
import QmlComponents 1.0
import com.blackgrain.qml.quickdownload 1.0

// The user's picture with the full name and description beside it. `tag` turns the round
// picture into a tag with a flat top (98 px wide, 1.3 times as high); `details` slides the
// texts out to the picture's start side (left, or right for right-to-left).
// The picture shown is the file `source`; `remoteSource`, the store's address of it, is
// fetched into that file, and the picture follows when it has arrived. Until then the last
// picture fetched, or the placeholder, shows.
Item {
    id: section

    property url source
    property url remoteSource
    property string fullName
    property string description
    property bool rtl: false
    property real tag: 0
    property real details: 0
    readonly property real size: 98

    width: size
    height: size * (1 + 0.3 * tag)

    onRemoteSourceChanged: avatarDownload.fetch()
    Component.onCompleted: avatarDownload.fetch()

    Download {
        id: avatarDownload

        // Set here, not bound: this runs before a binding on remoteSource would follow it.
        function fetch() {
            if (section.remoteSource.toString() === "" || section.source.toString() === "")
                return
            stop()
            url = section.remoteSource
            destination = section.source
            start()
        }

        overwrite: true
        followRedirects: true
        running: false
        // A picture is small: a store that sends more, or takes longer, sends no picture.
        maximumBytes: 4 * 1024 * 1024
        deadlineMs: 30000
        onFinished: picture.reload()
        onError: console.warn("avatar download failed:", errorCode, errorString)
    }

    Column {
        id: texts

        objectName: "avatarTexts"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: (section.size - height) / 2
        x: section.rtl ? section.width + 15 * section.details : -width - 15 * section.details
        width: 260
        spacing: 2
        opacity: section.details
        visible: opacity > 0

        BodyText {
            objectName: "fullName"
            width: parent.width
            horizontalAlignment: section.rtl ? Text.AlignLeft : Text.AlignRight
            color: Style.activePalette.bodyText
            font.pixelSize: Style.largeTextSize
            font.weight: Font.Medium
            text: section.fullName
            elide: Text.ElideRight
        }
        SmallText {
            objectName: "description"
            width: parent.width
            horizontalAlignment: section.rtl ? Text.AlignLeft : Text.AlignRight
            text: section.description
            elide: Text.ElideRight
        }
    }

    // The tag: a round end at the bottom, squared off at the top as it becomes a tag.
    Rectangle {
        anchors.fill: parent
        radius: section.size / 2
        color: Style.activePalette.white
    }
    Rectangle {
        width: parent.width
        height: section.tag * parent.height / 2
        color: Style.activePalette.white
    }
    Avatar {
        id: picture

        objectName: "avatar"
        anchors {
            bottom: parent.bottom
            bottomMargin: 4
            horizontalCenter: parent.horizontalCenter
        }
        width: section.size - 8
        height: width
        source: section.source
    }
}
