import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls
import QmlComponents 1.0
import Styles 1.0
import JsUtilities 1.0

// A help button that opens the contact dialog under it.
IconButton {
    id: button

    property string supportPhone: "+98 21 0000 0000"
    property string supportAccount: "@lumelo_support"
    property bool rtl: false
    property Item parentPage: null
    readonly property alias dialog: dialog

    signal eitaaClicked()
    signal baleClicked()
    signal telegramClicked()
    signal whatsappClicked()

    icon: "\uf128"
    radius: height / 2
    // The popup hangs from the button's outer corner toward the page's inside (the header
    // starts at the left, or at the right in a right-to-left interface), so it is never cut by
    // the window's edge.
    onClicked: {
        const corner = mapToItem(dialog.parent, rtl ? width : 0, height)
        dialog.posX = rtl ? corner.x - dialog.implicitWidth : corner.x
        dialog.posY = corner.y + 4
        dialog.open()
    }

    DangleDialog {
        id: dialog
        objectName: "helpDialog"
        parentPage: button.parentPage
        dangleCorner: button.rtl ? 2 : 1
        // The box follows its content, the hidden channels left out.
        contentWidth: helpContent.implicitWidth
        contentHeight: helpContent.implicitHeight

        Column {
            id: helpContent

            spacing: 12
            LayoutMirroring.enabled: button.rtl
            LayoutMirroring.childrenInherit: true

            Row {
                spacing: 12
                BodyText {
                    objectName: "helpText"
                    anchors.verticalCenter: parent.verticalCenter
                    // Wraps instead of running out of the popup in a longer language.
                    width: Math.min(implicitWidth, 260)
                    wrapMode: Text.WordWrap
                    text: qsTr("Need help?\nContact us with following bridges")
                    color: Style.activePalette.bodyText
                    horizontalAlignment: button.rtl ? Text.AlignRight : Text.AlignLeft
                }
                IconButton {
                    objectName: "closeButton"
                    Accessible.name: qsTr("Close")
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "\uf00d"
                    radius: height / 2
                    onClicked: dialog.reject()
                }
            }
            Row {
                spacing: 6
                Icon { anchors.verticalCenter: parent.verticalCenter; icon: "\uf095" }
                BodyText { text: qsTr("Tel:") }
                // Persian digits in Persian text; the embedding keeps the number's own left-to-right order.
                BodyText {
                    objectName: "helpPhone"
                    text: "\u202a" + JsUtils.localDigits(button.supportPhone, button.rtl) + "\u202c"
                    color: Style.activePalette.bodyText
                }
            }
            // The messaging channels are not offered yet.
            Column {
                visible: false
                spacing: 6
                BodyText { text: qsTr("Social Media:") + " " + button.supportAccount }
                Row {
                    spacing: 6
                    SecondaryButton { sizeType: PrimaryButton.Small; text: qsTr("Eitaa"); onClicked: button.eitaaClicked() }
                    SecondaryButton { sizeType: PrimaryButton.Small; text: qsTr("Bale"); onClicked: button.baleClicked() }
                    SecondaryButton { sizeType: PrimaryButton.Small; icon: "\uf3fe"; text: qsTr("Telegram"); onClicked: button.telegramClicked() }
                    SecondaryButton { sizeType: PrimaryButton.Small; icon: "\uf232"; text: qsTr("WhatsApp"); onClicked: button.whatsappClicked() }
                }
            }
        }
    }
}
