import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls
import Styles 1.0
import QmlComponents 1.0
import UiEffects 1.16
import JsUtilities 1.0

// One book cover on a shelf: the cover picture over a soft shadow, fading in once loaded, with
// the title and first author under it (one line each, elided, in the book's direction). Pressing shrinks and brightens it. Kept cheap for libraries of a
// thousand books: the shadow is one shared image, and the brightness effect exists only
// while a cover is pressed or fading back.
Item {
    id: cover

    property string source
    property string name
    property string author
    // The book's own direction, for its caption.
    property bool bookRtl: false
    // How much of the book is read, 0 to 1; -1 for a book not opened here.
    property real readFraction: -1
    // The interface's direction, for the digits of what is said about the cover.
    property bool uiRtl: false
    // The keyboard's place on the shelves: a ring from the style.
    property bool current: false
    // A complete copy is kept on this computer: a small mark in the picture's lower corner.
    property bool kept: false
    // The share of a download for later that has arrived (0 to 1), -1 when none runs.
    property real progress: -1
    readonly property real captionHeight: captionMetrics.height * 2 + 6
    readonly property real pictureHeight: Math.max(1, height - captionHeight)
    // Position of the cover in its page of the list; staggers the fade-in.
    property int pageIndex: 0
    property real brightness: mouse.pressed ? 0.2 : 0
    readonly property bool loaded: image.status === Image.Ready
    // A book without a cover address (none sent, or one refused) shows its name too.
    readonly property bool failed: image.status === Image.Error || cover.source === ""

    signal clicked()
    // A right click: the cover's menu.
    signal menuRequested()

    // Until the picture is there, a cover is 100 px wide.
    width: loaded && image.implicitHeight > 0 ? Math.round(pictureHeight * image.implicitWidth / image.implicitHeight) : 100
    Accessible.role: Accessible.ListItem
    Accessible.name: (author !== "" ? qsTranslate("HomePage", "%1, by %2").arg(name).arg(author) : name)
                     + (readFraction >= 0 ? ", " + qsTranslate("HomePage", "%1% read")
                        .arg(JsUtils.localDigits(Math.round(readFraction * 100), cover.uiRtl)) : "")
    Accessible.description: kept ? qsTranslate("HomePage", "On this computer") : ""
    Accessible.focusable: true
    Accessible.focused: current
    Accessible.onPressAction: cover.clicked()
    onLoadedChanged: if (loaded) fadeIn.start()
    onFailedChanged: if (failed) fadeIn.start()
    // Under a reader nobody sees the fade: it ends at once, and keeps no frames coming there.
    onVisibleChanged: if (!visible && fadeIn.running) fadeIn.complete()

    Behavior on brightness {
        enabled: !mouse.pressed
        NumberAnimation { duration: Style.motion.coverBrightness }
    }

    FontMetrics {
        id: captionMetrics

        font {
            family: Style.appFont
            pixelSize: Style.smallTextSize
        }
    }

    Item {
        id: body

        objectName: "coverBody"
        width: parent.width
        height: cover.pictureHeight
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
            sourceSize.height: cover.pictureHeight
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
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
        Rectangle {
            objectName: "keptMark"
            anchors {
                bottom: parent.bottom
                right: parent.right
                margins: 4
            }
            visible: cover.kept
            width: 20
            height: 20
            radius: 10
            color: Style.activePalette.primary
            border {
                width: 1
                color: "white"
            }
            Accessible.role: Accessible.Indicator
            Accessible.name: qsTranslate("HomePage", "On this computer")

            Icon {
                anchors.centerIn: parent
                icon: "\uf109"
                color: "white"
                font.pixelSize: 10
            }
        }
        Rectangle {
            objectName: "downloadProgress"
            anchors {
                left: parent.left
                right: parent.right
                bottom: parent.bottom
            }
            visible: cover.progress >= 0
            height: 4
            color: Qt.rgba(0, 0, 0, 0.4)
            Accessible.role: Accessible.ProgressBar
            Accessible.name: qsTranslate("HomePage", "Downloading")

            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, cover.progress))
                height: parent.height
                color: Style.activePalette.primary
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

    // Between the picture and its caption, in the book's direction; made only for a book
    // that has been read, as a thousand covers mostly are not.
    Loader {
        anchors {
            top: body.bottom
            topMargin: 1
            left: parent.left
            right: parent.right
        }
        active: cover.readFraction >= 0
        sourceComponent: ReadProgress {
            objectName: "coverProgress"
            fraction: cover.readFraction
            rtl: cover.bookRtl
            opacity: body.opacity
        }
    }

    Column {
        objectName: "coverCaption"
        anchors {
            top: body.bottom
            topMargin: 6
            left: parent.left
            right: parent.right
        }
        opacity: body.opacity

        Repeater {
            model: [{ name: "coverTitle", text: cover.name, color: Style.activePalette.bodyText },
                    { name: "coverAuthor", text: cover.author, color: Style.activePalette.labelText }]

            SmallText {
                objectName: modelData.name
                width: parent.width
                text: modelData.text
                textFormat: Text.PlainText
                color: modelData.color
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: cover.bookRtl ? Text.AlignRight : Text.AlignLeft
                LayoutMirroring.enabled: false
                Accessible.ignored: true
            }
        }
    }

    Rectangle {
        objectName: "focusRing"
        anchors {
            fill: parent
            margins: -Style.focusRingWidth - 2
        }
        visible: cover.current
        color: "transparent"
        radius: 4
        border {
            width: Style.focusRingWidth
            color: Style.focusRingColor
        }
    }

    SequentialAnimation {
        id: fadeIn

        PauseAnimation { duration: Style.motion.coverStagger * cover.pageIndex }
        NumberAnimation { target: body; property: "opacity"; to: 1; duration: Style.motion.dialog }
    }

    MouseArea {
        id: mouse

        anchors.fill: body
        cursorShape: Qt.PointingHandCursor
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse.button === Qt.RightButton ? cover.menuRequested() : cover.clicked()
    }

    // Passive: the pointer over the cover or its cue.
    HoverHandler {
        id: hover
    }

    // The way to the cover's menu shown where a person is: under the pointer, or on the
    // keyboard's cover. Made only then, so that a thousand covers cost nothing for it.
    Loader {
        objectName: "coverMenuCue"
        anchors {
            top: body.top
            right: cover.uiRtl ? undefined : body.right
            left: cover.uiRtl ? body.left : undefined
            margins: 4
        }
        active: (hover.hovered || cover.current) && body.opacity > 0
        sourceComponent: IconButton {
            objectName: "coverMenuButton"
            icon: "\uf142"
            iconSize: 13
            horizontalPadding: 9
            verticalPadding: 6
            radius: height / 2
            // The keyboard has the menu key (or Shift+F10) on the current cover.
            activeFocusOnTab: false
            normalColor: Style.activePalette.white
            hoverColor: Style.activePalette.patternOnBack
            Accessible.name: qsTranslate("HomePage", "More for this book")
            Accessible.description: qsTranslate("HomePage", "Menu key or Shift+F10")
            Controls.ToolTip.visible: hovered
            Controls.ToolTip.delay: 600
            Controls.ToolTip.text: qsTranslate("HomePage", "More for this book (menu key or Shift+F10)")
            onClicked: cover.menuRequested()
        }
    }
}
