import QtQuick 2.15
import Styles 1.0
import QmlComponents 1.0
import QmlComponents.Composed 1.0 as Composed
import JsUtilities 1.0
import "Digits.js" as Digits

// The one-time code sent to the account just submitted.
FocusScope {
    id: panel

    property int codeLength: 4
    property alias code: codeInput.code
    property string mobileNo
    property string errorMessage
    // The store could not be reached: the message offers to send again.
    property bool retryOffered: false
    property bool rtl: false

    signal submit(string code)
    signal back()

    function clear() {
        codeInput.clear()
    }

    function submitCode() {
        errorMessage = ""
        retryOffered = false
        submit(code)
    }

    implicitWidth: 350
    // The message below the form takes no room of its own, so it never moves it.
    implicitHeight: content.implicitHeight

    onActiveFocusChanged: {
        if (activeFocus)
            focusTimer.restart()
    }

    Timer {
        id: focusTimer

        interval: Style.motion.focusDelay
        onTriggered: {
            if (panel.activeFocus)
                codeInput.forceActiveFocus()
        }
    }

    Column {
        id: content

        width: parent.width
        spacing: 20

        StyledBodyText {
            objectName: "verifyPrompt"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Enter sent code to the <b>%1</b>").arg(JsUtils.escapeMarkup(Digits.localized(panel.mobileNo, panel.rtl)))
        }

        Composed.VerifyCodeInput {
            id: codeInput

            objectName: "verifyCode"
            anchors.horizontalCenter: parent.horizontalCenter
            codeLength: panel.codeLength
            persianDigits: panel.rtl
            onApply: panel.submitCode()
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 20
            layoutDirection: panel.rtl ? Qt.RightToLeft : Qt.LeftToRight

            SecondaryButton {
                objectName: "verifyBack"
                text: qsTr("Back")
                onClicked: {
                    panel.errorMessage = ""
                    panel.retryOffered = false
                    panel.back()
                }
            }
            PrimaryButton {
                objectName: "verifySubmit"
                text: qsTr("Submit")
                onClicked: panel.submitCode()
            }
        }

    }

    StoreMessage {
        objectName: "verifyMessage"
        width: parent.width
        anchors {
            top: content.bottom
            topMargin: 20
        }
        text: panel.errorMessage
        retryOffered: panel.retryOffered
        onRetry: panel.submitCode()
    }
}
