import QtQuick 2.15
import lumelo.controllers 1.0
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
    // The store could not be reached: the message offers to send again.
    property bool retryOffered: false
    // What is wrong with the shown field, said before anything is sent.
    property string hint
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

    function clearMessages() {
        errorMessage = ""
        retryOffered = false
        hint = ""
    }

    function mobileHint(check) {
        switch (check) {
        case AccountInput.Empty: return qsTr("Enter your mobile number")
        case AccountInput.NotDigits: return qsTr("A mobile number has only digits")
        default: return qsTr("A mobile number has 11 digits, like %1").arg(Digits.localized("09121234567", rtl))
        }
    }

    function emailHint(check) {
        switch (check) {
        case AccountInput.Empty: return qsTr("Enter your e-mail address")
        case AccountInput.NoAt: return qsTr("An e-mail address has an @, like %1").arg("reader@lumelo.app")
        case AccountInput.NoDomain: return qsTr("Add the domain after the @, like %1").arg("@lumelo.app")
        default: return qsTr("This is not an e-mail address")
        }
    }

    // Sends the number in the store's form, or says what is wrong with it without sending.
    function submitMobileText() {
        clearMessages()
        const check = AccountInput.checkMobile(mobileBox.text)
        if (check !== AccountInput.Valid) {
            hint = mobileHint(check)
            return
        }
        account = AccountInput.mobile(mobileBox.text)
        submitMobile(account)
    }

    function submitEmailText() {
        clearMessages()
        const check = AccountInput.checkEmail(emailBox.text)
        if (check !== AccountInput.Valid) {
            hint = emailHint(check)
            return
        }
        account = AccountInput.email(emailBox.text)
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
    // The messages below the form take no room of their own, so they never move it.
    implicitHeight: content.implicitHeight

    onActiveFocusChanged: {
        if (activeFocus)
            focusTimer.restart()
    }
    onEmailSelectedChanged: {
        clearMessages()
        focusTimer.restart()
    }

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
                    Keys.onPressed: panel.takeLocalDigit(mobileBox, event)
                    onAccepted: panel.submitMobileText()
                }
                FieldHint {
                    objectName: "mobileHint"
                    width: parent.width
                    text: panel.emailSelected ? "" : panel.hint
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
                    onAccepted: panel.submitEmailText()
                }
                FieldHint {
                    objectName: "emailHint"
                    width: parent.width
                    text: panel.emailSelected ? panel.hint : ""
                }
            }
        }

        PrimaryButton {
            objectName: "loginSubmit"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Submit")
            onClicked: panel.submit()
        }

    }

    StoreMessage {
        objectName: "loginMessage"
        width: parent.width
        anchors {
            top: content.bottom
            topMargin: 20
        }
        text: panel.errorMessage
        retryOffered: panel.retryOffered
        onRetry: panel.submit()
    }
}
