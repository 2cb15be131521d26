import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls
import QmlComponents 1.0
import Styles 1.0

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
    onClicked: {
        const corner = mapToItem(dialog.parent, rtl ? 0 : width, height)
        dialog.posX = rtl ? corner.x : corner.x - dialog.width
        dialog.posY = corner.y + 4
        dialog.open()
    }

    DangleDialog {
        id: dialog
        objectName: "helpDialog"
        parentPage: button.parentPage
        dangleCorner: button.rtl ? 1 : 2

        Column {
            spacing: 12
            LayoutMirroring.enabled: button.rtl
            LayoutMirroring.childrenInherit: true

            Row {
                spacing: 12
                BodyText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Need help?\nContact us with following bridges")
                    color: Style.activePalette.bodyText
                    horizontalAlignment: button.rtl ? Text.AlignRight : Text.AlignLeft
                }
                IconButton {
                    objectName: "closeButton"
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
                BodyText { text: button.supportPhone; color: Style.activePalette.bodyText }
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
