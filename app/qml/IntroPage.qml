import QtQuick 2.15
import lumelo.controllers 1.0
import Styles 1.0
import QmlComponents 1.0
import QmlComponents.Composed 1.0 as Composed
import QmlInternalPages 1.0
import QmlInternalPages.IntroPage 1.0

// The first page of every run: the welcome animation, the check of the stored token and,
// when there is no valid one, signing in with a one-time code.
PageBase {
    id: page

    property var controller
    property var updateController
    property bool rtl: false
    // The welcome plays once a run: a page after a sign-out shows its end at once.
    property bool playWelcome: true
    // Where the avatar is fetched to, so that the home page can show it at once.
    property url avatarPath: UiUtilities.parseUserInputUrl(
                                 UiUtilities.appendPath(UiUtilities.getAppDataLocationPath()[0], "avatar.jpg"))
    readonly property var tokenViewer: tokenViewerItem

    enum LoginMethod {
        SMS = 0,
        SMSFallback = 1,
        EMail = 2
    }

    signal loggedIn()
    signal initialOperationDone()
    signal introAnimDone()
    signal back()

    function visualStateOf(machineState) {
        switch (machineState) {
        case "smCheckToken": return "checkToken"
        case "smLoggedOut": return "loggedOut"
        case "smLoggedIn": return "loggedIn"
        default: return "init"
        }
    }

    function localized(number) {
        return Digits.localized(number, rtl)
    }

    function networkText(code) {
        return qsTr("Can't communicate to the server (%1)").arg(localized(code))
    }

    function isNetworkError(code) {
        return code >= 1 && code <= 99
    }

    function unknownAccountText(byEmail) {
        return byEmail ? qsTr("No account has this e-mail address. Check it, or sign up in the shop.")
                       : qsTr("No account has this mobile number. Check it, or sign up in the shop.")
    }

    function loginErrorText(code, byEmail) {
        if (isNetworkError(code))
            return networkText(code)
        // The store turns away a number or address it does not know.
        if (code === 406 || code === 404)
            return unknownAccountText(byEmail)
        if (code === 403)
            return qsTr("Reached to the limit of sending verify code. (FKQ%1LKP91)").arg(code)
        return qsTr("An error occurred (FKQ%1LKP97)").arg(code)
    }

    function verifyErrorText(code, byEmail) {
        if (isNetworkError(code))
            return networkText(code)
        if (code === 401 || code === 404)
            return unknownAccountText(byEmail)
        if (code === 400)
            return qsTr("The verify code is invalid or expired. Try again later (FKQ%1LKP72)").arg(code)
        return qsTr("An error occurred (FKQ%1LKP78)").arg(code)
    }

    // The token check is over either way once the picture is fetched or given up. The viewer
    // shows its success while the home page comes in.
    function finishTokenCheck() {
        tokenViewer.operationState = Composed.OperationViewer.Success
        page.initialOperationDone()
    }

    state: visualStateOf(sm.currentState)

    onAvatarPathChanged: UiUtilities.mkPath(UiUtilities.getAppDataLocationPath()[0])
    onInitialOperationDone: sm.initialOperationDone()
    onBack: sm.back()
    // The welcome plays beside the token check, which starts with the page.
    Component.onCompleted: {
        UiUtilities.mkPath(UiUtilities.getAppDataLocationPath()[0])
        if (playWelcome) {
            introAnimation.start()
        } else {
            introState.stream = 1
            introState.ornament = 1
            welcome.finish()
        }
        sm.running = true
    }

    // Progress of the intro animation's parts, 0 to 1.
    QtObject {
        id: introState

        property real stream: 0
        property real ornament: 0
    }

    Connections {
        target: page.controller

        function onCheckingToken() {
            tokenViewer.operationState = Composed.OperationViewer.Processing
        }
        // The home page fetches the picture; signing in never waits for it.
        function onCheckTokenSucceed() {
            page.finishTokenCheck()
        }
        function onCheckTokenFailed(errCode) {
            // Cancelled checks say nothing; a rejected token leads to the sign-in panels.
            if (errCode === 0 || sm.isTokenRejected(errCode))
                return
            tokenViewer.errMessage = page.networkText(errCode)
            tokenViewer.operationState = Composed.OperationViewer.Fail
        }
        function onLoginSucceed() {
            if (page.verifyPanel)
                page.verifyPanel.clear()
        }
        function onLoginFailed(errCode) {
            if (errCode === 0)
                return
            const panel = page.loginPanel
            if (!panel)
                return
            panel.errorMessage = page.loginErrorText(errCode, panel.account.indexOf("@") >= 0)
            panel.retryOffered = page.isNetworkError(errCode)
        }
        function onVerifyFailed(errCode) {
            if (errCode === 0)
                return
            const panel = page.verifyPanel
            if (!panel || !page.loginPanel)
                return
            panel.errorMessage = page.verifyErrorText(errCode, page.loginPanel.account.indexOf("@") >= 0)
            panel.retryOffered = page.isNetworkError(errCode)
        }
    }

    IntroStateMachine {
        id: sm

        controller: page.controller
        running: false
        onRunningChanged: {
            if (running)
                page.controller.loadUserData()
        }
        onCurrentStateChanged: {
            if (currentState === "smInit")
                tokenViewer.run()
        }
    }

    Floral {
        id: floral

        objectName: "floral"
        width: 512
        height: 512
        anchors.horizontalCenter: parent.horizontalCenter
        y: -140 - height / 2
        opacity: introState.ornament
    }

    IconStream {
        id: iconStream

        objectName: "iconStream"
        width: parent.width
        height: parent.height * 0.15
        y: parent.height - height * introState.stream
        opacity: introState.stream
    }

    SmallText {
        id: versionText

        objectName: "versionText"
        // Bottom left, or bottom right in a right-to-left interface.
        anchors {
            left: page.rtl ? undefined : parent.left
            right: page.rtl ? parent.right : undefined
            bottom: parent.bottom
            margins: 10
        }
        opacity: introState.ornament
        color: Style.activePalette.gray1
        text: qsTr("Version %1").arg(page.localized(page.updateController ? page.updateController.currentVersion : ""))
    }

    CreatorText {
        id: creatorText

        objectName: "creatorText"
        anchors {
            horizontalCenter: parent.horizontalCenter
            bottom: parent.bottom
            bottomMargin: 10
        }
        rtl: page.rtl
        opacity: introState.ornament
    }

    WelcomeAnimation {
        id: welcome

        objectName: "welcome"
        width: Math.max(implicitWidth, 300)
        height: implicitHeight
        anchors.horizontalCenter: parent.horizontalCenter
        y: (page.height - height) / 2 - 80
        rtl: page.rtl
    }

    Composed.OperationViewer {
        id: tokenViewerItem

        objectName: "tokenViewer"
        width: Math.min(400, page.width * 0.8)
        height: 120
        anchors {
            top: welcome.bottom
            topMargin: 10
            horizontalCenter: parent.horizontalCenter
        }
        opacity: 0
        enabled: page.state === "checkToken"
        title: qsTr("Just a moment")
        cancellable: false
        rtl: page.rtl
        operation: function () {
            page.controller.checkToken()
        }
    }

    // The sign-in panels are made while the welcome plays (at once without it), a little in
    // each frame: the start draws the page without waiting for the form.
    property bool panelsWanted: !playWelcome
    readonly property Item loginPanel: loginLoader.item
    readonly property Item verifyPanel: verifyLoader.item

    Item {
        id: loginWrapper

        // The panel the state shows, once it is made: it takes the focus then.
        function focusShown() {
            if (state === "login" && page.loginPanel)
                page.loginPanel.forceActiveFocus()
            else if (state === "verify" && page.verifyPanel)
                page.verifyPanel.forceActiveFocus()
        }

        objectName: "loginWrapper"
        width: 350
        height: page.loginPanel && page.loginPanel.visible ? page.loginPanel.implicitHeight
              : page.verifyPanel && page.verifyPanel.visible ? page.verifyPanel.implicitHeight : waiting.implicitHeight
        anchors.centerIn: parent
        opacity: 0
        visible: opacity > 0
        enabled: page.state === "loggedOut"
        state: sm.isActive("smAccountEntry") ? "login"
             : sm.isActive("smSubmittingAccount") ? "submittingAccount"
             : sm.isActive("smVerify") ? "verify"
             : sm.isActive("smSubmittingVerify") ? "submittingVerify" : "default"

        Behavior on height {
            NumberAnimation { duration: Style.motion.resize; easing.type: Easing.OutQuint }
        }

        Loader {
            id: loginLoader

            width: parent.width
            active: page.panelsWanted || page.state === "loggedOut"
            asynchronous: true
            onLoaded: loginWrapper.focusShown()

            sourceComponent: LoginPanel {
                objectName: "loginPanel"
                width: parent ? parent.width : 350
                visible: loginWrapper.state === "login"
                controller: page.controller
                rtl: page.rtl
                onSubmitMobile: page.controller.login(mobile, UserController.SMS)
                onSubmitEmail: page.controller.login(email, UserController.EMail)
            }
        }

        Loader {
            id: verifyLoader

            width: parent.width
            active: loginLoader.status === Loader.Ready
            asynchronous: true
            onLoaded: loginWrapper.focusShown()

            sourceComponent: VerifyPanel {
                objectName: "verifyPanel"
                width: parent ? parent.width : 350
                visible: loginWrapper.state === "verify"
                codeLength: page.controller && page.controller.verifyCodeLength > 0 ? page.controller.verifyCodeLength : 4
                mobileNo: page.loginPanel ? page.loginPanel.account : ""
                rtl: page.rtl
                onSubmit: page.controller.verify(page.loginPanel ? page.loginPanel.account : "", code)
                onBack: {
                    page.back()
                    clear()
                }
            }
        }

        Composed.WaitingIndicator {
            id: waiting

            objectName: "submitWaiting"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: false
            title: qsTr("Submitting to server")
            rtl: page.rtl
        }

        states: [
            State {
                name: "login"
                StateChangeScript { script: loginWrapper.focusShown() }
            },
            State {
                name: "submittingAccount"
                PropertyChanges { target: waiting; visible: true }
            },
            State {
                name: "verify"
                StateChangeScript { script: loginWrapper.focusShown() }
            },
            State {
                name: "submittingVerify"
                PropertyChanges { target: waiting; visible: true }
            }
        ]
    }

    states: [
        State {
            name: "init"
        },
        State {
            name: "checkToken"
            PropertyChanges { target: tokenViewerItem; opacity: 1 }
        },
        State {
            name: "loggedOut"
            PropertyChanges { target: loginWrapper; opacity: 1 }
            PropertyChanges { target: welcome; y: loginWrapper.y - 30 - welcome.height }
        },
        State {
            name: "loggedIn"
            StateChangeScript { script: page.loggedIn() }
        }
    ]

    // The icon stream rises in, the ornament and the bottom texts fade in, then the welcome
    // text plays. Nothing waits for it: introAnimDone is for whatever wants its end.
    ParallelAnimation {
        id: introAnimation

        NumberAnimation {
            target: introState
            property: "stream"
            to: 1
            duration: Style.motion.iconStreamRise
            easing.type: Easing.OutQuint
        }
        SequentialAnimation {
            PauseAnimation { duration: Style.motion.longDuration }
            NumberAnimation {
                target: introState
                property: "ornament"
                to: 1
                duration: Style.motion.longDuration
            }
        }
        SequentialAnimation {
            PauseAnimation { duration: Style.motion.welcomeDelay }
            ScriptAction {
                script: {
                    page.panelsWanted = true
                    welcome.start()
                }
            }
            PauseAnimation { duration: Style.motion.welcome }
            ScriptAction { script: page.introAnimDone() }
        }
    }

    transitions: [
        Transition {
            to: "loggedOut"

            SequentialAnimation {
                PauseAnimation { duration: Style.motion.signInDelay }
                ParallelAnimation {
                    NumberAnimation {
                        target: loginWrapper
                        property: "opacity"
                        duration: Style.motion.travel
                        easing.type: Easing.OutQuint
                    }
                    NumberAnimation {
                        target: welcome
                        property: "y"
                        duration: Style.motion.travel
                        easing.type: Easing.OutQuint
                    }
                }
            }
        },
        Transition {
            from: "loggedOut"

            ParallelAnimation {
                NumberAnimation {
                    target: loginWrapper
                    property: "opacity"
                    duration: Style.motion.resize
                    easing.type: Easing.OutQuint
                }
                NumberAnimation {
                    target: welcome
                    property: "y"
                    duration: Style.motion.travel
                    easing.type: Easing.OutQuint
                }
            }
        }
    ]
}
