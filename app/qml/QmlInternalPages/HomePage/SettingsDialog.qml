import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls
import QLocale 2.15
import Styles 1.0
import QmlComponents 1.0
import JsUtilities 1.0

// Hangs below the settings button: the interface's language (Persian, English or the
// system's), which closes it, and the space the books kept on this computer may take, which
// applies at once and leaves it open.
DangleDialog {
    id: dialog

    property var appController
    property var bookController
    property bool rtl: false
    // The limit in MiB, -1 for the default; what the copies take and the default, in bytes.
    property real limitMiB: -1
    property real keptBytes: 0
    property real defaultLimit: 0
    readonly property var limitChoices: {
        const choices = [-1, 256, 512, 1024, 2048, 5120, 10240, 20480]
        if (choices.indexOf(limitMiB) < 0)
            choices.push(limitMiB)
        return choices.sort(function (a, b) { return a - b })
    }

    function limitName(mib) {
        return mib < 0 ? qsTranslate("HomePage", "Default") : JsUtils.sizeText(mib * 1024 * 1024, rtl)
    }

    function readSpace() {
        if (!bookController)
            return
        limitMiB = bookController.keptLimitMiB()
        keptBytes = bookController.keptBytes()
        defaultLimit = bookController.defaultKeptLimit()
    }

    function chooseLimit(mib) {
        bookController.setKeptLimitMiB(mib)
        readSpace()
    }

    orientation: Qt.Vertical
    dangleCorner: rtl ? 2 : 1
    closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside
    onAboutToShow: readSpace()
    // The keyboard starts at the language chosen.
    onOpened: {
        const language = appController ? appController.language : 0
        const chosen = language === QLocaleLanguage.Persian ? persian : language === QLocaleLanguage.English ? english : auto
        chosen.forceActiveFocus(Qt.TabFocusReason)
    }

    contentItem: Item {
        implicitWidth: 400
        implicitHeight: settingsColumn.implicitHeight

        Column {
            id: settingsColumn

            objectName: "settingsColumn"
            width: parent.width
            spacing: 14

            Row {
                objectName: "languageRow"
                width: parent.width
                spacing: 10
                layoutDirection: dialog.rtl ? Qt.RightToLeft : Qt.LeftToRight

                BodyText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(implicitWidth, parent.width - 3 * 10 - persian.width - english.width - auto.width)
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

            Rectangle {
                width: parent.width
                height: 1
                color: Style.activePalette.patternOnBack
            }

            BodyText {
                id: spaceLabel

                width: parent.width
                wrapMode: Text.Wrap
                horizontalAlignment: dialog.rtl ? Text.AlignRight : Text.AlignLeft
                color: Style.activePalette.bodyText
                text: qsTranslate("HomePage", "Space for books on this computer:")
            }
            Flow {
                objectName: "keptLimitChoices"
                width: parent.width
                spacing: 6
                layoutDirection: dialog.rtl ? Qt.RightToLeft : Qt.LeftToRight

                Repeater {
                    model: dialog.limitChoices

                    SecondaryButton {
                        readonly property bool chosen: dialog.limitMiB === modelData

                        objectName: "keptLimit_" + (modelData < 0 ? "default" : modelData)
                        sizeType: PrimaryButton.Small
                        text: dialog.limitName(modelData)
                        rtl: dialog.rtl
                        textColor: chosen ? Style.activePalette.primary : Style.activePalette.secondaryBtn.text
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: text
                        Accessible.description: spaceLabel.text
                        Accessible.checkable: true
                        Accessible.checked: chosen
                        onClicked: dialog.chooseLimit(modelData)
                    }
                }
            }
            SmallText {
                objectName: "keptLimitDefault"
                width: parent.width
                wrapMode: Text.Wrap
                horizontalAlignment: dialog.rtl ? Text.AlignRight : Text.AlignLeft
                text: qsTranslate("HomePage", "Default: 2 GB or 10% of the free space, whichever is smaller (now %1). The books read longest ago go first, never the open one.")
                      .arg(JsUtils.sizeText(dialog.defaultLimit, dialog.rtl))
            }
            SmallText {
                objectName: "keptBytesText"
                width: parent.width
                wrapMode: Text.Wrap
                horizontalAlignment: dialog.rtl ? Text.AlignRight : Text.AlignLeft
                color: Style.activePalette.bodyText
                text: dialog.keptBytes > 0
                      ? qsTranslate("HomePage", "The books on this computer take %1 now.").arg(JsUtils.sizeText(dialog.keptBytes, dialog.rtl))
                      : qsTranslate("HomePage", "No books are kept on this computer now.")
            }
        }
    }
}
