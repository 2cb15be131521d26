import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls
import Styles 1.0
import QmlComponents 1.0
import lumelo.models 1.0

// Hangs below its header button: the order of the shelves and the format they show. It
// stays open for both choices; Escape or a click outside closes it.
DangleDialog {
    id: dialog

    property ShelfModel shelves: null
    property bool rtl: false
    readonly property var orders: [ShelfModel.LibraryOrder, ShelfModel.RecentlyRead, ShelfModel.Title, ShelfModel.Author]
    readonly property var formats: [ShelfModel.AllFormats, ShelfModel.Pdf, ShelfModel.Epub]

    // The label of a choice, for the button and for the screen reader.
    function orderName(order) {
        switch (order) {
        case ShelfModel.RecentlyRead: return qsTranslate("HomePage", "Recently read")
        case ShelfModel.Title: return qsTranslate("HomePage", "Title")
        case ShelfModel.Author: return qsTranslate("HomePage", "Author")
        default: return qsTranslate("HomePage", "Library order")
        }
    }
    function formatName(format) {
        switch (format) {
        case ShelfModel.Pdf: return "PDF"
        case ShelfModel.Epub: return "EPUB"
        default: return qsTranslate("HomePage", "All formats")
        }
    }

    orientation: Qt.Vertical
    dangleCorner: rtl ? 2 : 1
    closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside
    // The keyboard starts at the order chosen.
    onOpened: {
        const chosen = orderRepeater.itemAt(orders.indexOf(shelves ? shelves.order : 0))
        if (chosen)
            chosen.forceActiveFocus(Qt.TabFocusReason)
    }

    contentItem: Grid {
        objectName: "shelfOrderGrid"
        columns: 2
        rowSpacing: 12
        columnSpacing: 10
        verticalItemAlignment: Grid.AlignVCenter
        layoutDirection: dialog.rtl ? Qt.RightToLeft : Qt.LeftToRight

        BodyText {
            color: Style.activePalette.bodyText
            text: qsTranslate("HomePage", "Sort by:")
        }
        Flow {
            width: 330
            spacing: 6
            layoutDirection: dialog.rtl ? Qt.RightToLeft : Qt.LeftToRight

            Repeater {
                id: orderRepeater

                model: dialog.orders

                SecondaryButton {
                    readonly property bool chosen: dialog.shelves && dialog.shelves.order === modelData

                    objectName: "order" + modelData
                    sizeType: PrimaryButton.Small
                    text: dialog.orderName(modelData)
                    rtl: dialog.rtl
                    textColor: chosen ? Style.activePalette.primary : Style.activePalette.secondaryBtn.text
                    Accessible.role: Accessible.RadioButton
                    Accessible.checkable: true
                    Accessible.checked: chosen
                    onClicked: dialog.shelves.order = modelData
                }
            }
        }
        BodyText {
            color: Style.activePalette.bodyText
            text: qsTranslate("HomePage", "Show:")
        }
        Flow {
            width: 330
            spacing: 6
            layoutDirection: dialog.rtl ? Qt.RightToLeft : Qt.LeftToRight

            Repeater {
                model: dialog.formats

                SecondaryButton {
                    readonly property bool chosen: dialog.shelves && dialog.shelves.format === modelData

                    objectName: "format" + modelData
                    sizeType: PrimaryButton.Small
                    text: dialog.formatName(modelData)
                    rtl: dialog.rtl
                    textColor: chosen ? Style.activePalette.primary : Style.activePalette.secondaryBtn.text
                    Accessible.role: Accessible.RadioButton
                    Accessible.checkable: true
                    Accessible.checked: chosen
                    onClicked: dialog.shelves.format = modelData
                }
            }
        }
    }
}
