import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtQml.StateMachine 1.15 as DSM
import lumelo.controllers 1.0
import QmlComponents 1.0
import QmlComponents.Composed 1.0 as Composed
import QmlInternalPages.WindowFrame 1.0
// Both plug-ins are imported on every start, so that a missing one shows at once.
import orvane.folion.qmlcomponents 1.0
import orvane.zelreader 1.0
import Styles 1.0

ApplicationWindow {
    id: window

    // The shared controllers, for the pages (and the screen tests) to reach.
    readonly property alias appController: _appController
    readonly property alias userController: _userController
    readonly property alias bookController: _bookController
    readonly property alias updateController: _updateController
    readonly property alias pageLoader: mainLoader
    // Tests show the window at its initial size.
    property bool startMaximized: true

    width: 1000
    height: 800
    title: qsTr("Lumelo")
    flags: Qt.Window | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    color: "#f3f3f3"

    Component.onCompleted: {
        x = Screen.width / 2 - width / 2
        y = Screen.height / 2 - height / 2
        if (startMaximized)
            showMaximized()
        else
            show()
    }

    Composed.WaitingIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        title: qsTr("Loading...")
        rtl: _appController.isRtl
        visible: mainLoader.busy
    }

    Component {
        id: homePage

        HomePage {
            appController: _appController
            bookController: _bookController
            userController: _userController
            updateController: _updateController
        }
    }

    Component {
        id: introPage

        IntroPage {
            controller: _userController
            updateController: _updateController
            rtl: _appController.isRtl
            onLoggedIn: d.loggedIn()
        }
    }

    AdvancedLoader {
        id: mainLoader

        readonly property int duration: Style.motion.pageSwap

        objectName: "mainLoader"
        anchors.fill: parent
        async: true
        forwardEnterTransition: Transition {
            NumberAnimation {
                target: mainLoader.enterLoader
                property: "opacity"
                from: 0
                to: 1
                duration: mainLoader.duration
                easing.type: Easing.OutQuint
            }
        }
        forwardExitTransition: Transition {
            NumberAnimation {
                target: mainLoader.exitLoader
                property: "opacity"
                from: 1
                to: 0
                duration: mainLoader.duration
                easing.type: Easing.OutQuint
            }
        }
        backwardEnterTransition: Transition {
            NumberAnimation {
                target: mainLoader.enterLoader
                property: "opacity"
                from: 0
                to: 1
                duration: mainLoader.duration
                easing.type: Easing.OutQuint
            }
        }
        backwardExitTransition: Transition {
            NumberAnimation {
                target: mainLoader.exitLoader
                property: "opacity"
                from: 1
                to: 0
                duration: mainLoader.duration
                easing.type: Easing.OutQuint
            }
        }
    }

    AppController {
        id: _appController
    }

    UserController {
        id: _userController
    }

    BookController {
        id: _bookController

        userController: _userController
    }

    UpdateController {
        id: _updateController

        onUpdateAvailable: console.debug("update available")
        onCheckingUpdate: console.debug("checking for update")
        onUpdateCheckFailed: console.debug("checking for update failed")
        onUpdateCheckDone: console.debug("checking update done")
    }

    Timer {
        id: firstUpdateCheck

        objectName: "firstUpdateCheck"
        interval: Style.motion.firstUpdateCheck
        running: true
        repeat: false
        onTriggered: _updateController.checkForUpdate()
    }

    DSM.StateMachine {
        id: smMain

        running: true
        initialState: smInit

        DSM.State {
            id: smInit

            DSM.TimeoutTransition {
                targetState: smLoggedOut
                timeout: Style.motion.firstPageDelay
            }
        }

        DSM.State {
            id: smLoggedOut

            onEntered: mainLoader.push(introPage, AdvancedLoader.Forward)

            DSM.SignalTransition {
                targetState: smLoggedIn
                signal: d.loggedIn
            }
        }

        DSM.State {
            id: smLoggedIn

            onEntered: mainLoader.push(homePage, AdvancedLoader.Forward)

            DSM.SignalTransition {
                targetState: smLoggedOut
                signal: _userController.loggedOut
            }
        }
    }

    QtObject {
        id: d

        signal loggedIn()
    }

    // Over every page: moving, resizing and the caption buttons of the frameless window.
    WindowFrame {
        objectName: "windowFrame"
        anchors.fill: parent
        z: 100
        rtl: _appController.isRtl
    }
}
