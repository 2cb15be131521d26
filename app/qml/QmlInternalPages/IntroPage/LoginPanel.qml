import QtQuick 2.15
import Styles 1.0
import QmlComponents 1.0
import "Digits.js" as Digits

// Account entry: a mobile number or an e-mail address, each on its own tab.
FocusScope {
    id: panel

    property var controller
    // The text last submitted.
    property string account
    property string errorMessage
    property bool rtl: false
    readonly property bool emailSelected: tabBar.currentIndex === 1
    readonly property alias mobileText: mobileBox.text
    readonly property alias emailText: emailBox.text

    signal submitMobile(string mobile)
    signal submitEmail(string email)

    function submit() {
        if (emailSelected)
            submitEmailText()
        else
            submitMobileText()
    }

    function submitMobileText() {
        errorMessage = ""
        account = mobileBox.text
        submitMobile(account)
    }

    function submitEmailText() {
        errorMessage = ""
        account = emailBox.text
        submitEmail(account)
    }

    // A Persian (or Arabic-Indic) digit becomes the key press of its Latin digit.
    function takeLocalDigit(box, event) {
        const digit = Digits.latinDigitOf(event.text)
        if (digit < 0)
            return
        // The nested key event reuses this event object: accept it afterwards.
        UiUtilities.keyPress(box, Qt.Key_0 + digit)
        event.accepted = true
    }

    implicitWidth: 350
    implicitHeight: content.implicitHeight

    onActiveFocusChanged: {
        if (activeFocus)
            focusTimer.restart()
    }
    onEmailSelectedChanged: focusTimer.restart()

    // Focus moves to the shown box a second after it appears, when its slide has settled.
    Timer {
        id: focusTimer

        interval: Style.motion.focusDelay
        onTriggered: {
            if (panel.activeFocus)
                (panel.emailSelected ? emailBox : mobileBox).forceActiveFocus()
        }
    }

    Column {
        id: content

        width: parent.width
        spacing: 20

        TabBar {
            id: tabBar

            objectName: "loginTabs"
            anchors.horizontalCenter: parent.horizontalCenter
            currentIndex: 0
            // The first tab on the right in a right-to-left interface.
            LayoutMirroring.enabled: panel.rtl

            Tab {
                objectName: "mobileTab"
                text: qsTr("Login by Mobile")
                width: implicitWidth
            }
            Tab {
                objectName: "emailTab"
                text: qsTr("Login by Email")
                width: implicitWidth
            }
        }

        Item {
            id: sections

            width: parent.width * 0.8
            height: Math.max(mobileSection.implicitHeight, emailSection.implicitHeight)
            anchors.horizontalCenter: parent.horizontalCenter

            Column {
                id: mobileSection

                readonly property bool shown: !panel.emailSelected

                width: parent.width
                spacing: 10
                x: shown ? 0 : (panel.rtl ? 110 : -110)
                opacity: shown ? 1 : 0
                visible: opacity > 0
                enabled: shown

                Behavior on x {
                    NumberAnimation { duration: Style.motion.veryLongDuration; easing.type: Easing.OutQuint }
                }
                Behavior on opacity {
                    NumberAnimation { duration: Style.motion.flash; easing.type: Easing.OutQuint }
                }

                BodyText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: qsTr("Please enter your mobile number")
                }
                TextBox {
                    id: mobileBox

                    objectName: "mobileBox"
                    width: parent.width
                    rtl: panel.rtl
                    icon: "\uf3ce"
                    // Numbers read left to right in every language.
                    horizontalAlignment: TextInput.AlignLeft
                    placeholderText: Digits.localized("09121234567", panel.rtl)
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                    validator: RegularExpressionValidator {
                        regularExpression: /^((\+|00)(98|97)|0)[0-9]{10,10}$/
                    }
                    Keys.onPressed: panel.takeLocalDigit(mobileBox, event)
                    // Enter submits only a complete number (TextInput accepts only then).
                    onAccepted: panel.submitMobileText()
                }
            }

            Column {
                id: emailSection

                readonly property bool shown: panel.emailSelected

                width: parent.width
                spacing: 10
                x: shown ? 0 : (panel.rtl ? -110 : 110)
                opacity: shown ? 1 : 0
                visible: opacity > 0
                enabled: shown

                Behavior on x {
                    NumberAnimation { duration: Style.motion.veryLongDuration; easing.type: Easing.OutQuint }
                }
                Behavior on opacity {
                    NumberAnimation { duration: Style.motion.flash; easing.type: Easing.OutQuint }
                }

                BodyText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: qsTr("Please enter your email address")
                }
                TextBox {
                    id: emailBox

                    objectName: "emailBox"
                    width: parent.width
                    rtl: panel.rtl
                    icon: "\uf0e0"
                    horizontalAlignment: TextInput.AlignLeft
                    placeholderText: "reader@lumelo.app"
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhPreferLowercase
                    validator: RegularExpressionValidator {
                        regularExpression: /^(?:[a-z0-9!#$%&'*+\/=?^_`{|}~-]+(?:\.[a-z0-9!#$%&'*+\/=?^_`{|}~-]+)*|"(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*")@(?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?|\[(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?|[a-z0-9-]*[a-z0-9]:(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21-\x5a\x53-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])+)\])$/
                    }
                    onAccepted: panel.submitEmailText()
                }
            }
        }

        PrimaryButton {
            objectName: "loginSubmit"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Submit")
            onClicked: panel.submit()
        }

        BodyText {
            objectName: "loginError"
            width: parent.width
            visible: text !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: Style.activePalette.danger
            text: panel.errorMessage
        }
    }
}
