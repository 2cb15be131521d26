import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtQml.StateMachine 1.15 as DSM
import Qt.labs.settings 1.1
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
    readonly property alias localReader: localReader
    readonly property alias fileDialog: fileDialog
    // Tests show the window at its initial size.
    property bool startMaximized: true

    width: 1000
    height: 800
    title: qsTr("Lumelo")
    flags: Qt.Window | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    color: "#f3f3f3"

    // Opens a book the person chose (command line, a second start, the dialog, a drop, the
    // "Opened files" shelf) over whatever page is shown; closing it returns there.
    function openLocalBook(url) {
        const book = LocalBooks.inspect(url)
        localReader.active = false
        localReader.book = book
        localReader.kept = false
        // The reader is read from its file when first opened, not on every start.
        localReader.setSource("qrc:/Reader.qml", {
            objectName: "localBookReader",
            color: "black",
            source: book.url || "",
            title: book.title || "",
            fileIdentity: book.identity || "",
            refusal: refusalText(book),
            userId: Qt.binding(function () { return _userController.userData ? _userController.userData.userId : 0 }),
            isUiRtl: Qt.binding(function () { return _appController.isRtl })
        })
        localReader.active = true
    }

    function refusalText(book) {
        const name = book.title || ""
        switch (book.problem) {
        case "missing": return qsTr("The file \"%1\" was not found. It may have been moved or deleted.").arg(name)
        case "folder": return qsTr("\"%1\" is a folder, not a book file.").arg(name)
        case "unreadable": return qsTr("The file \"%1\" can't be read. Check that you may open it.").arg(name)
        case "empty": return qsTr("The file \"%1\" is empty.").arg(name)
        case "notBook": return qsTr("The file \"%1\" is not a PDF or EPUB book.").arg(name)
        case "address": return qsTr("Only book files and https or http addresses can be opened.")
        }
        return ""
    }

    function takeRequests() {
        const urls = LocalBooks.takeRequests()
        if (urls.length > 0)
            openLocalBook(urls[0])
        // A second start brings the window up, with or without a book.
        if (visibility === Window.Minimized)
            showNormal()
        raise()
        requestActivate()
    }

    Component.onCompleted: {
        if (keptWindow.onAScreen()) {
            x = keptWindow.left
            y = keptWindow.top
            width = keptWindow.width
            height = keptWindow.height
        } else {
            x = Screen.width / 2 - width / 2
            y = Screen.height / 2 - height / 2
        }
        if (LocalBooks.pendingCount > 0)
            takeRequests()
    }

    // The window shows once its first page is made, so that its first frame draws that page
    // rather than an empty window and then the page.
    function showFirst() {
        if (d.shown)
            return
        d.shown = true
        // Maximised, as on a first start, unless the window was left unmaximised.
        if (startMaximized && (!keptWindow.known || keptWindow.maximized))
            showMaximized()
        else
            show()
    }

    Connections {
        target: LocalBooks

        function onRequested() { window.takeRequests() }
    }

    Shortcut {
        sequence: StandardKey.Open
        context: Qt.ApplicationShortcut
        onActivated: fileDialog.open()
    }

    // The file dialog, made when first asked for.
    Loader {
        id: fileDialog

        function open() {
            active = true
            if (item)
                item.open()
            else
                console.warn("the file dialog can't be shown [38FD01]")
        }

        objectName: "fileDialog"
        active: false
        source: "qrc:/BookFileDialog.qml"
    }

    Connections {
        target: fileDialog.item

        function onChosen(url) { window.openLocalBook(url) }
    }

    // A file dropped anywhere on the window opens.
    DropArea {
        objectName: "dropArea"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: {
            if (drop.hasUrls && drop.urls.length > 0) {
                drop.acceptProposedAction()
                window.openLocalBook(drop.urls[0])
            }
        }
    }
    onClosing: keptWindow.take()

    // The window's size and place when it closed, for the next start.
    Settings {
        id: keptWindow

        property bool known: false
        property int left: 0
        property int top: 0
        property int width: 0
        property int height: 0
        property bool maximized: false

        // Within the screens present now: one gone since would leave the window out of reach.
        function onAScreen() {
            if (!known || width < 200 || height < 150)
                return false
            const screens = Qt.application.screens
            for (let i = 0; i < screens.length; ++i) {
                const s = screens[i]
                if (left + 50 <= s.virtualX + s.width && left + width - 50 >= s.virtualX
                        && top >= s.virtualY - 10 && top + 40 <= s.virtualY + s.height)
                    return true
            }
            return false
        }

        function take() {
            const v = window.visibility
            if (v === Window.Windowed) {
                left = window.x
                top = window.y
                width = window.width
                height = window.height
            }
            // Full screen is left as the state before it.
            maximized = v === Window.Maximized || (v === Window.FullScreen && maximized)
            known = true
            // At once: the properties alone are written a while later, after a next start
            // in the same run may have read them.
            const names = ["known", "left", "top", "width", "height", "maximized"]
            for (let i = 0; i < names.length; ++i)
                setValue(names[i], keptWindow[names[i]])
            sync()
        }

        category: "window"
    }

    Composed.WaitingIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        title: qsTr("Loading...")
        rtl: _appController.isRtl
        visible: mainLoader.busy
    }

    // The home page is read from its file when it is first shown: a signed-out start draws
    // the intro without loading the library's screens first.
    function pushHomePage() {
        mainLoader.push("qrc:/HomePage.qml", AdvancedLoader.Forward, function (page) {
            page.openFileClicked.connect(fileDialog.open)
            page.openedFileClicked.connect(window.openLocalBook)
        }, {
            playArrival: Qt.binding(function () { return !d.straightStart }),
            appController: _appController,
            bookController: _bookController,
            userController: _userController,
            updateController: _updateController,
            localBooks: LocalBooks
        })
    }

    Component {
        id: introPage

        IntroPage {
            controller: _userController
            updateController: _updateController
            rtl: _appController.isRtl
            playWelcome: d.introPages <= 1
            onLoggedIn: d.loggedIn()
        }
    }

    AdvancedLoader {
        id: mainLoader

        readonly property int duration: Style.motion.pageSwap

        objectName: "mainLoader"
        anchors.fill: parent
        // Under a book from the computer (opaque, the whole window) the pages draw nothing;
        // they stay loaded.
        visible: localReader.status !== Loader.Ready
        active: true
        // The first page is built at once, before the window's first frames; later ones spread
        // over frames behind the waiting indicator.
        async: d.pagesPushed > 1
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

        // A stored account goes straight to its shelves; its token is checked meanwhile.
        DSM.State {
            id: smInit

            DSM.TimeoutTransition {
                targetState: smStart
                timeout: Style.motion.firstPageDelay
            }
        }

        DSM.State {
            id: smStart

            onEntered: {
                if (_userController.userData.userId > 0) {
                    d.straightStart = true
                    d.startSignedIn()
                } else {
                    d.startSignedOut()
                }
            }

            DSM.SignalTransition {
                targetState: smLoggedIn
                signal: d.startSignedIn
            }
            DSM.SignalTransition {
                targetState: smLoggedOut
                signal: d.startSignedOut
            }
        }

        DSM.State {
            id: smLoggedOut

            onEntered: {
                d.straightStart = false
                d.introPages += 1
                d.pagesPushed += 1
                mainLoader.push(introPage, AdvancedLoader.Forward)
                window.showFirst()
            }

            DSM.SignalTransition {
                targetState: smLoggedIn
                signal: d.loggedIn
            }
        }

        DSM.State {
            id: smLoggedIn

            onEntered: {
                d.pagesPushed += 1
                window.pushHomePage()
                window.showFirst()
                if (d.straightStart)
                    _userController.checkToken()
            }

            DSM.SignalTransition {
                targetState: smLoggedOut
                signal: _userController.loggedOut
            }
        }
    }

    QtObject {
        id: d

        // The start went to the home page without the intro.
        property bool straightStart: false
        // Intro pages of this run: the welcome plays on the first only.
        property int introPages: 0
        property int pagesPushed: 0
        property bool shown: false

        signal loggedIn()
        signal startSignedIn()
        signal startSignedOut()
    }

    // The background check of a straight start: a rejected token still ends at the sign-in.
    Connections {
        target: _userController

        function onCheckTokenFailed(errCode) {
            if (d.straightStart && smLoggedIn.active && (errCode === 401 || errCode === 403))
                _userController.logOut()
        }
    }

    // A book from the computer, over the pages, under the window's frame.
    Loader {
        id: localReader

        property var book: ({})
        property bool kept: false

        // On the shelf once a reader took it; a file that fails is not kept. Not before its
        // first page is on screen (or it is closed): the shelf's change would hold it up.
        function keep() {
            if (kept || !item || item.state === "initial")
                return
            kept = true
            console.info("local book shown: %1".arg(book.title))
            LocalBooks.remember(book.url, book.identity || "", book.title)
        }

        objectName: "localReader"
        anchors.fill: parent
        z: 50
        active: false
        focus: active
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        onLoaded: {
            item.load()
            item.forceActiveFocus()
        }
    }

    Connections {
        target: localReader.item

        function onFirstPageShownChanged() {
            if (localReader.item.firstPageShown)
                localReader.keep()
        }
        function onExit() {
            localReader.keep()
            localReader.active = false
        }
    }

    // Over every page: moving, resizing and the caption buttons of the frameless window.
    WindowFrame {
        objectName: "windowFrame"
        anchors.fill: parent
        z: 100
        rtl: _appController.isRtl
    }
}
