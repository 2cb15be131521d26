import QtQuick 2.15
import QmlComponents 1.0
import QtQuick.Controls 2.15
import Styles 1.0
import JsUtilities 1.0
import orvane.folion.qmlcomponents 1.0

// The column of page thumbnails; the current page stays centred in it.
ListView {
    id: list

    // Page numbers in the interface's digits.
    property bool uiRtl: false

    signal itemSelected(int index)

    spacing: 20
    topMargin: 20
    bottomMargin: 20
    cacheBuffer: 1000
    clip: true
    highlightFollowsCurrentItem: true
    highlightMoveDuration: Style.motion.resize
    preferredHighlightBegin: (height - (currentItem ? currentItem.height : 0)) / 2
    preferredHighlightEnd: (height + (currentItem ? currentItem.height : 0)) / 2
    highlightRangeMode: ListView.ApplyRange
    boundsBehavior: Flickable.StopAtBounds

    highlight: Item {
        z: -2

        Rectangle {
            anchors {
                fill: parent
                leftMargin: 10
                rightMargin: 10
                topMargin: -10
                bottomMargin: -10
            }
            radius: 20
            color: Qt.rgba(0, 0, 0, 0.05)
        }
    }

    delegate: Item {
        id: entry

        readonly property bool isCurrent: ListView.isCurrentItem

        objectName: "thumbnail" + index
        width: list.width
        height: thumbnail.height + number.height

        Rectangle {
            objectName: "thumbnailFrame"
            anchors {
                fill: thumbnail
                margins: -3
            }
            color: "transparent"
            border {
                width: 3
                color: entry.isCurrent ? Style.activePalette.pdfReader.activeThumbnailBorder
                                       : Qt.rgba(0, 0, 0, 0)
            }
            radius: entry.isCurrent ? 3 : 0

            Behavior on border.color { ColorAnimation { duration: Style.motion.shortDuration; easing.type: Easing.OutQuint } }
            Behavior on radius { NumberAnimation { duration: Style.motion.shortDuration; easing.type: Easing.OutQuint } }
        }
        Rectangle {
            anchors.fill: thumbnail
            color: "white"
        }
        ThumbnailView {
            id: thumbnail

            objectName: "thumbnailView"
            anchors.horizontalCenter: parent.horizontalCenter
            page: modelData
            renderScale: 0.7 * list.width / Math.max(1, modelData ? modelData.defaultSize.width : 400)
            width: implicitWidth
            height: implicitHeight
            onClicked: list.itemSelected(index)
        }
        PlainTextItem {
            id: number

            anchors {
                top: thumbnail.bottom
                topMargin: 4
                horizontalCenter: parent.horizontalCenter
            }
            text: JsUtils.localDigits(index + 1, list.uiRtl)
            color: Style.activePalette.gray1
            font {
                family: Style.appFont
                pixelSize: Style.smallTextSize
            }
        }
    }

    ScrollBar.vertical: ScrollBar {
        id: bar

        width: 12
        policy: ScrollBar.AsNeeded
        contentItem: Rectangle {
            implicitWidth: 12
            radius: width / 2
            color: Qt.rgba(0, 0, 0, bar.hovered || bar.pressed ? 0.5 : 0.4)
        }
        background: Rectangle {
            color: Qt.rgba(0, 0, 0, bar.hovered ? 0.2 : 0.1)
        }
    }
}
