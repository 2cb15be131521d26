import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls
import Styles 1.0
import QmlComponents 1.0
import QmlComponents.Composed 1.0
import JsUtilities 1.0
import lumelo.models 1.0

// Opens a book in two steps: its details (with its formats) from the store, then the choice
// among the formats the desktop reads. A book with one such format opens at once. Each format
// can be downloaded for later instead; started for a download, the choice downloads. The
// details are asked for the moment the dialog starts, not once its first step has been drawn.
Dialog {
    id: dialog

    property var bookController
    // The shelves of the home page: they know which store formats the desktop reads.
    property ShelfModel shelves: null
    property var book: null
    property bool rtl: false
    // {id, title, format, product} of the book's readable formats, in the store's order.
    property var formats: []
    // The details request as the first step shows it.
    property int detailsState: OperationViewer.Processing
    property string detailsError
    // Between start() and the end of the dialog: the answers are this dialog's.
    property bool asking: false
    // A copy of the book is kept on this computer (as when the dialog opened), and the
    // products kept.
    property bool kept: false
    property var keptProducts: []
    property bool downloadOnly: false

    signal formatChosen(var product, string title)

    // The readable formats and their titles (ShelfModel's); the others (audio, printed) are
    // not offered.
    function formatInfo(formatId) {
        const kind = shelves ? shelves.formatOf(formatId) : ShelfModel.AllFormats
        if (kind === ShelfModel.AllFormats)
            return null
        return { title: shelves.formatTitle(formatId), format: kind === ShelfModel.Pdf ? "PDF" : "EPUB" }
    }

    // What a button opens: the format, the size when known, and the product's own name when
    // another product has the same format.
    function labelOf(entry, list) {
        const parts = [entry.title]
        const shared = list.filter(function (e) { return e.format === entry.format }).length > 1
        if (shared && entry.product.productName !== "")
            parts.push(entry.product.productName)
        const size = JsUtils.sizeText(entry.product.fileSize, rtl)
        if (size !== "")
            parts.push(size)
        // In Persian text a middle dot reads as a zero beside Persian digits.
        return parts.join(rtl ? "، " : " · ")
    }

    // forDownload: the book is downloaded for later rather than opened; a book with several
    // formats asks which.
    function start(forDownload) {
        downloadOnly = forDownload === true
        formats = []
        kept = book && bookController ? bookController.hasKeptCopy(book.bookId) : false
        asking = true
        open()
        wizard.currentIndex = 0
        fetch()
    }

    function fetch() {
        detailsState = OperationViewer.Processing
        if (bookController)
            bookController.getBookExtraData(book)
    }

    function detailsArrived() {
        const list = []
        const products = book && book.extraData ? book.extraData.products : []
        for (let i = 0; i < products.length; ++i) {
            const info = formatInfo(products[i].formatId)
            if (info)
                list.push({ id: products[i].productId, title: info.title, format: info.format, product: products[i] })
        }
        for (let j = 0; j < list.length; ++j)
            list[j].label = labelOf(list[j], list)
        keptProducts = list.filter(function (e) { return bookController.hasKeptProduct(book.bookId, e.id) })
                           .map(function (e) { return e.id })
        formats = list
        if (list.length === 1 && downloadOnly)
            download(list[0])
        else if (list.length === 1)
            choose(list[0])
        else
            wizard.currentIndex = 1
    }

    function download(entry) {
        asking = false
        bookController.downloads.start(book.bookId, entry.id, entry.product.downloadLink)
        accept()
    }

    // The reader comes at once: the dialog does not linger over the first page.
    function choose(entry) {
        asking = false
        leaveAtOnce = true
        accept()
        formatChosen(entry.product, entry.title)
    }

    // Escape is Cancel: a pending details request goes with the dialog.
    closePolicy: Controls.Popup.CloseOnEscape
    onRejected: {
        if (wizard.currentIndex === 0 && bookController)
            bookController.cancelGetBookExtraData()
    }
    onClosed: {
        asking = false
        wizard.currentIndex = -1
    }

    Connections {
        target: dialog.bookController
        enabled: dialog.asking

        function onGettingBookExtraData() { dialog.detailsState = OperationViewer.Processing }
        // The next step follows the answer; the check glyph plays as the step leaves.
        function onGetBookExtraDataSucceed() {
            dialog.detailsState = OperationViewer.Success
            dialog.detailsArrived()
        }
        function onGetBookExtraDataFailed(errCode) {
            // 0: cancelled by us.
            if (errCode === 0)
                return
            dialog.detailsError = qsTranslate("HomePage", "Failed to get book data [%1]")
                                      .arg(JsUtils.localDigits(errCode, dialog.rtl))
            dialog.detailsState = OperationViewer.Fail
        }
    }

    contentItem: Wizard {
        id: wizard

        objectName: "openingWizard"
        // Room for a button that names format, edition and size.
        implicitWidth: 440
        implicitHeight: 200
        currentIndex: -1
        clip: true

        Component {
            Item {
                Loader {
                    anchors.fill: parent
                    sourceComponent: detailsComponent
                }
            }
        }
        Component {
            Item {
                objectName: "formatStep"

                Column {
                    anchors.centerIn: parent
                    width: parent.width
                    spacing: 12

                    BodyText {
                        objectName: "noFormatText"
                        width: parent.width
                        visible: dialog.formats.length === 0
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        color: Style.activePalette.bodyText
                        text: qsTranslate("HomePage", "در حال حاضر هیچ یک از قالبهای این کتاب توسط برنامه دسکتاپ پشتیبانی نمیشود. \nبه کتابخوان نسخه موبایل مراجعه کنید")
                    }
                    BodyText {
                        objectName: "downloadWhichText"
                        width: parent.width
                        visible: dialog.downloadOnly && dialog.formats.length > 0
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        color: Style.activePalette.bodyText
                        text: qsTranslate("HomePage", "Which format should be kept on this computer?")
                    }
                    // Each format opens (or, when asked for a download, downloads), and its
                    // button beside downloads it for later without opening it.
                    Repeater {
                        model: dialog.formats

                        Row {
                            readonly property bool keptHere: dialog.keptProducts.indexOf(modelData.id) >= 0

                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 6
                            layoutDirection: dialog.rtl ? Qt.RightToLeft : Qt.LeftToRight

                            PrimaryButton {
                                objectName: "format_" + modelData.id
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, 440 - 2 * 6 - 36)
                                text: modelData.label
                                Accessible.name: modelData.label
                                onClicked: dialog.downloadOnly ? dialog.download(modelData) : dialog.choose(modelData)
                            }
                            IconButton {
                                objectName: "download_" + modelData.id
                                anchors.verticalCenter: parent.verticalCenter
                                visible: !parent.keptHere && !dialog.downloadOnly
                                icon: "\uf019"
                                iconSize: 16
                                radius: height / 2
                                Accessible.name: qsTranslate("HomePage", "Download %1").arg(modelData.label)
                                Controls.ToolTip.visible: hovered
                                Controls.ToolTip.delay: 600
                                Controls.ToolTip.text: qsTranslate("HomePage", "Download for later, without opening")
                                onClicked: dialog.download(modelData)
                            }
                            Icon {
                                objectName: "kept_" + modelData.id
                                anchors.verticalCenter: parent.verticalCenter
                                visible: parent.keptHere
                                width: 36
                                icon: "\uf109"
                                color: Style.activePalette.primary
                                Accessible.role: Accessible.Indicator
                                Accessible.name: qsTranslate("HomePage", "On this computer")
                            }
                        }
                    }
                    SecondaryButton {
                        objectName: "removeKeptButton"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: dialog.kept && !dialog.downloadOnly
                        sizeType: PrimaryButton.Small
                        text: qsTranslate("HomePage", "Remove from this computer")
                        Accessible.name: text
                        onClicked: {
                            dialog.bookController.removeKeptBook(dialog.book.bookId)
                            dialog.kept = false
                            dialog.keptProducts = []
                        }
                    }
                    SecondaryButton {
                        objectName: "formatCancelButton"
                        anchors.horizontalCenter: parent.horizontalCenter
                        sizeType: PrimaryButton.Small
                        text: qsTranslate("HomePage", "Cancel")
                        onClicked: dialog.reject()
                    }
                }
            }
        }
    }

    Component {
        id: detailsComponent

        OperationViewer {
            objectName: "detailsViewer"
            rtl: dialog.rtl
            operationState: dialog.detailsState
            errMessage: dialog.detailsError
            operation: function () { dialog.fetch() }
            onCancel: dialog.reject()
        }
    }
}
