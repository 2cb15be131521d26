import QtQuick 2.15
import Styles 1.0
import QmlComponents 1.0
import UiEffects 1.16

// One book cover on a shelf: the cover picture at the shelf's height over a soft shadow,
// fading in once loaded. Pressing shrinks and brightens it. Kept cheap for libraries of a
// thousand books: the shadow is one shared image, and the brightness effect exists only
// while a cover is pressed or fading back.
Item {
    id: cover

    property string source
    property string name
    // Position of the cover in its page of the list; staggers the fade-in.
    property int pageIndex: 0
    property real brightness: mouse.pressed ? 0.2 : 0
    readonly property bool loaded: image.status === Image.Ready
    readonly property bool failed: image.status === Image.Error

    signal clicked()

    // Until the picture is there, a cover is 120 px wide.
    width: loaded && image.implicitHeight > 0 ? Math.round(height * image.implicitWidth / image.implicitHeight) : 120
    onLoadedChanged: if (loaded) fadeIn.start()
    onFailedChanged: if (failed) fadeIn.start()

    Behavior on brightness {
        enabled: !mouse.pressed
        NumberAnimation { duration: Style.motion.coverBrightness }
    }

    Item {
        id: body

        objectName: "coverBody"
        anchors.fill: parent
        opacity: 0
        scale: mouse.pressed ? 0.98 : 1

        Behavior on scale { NumberAnimation { duration: Style.motion.dialog } }

        // Black at 25 %, glow radius 8, 3 px down; the image's cover edges lie 12 px inside.
        BorderImage {
            anchors {
                fill: parent
                margins: -12
                topMargin: -12 + 3
                bottomMargin: -12 - 3
            }
            source: "images/cover-shadow.png"
            border { left: 12; top: 12; right: 12; bottom: 12 }
            opacity: 0.25
            smooth: false
        }
        Image {
            id: image

            anchors.fill: parent
            // Through the cover loader, which decodes within a budget whatever the format.
            source: cover.source !== "" ? "image://covers/" + encodeURIComponent(cover.source) : ""
            asynchronous: true
            // Decoded at the shelf's height: a thousand full-size covers would not fit.
            sourceSize.height: cover.height
            fillMode: Image.Stretch
        }
        // A cover that cannot be loaded shows the book's name; made only then.
        Loader {
            anchors.fill: parent
            active: cover.failed
            sourceComponent: Rectangle {
                color: Style.activePalette.patternOnBack

                SmallText {
                    anchors {
                        fill: parent
                        margins: 8
                    }
                    text: cover.name
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
        Loader {
            anchors.fill: parent
            active: cover.brightness > 0
            sourceComponent: BrightnessContrast {
                source: image
                brightness: cover.brightness
                contrast: cover.brightness
            }
        }
    }

    SequentialAnimation {
        id: fadeIn

        PauseAnimation { duration: Style.motion.coverStagger * cover.pageIndex }
        NumberAnimation { target: body; property: "opacity"; to: 1; duration: Style.motion.dialog }
    }

    MouseArea {
        id: mouse

        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: cover.clicked()
    }
}
