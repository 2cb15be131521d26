import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls
import Styles 1.0
import QmlComponents 1.0
import QmlComponents.Composed 1.0
import JsUtilities 1.0

// Opens a book in two steps: its details (with its formats) from the store, then the choice
// among the formats the desktop reads. A book with one such format opens at once. The details
// are asked for the moment the dialog starts, not once its first step has been drawn.
Dialog {
    id: dialog

    property var bookController
    property var book: null
    property bool rtl: false
    // {id, title, format, product} of the book's readable formats, in the store's order.
    property var formats: []
    // The details request as the first step shows it.
    property int detailsState: OperationViewer.Processing
    property string detailsError
    // Between start() and the end of the dialog: the answers are this dialog's.
    property bool asking: false

    signal formatChosen(var product, string title)

    // The readable formats and their titles; the others (audio, printed) are not offered.
    function formatInfo(formatId) {
        switch (formatId) {
        case 5: return { title: qsTranslate("HomePage", "کتاب دیجیتال PDF"), format: "PDF" }
        case 6: return { title: qsTranslate("HomePage", "کتاب دیجیتال PDF (نسخه دوم)"), format: "PDF" }
        case 9: return { title: qsTranslate("HomePage", "کتاب دیجیتال EPUB"), format: "EPUB" }
        case 10: return { title: qsTranslate("HomePage", "کتاب دیجیتال EPUB (نسخه دوم)"), format: "EPUB" }
        }
        return null
    }

    // "1.3 MB" or "640 KB" in the interface's digits; empty when the store gave no size.
    function sizeText(bytes) {
        if (!(bytes > 0))
            return ""
        const mb = bytes / (1024 * 1024)
        if (mb < 1)
            return qsTranslate("HomePage", "%1 KB").arg(JsUtils.localDigits(Math.max(1, Math.round(bytes / 1024)), rtl))
        const text = mb >= 10 ? Math.round(mb).toString() : (Math.round(mb * 10) / 10).toString()
        return qsTranslate("HomePage", "%1 MB").arg(JsUtils.localDigits(rtl ? text.replace(".", "\u066b") : text, rtl))
    }

    // What a button opens: the format, the size when known, and the product's own name when
    // another product has the same format.
    function labelOf(entry, list) {
        const parts = [entry.title]
        const shared = list.filter(function (e) { return e.format === entry.format }).length > 1
        if (shared && entry.product.productName !== "")
            parts.push(entry.product.productName)
        const size = sizeText(entry.product.fileSize)
        if (size !== "")
            parts.push(size)
        return parts.join(" · ")
    }

    function start() {
        formats = []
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
        formats = list
        if (list.length === 1)
            choose(list[0])
        else
            wizard.currentIndex = 1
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
                    Repeater {
                        model: dialog.formats

                        PrimaryButton {
                            objectName: "format_" + modelData.id
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: Math.min(implicitWidth, parent.width)
                            text: modelData.label
                            Accessible.name: modelData.label
                            onClicked: dialog.choose(modelData)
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
