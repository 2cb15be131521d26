import QtQuick 2.15
import QmlComponents 1.0
import Styles 1.0

// "Welcome to LUMELO": the first two words fade in one after the other, then the line moves
// to the centre and rises above the product word, which slides and shrinks into place.
// A run of 100 frames over the motion table's welcome time (2000 ms), played by start().
Item {
    id: welcome

    readonly property real frameMs: Style.motion.welcome / 100
    property bool rtl: false
    readonly property bool running: anim.running
    // Product word: slide distance and starting scale.
    readonly property real productShift: 5
    // How far the first line starts off-centre: the first word alone looks centred.
    readonly property real lineStartOffset: (firstLine.width - welcomeWord.width) / 2 * (rtl ? -1 : 1)
    readonly property real lineGap: 4
    readonly property color lineStartColor: Style.activePalette.black
    readonly property color lineEndColor: Style.activePalette.gray1

    // Internal: 0 at the start of the run, 1 at its end, per animated part.
    property real lineMove: 0
    property real lineRise: 0
    property real productIn: 0
    property real lineGray: 0

    function start() {
        anim.restart()
    }

    // The length of a number of the timeline's frames.
    function frames(count) {
        return count * frameMs
    }

    // Shows the end of the run at once.
    function finish() {
        anim.complete()
    }

    implicitWidth: Math.max(firstLine.width, product.width)
    implicitHeight: firstLine.height + lineGap + product.height

    Row {
        id: firstLine

        objectName: "welcomeLine"
        spacing: 10
        layoutDirection: welcome.rtl ? Qt.RightToLeft : Qt.LeftToRight
        x: (welcome.width - width) / 2 + welcome.lineStartOffset * (1 - welcome.lineMove)
        // From the product word's line up to its own line above it.
        y: product.y + (product.height - height) / 2 * (1 - welcome.lineRise)
           - (height + welcome.lineGap) * welcome.lineRise

        PlainTextItem {
            id: welcomeWord

            objectName: "welcomeWord"
            text: qsTr("Welcome")
            opacity: 0
            color: Qt.tint(welcome.lineStartColor, Qt.rgba(welcome.lineEndColor.r, welcome.lineEndColor.g,
                                                          welcome.lineEndColor.b, welcome.lineGray))
            font {
                family: Style.appFont
                pixelSize: Style.titleTextSize
            }
        }
        PlainTextItem {
            id: toWord

            objectName: "toWord"
            text: qsTr("to")
            opacity: 0
            color: welcomeWord.color
            font: welcomeWord.font
        }
    }

    PlainTextItem {
        id: product

        objectName: "productWord"
        text: qsTr("lumelo").toUpperCase()
        opacity: welcome.productIn
        scale: 1.02 - 0.02 * welcome.productIn
        x: (welcome.width - width) / 2 + welcome.productShift * (1 - welcome.productIn) * (welcome.rtl ? -1 : 1)
        y: welcome.height - height
        color: Style.activePalette.black
        font {
            family: Style.appFont
            pixelSize: Style.titleTextSize * 2
            weight: Font.Bold
            letterSpacing: welcome.rtl ? 0 : 6
        }
    }

    ParallelAnimation {
        id: anim

        // frames 0-30: "Welcome"
        NumberAnimation {
            target: welcomeWord
            property: "opacity"
            from: 0
            to: 1
            duration: welcome.frames(30)
        }
        // frames 30-60: "to"
        SequentialAnimation {
            PauseAnimation { duration: welcome.frames(30) }
            NumberAnimation {
                target: toWord
                property: "opacity"
                from: 0
                to: 1
                duration: welcome.frames(30)
            }
        }
        // frames 30-90: the line moves to the centre
        SequentialAnimation {
            PauseAnimation { duration: welcome.frames(30) }
            NumberAnimation {
                target: welcome
                property: "lineMove"
                from: 0
                to: 1
                duration: welcome.frames(60)
                easing.type: Easing.InOutQuad
            }
        }
        // frames 60-100: the line rises above the product word
        SequentialAnimation {
            PauseAnimation { duration: welcome.frames(60) }
            NumberAnimation {
                target: welcome
                property: "lineRise"
                from: 0
                to: 1
                duration: welcome.frames(40)
                easing.type: Easing.InOutQuad
            }
        }
        // frames 70-100: the product word comes in; the line turns gray
        SequentialAnimation {
            PauseAnimation { duration: welcome.frames(70) }
            ParallelAnimation {
                NumberAnimation {
                    target: welcome
                    property: "productIn"
                    from: 0
                    to: 1
                    duration: welcome.frames(30)
                    easing.type: Easing.OutQuad
                }
                NumberAnimation {
                    target: welcome
                    property: "lineGray"
                    from: 0
                    to: 1
                    duration: welcome.frames(30)
                }
            }
        }
    }
}
