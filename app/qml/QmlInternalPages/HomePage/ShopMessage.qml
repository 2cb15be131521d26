import QtQuick 2.15
import Styles 1.0
import QmlComponents 1.0

// Said when no web browser could be started for the shop: its address, ready to copy.
Dialog {
    id: dialog

    property string address
    property bool rtl: false
    property bool copied: false

    onAboutToShow: copied = false
    onOpened: addressBox.forceActiveFocus()

    contentItem: Column {
        spacing: 16
        LayoutMirroring.enabled: dialog.rtl
        LayoutMirroring.childrenInherit: true

        BodyText {
            objectName: "shopMessageText"
            width: 360
            wrapMode: Text.WordWrap
            color: Style.activePalette.bodyText
            text: qsTranslate("HomePage", "No web browser could be started. Open the shop at this address:")
        }
        TextBox {
            id: addressBox

            objectName: "shopAddress"
            width: 360
            icon: "\uf0c1"
            // An address reads left to right in every language.
            rtl: false
            readOnly: true
            text: dialog.address
            Accessible.name: qsTranslate("HomePage", "The shop's address")
            onActiveFocusChanged: if (activeFocus) selectAll()
        }
        Row {
            spacing: 12

            PrimaryButton {
                objectName: "shopCopyButton"
                sizeType: PrimaryButton.Small
                text: dialog.copied ? qsTranslate("HomePage", "Copied") : qsTranslate("HomePage", "Copy")
                onClicked: {
                    clipboard.setText(dialog.address)
                    dialog.copied = true
                }
            }
            SecondaryButton {
                objectName: "shopCloseButton"
                sizeType: PrimaryButton.Small
                text: qsTranslate("HomePage", "Close")
                onClicked: dialog.reject()
            }
        }
    }
}
