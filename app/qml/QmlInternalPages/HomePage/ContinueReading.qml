import QtQuick 2.15
import Styles 1.0
import QmlComponents 1.0
import JsUtilities 1.0

// "Continue reading": the books read last (ShelfModel.continueReading), each a button with
// its small cover, title, author and how much is read. One Tab stop a book.
Item {
    id: row

    // Maps of bookId, name, author, coverLink, isRtl and fraction, the latest first.
    property var books: []
    property bool rtl: false
    readonly property int count: books.length
    readonly property real cardWidth: Math.min(240, (width - title.width - 15 - 2 * 12) / 3)

    signal bookClicked(real bookId)

    function card(i) {
        return repeater.itemAt(i)
    }

    implicitHeight: 64

    SmallText {
        id: title

        objectName: "continueTitle"
        anchors {
            left: parent.left
            verticalCenter: parent.verticalCenter
        }
        width: Math.min(implicitWidth, 140)
        elide: Text.ElideRight
        text: qsTranslate("HomePage", "Continue reading")
        color: Style.activePalette.labelText
    }

    Row {
        anchors {
            left: title.right
            leftMargin: 15
            top: parent.top
            bottom: parent.bottom
        }
        spacing: 12

        Repeater {
            id: repeater

            model: row.books

            ClickableRectangle {
                id: bookCard

                readonly property bool bookRtl: modelData.isRtl === true
                readonly property real fraction: modelData.fraction
                readonly property string percent: fraction >= 0
                    ? qsTranslate("HomePage", "%1% read").arg(JsUtils.localDigits(Math.round(fraction * 100), row.rtl)) : ""

                objectName: "continueBook" + index
                width: row.cardWidth
                height: row.height
                radius: 8
                Accessible.name: (modelData.author !== ""
                                  ? qsTranslate("HomePage", "%1, by %2").arg(modelData.name).arg(modelData.author)
                                  : modelData.name) + (percent !== "" ? ", " + percent : "")
                onClicked: row.bookClicked(modelData.bookId)

                Image {
                    id: thumb

                    objectName: "continueCover"
                    anchors {
                        left: parent.left
                        leftMargin: 6
                        verticalCenter: parent.verticalCenter
                    }
                    height: parent.height - 8
                    width: status === Image.Ready && implicitHeight > 0 ? height * implicitWidth / implicitHeight : height * 0.7
                    source: modelData.coverLink ? "image://covers/" + encodeURIComponent(modelData.coverLink) : ""
                    sourceSize.height: height
                    asynchronous: true
                    fillMode: Image.Stretch
                }

                Column {
                    anchors {
                        left: thumb.right
                        leftMargin: 8
                        right: parent.right
                        rightMargin: 8
                        verticalCenter: parent.verticalCenter
                    }
                    spacing: 2

                    Repeater {
                        model: [{ text: modelData.name, color: Style.activePalette.bodyText },
                                { text: modelData.author, color: Style.activePalette.labelText }]

                        SmallText {
                            width: parent.width
                            // The store's texts, in the book's direction.
                            text: modelData.text
                            color: modelData.color
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            horizontalAlignment: bookCard.bookRtl ? Text.AlignRight : Text.AlignLeft
                            LayoutMirroring.enabled: false
                            Accessible.ignored: true
                        }
                    }
                    ReadProgress {
                        width: parent.width
                        fraction: bookCard.fraction
                        rtl: row.rtl
                        text: bookCard.percent
                    }
                }
            }
        }
    }
}
