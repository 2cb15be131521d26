import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls
import QLocale 2.15
import Styles 1.0
import QmlComponents 1.0

// Hangs below the settings button: Persian, English or the system's language.
DangleDialog {
    id: dialog

    property var appController
    property bool rtl: false

    orientation: Qt.Vertical
    dangleCorner: rtl ? 2 : 1
    closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside

    contentItem: Row {
        objectName: "languageRow"
        spacing: 10
        layoutDirection: dialog.rtl ? Qt.RightToLeft : Qt.LeftToRight

        BodyText {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(implicitWidth, 280 - 3 * 10 - persian.width - english.width - auto.width)
            horizontalAlignment: dialog.rtl ? Text.AlignRight : Text.AlignLeft
            color: Style.activePalette.bodyText
            text: qsTranslate("HomePage", "Language:")
        }
        SecondaryButton {
            id: persian

            objectName: "persianButton"
            anchors.verticalCenter: parent.verticalCenter
            sizeType: PrimaryButton.Small
            text: qsTranslate("HomePage", "فارسی")
            textColor: dialog.appController && dialog.appController.language === QLocaleLanguage.Persian
                       ? Style.activePalette.primary : Style.activePalette.secondaryBtn.text
            onClicked: {
                dialog.close()
                dialog.appController.language = QLocaleLanguage.Persian
            }
        }
        SecondaryButton {
            id: english

            objectName: "englishButton"
            anchors.verticalCenter: parent.verticalCenter
            sizeType: PrimaryButton.Small
            text: qsTranslate("HomePage", "English")
            textColor: dialog.appController && dialog.appController.language === QLocaleLanguage.English
                       ? Style.activePalette.primary : Style.activePalette.secondaryBtn.text
            onClicked: {
                dialog.close()
                dialog.appController.language = QLocaleLanguage.English
            }
        }
        SecondaryButton {
            id: auto

            objectName: "autoButton"
            anchors.verticalCenter: parent.verticalCenter
            sizeType: PrimaryButton.Small
            text: qsTranslate("HomePage", "Auto")
            textColor: dialog.appController && dialog.appController.language === 0
                       ? Style.activePalette.primary : Style.activePalette.secondaryBtn.text
            onClicked: {
                dialog.close()
                dialog.appController.setLanguageAdoptedToSystem()
            }
        }
    }
}
