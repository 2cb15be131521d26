import QtQuick 2.15
import QmlComponents 1.0
import QmlComponents.Composed 1.0 as Composed
import QmlInternalPages 1.0
import Styles 1.0
import lumelo.controllers 1.0
import lumelo.controllers.FileReader 1.0
import orvane.zelreader 1.0
import Readers 1.0
import Readers.PDF 1.0 as PDF
import Readers.Epub 1.0 as Epub

// The reader screen: fetches the book through the file reader, unwraps a container, and
// shows the reader for the book's type. Until a reader is on screen, and whenever the file
// fails, a panel tells what is going on; it always offers the way back.
PageBase {
    id: host

    property url source
    property var userController
    property string title
    property int bookDirection: Qt.LayoutDirectionAuto
    property bool isUiRtl: false
    // Whose book and which of its formats: the key of the place the book reopens at.
    property real userId: 0
    property real bookId: 0
    property real productId: 0
    // A book from the computer: its place is kept under this identity instead of the ids.
    property string fileIdentity
    // Why the book can't be read, found before it was opened; shown instead of loading.
    property string refusal
    readonly property alias readingPosition: place

    signal exit()

    function load() {
        if (refusal !== "") {
            d.fail(refusal)
            return
        }
        place.restore()
        if (!UiUtilities.isValidUrl(source)) {
            console.error("invalid source url [8168HSU]")
            d.fail(qsTr("The address of this book is not valid."))
            return
        }
        d.start()
    }

    state: "initial"
    onExit: place.save()
    // Whatever happens, Escape leads back to the shelves.
    Keys.onEscapePressed: host.exit()

    // Clicks stop here, not on the screen underneath.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    QtObject {
        id: d

        property var readDevice: null
        property string mime
        // The panel is up over a reader because the file failed under it.
        property bool failed: false
        property bool tornDown: false

        function start() {
            failed = false
            loadingViewer.operation = d.start
            loadingViewer.operationState = Composed.OperationViewer.Processing
            unloadReaders()
            // The same URL is never read twice: clearing it first makes a retry fetch again.
            fileReader.url = ""
            fileReader.url = host.source
        }

        function fail(text) {
            failed = true
            loadingViewer.errMessage = text
            loadingViewer.operationState = Composed.OperationViewer.Fail
        }

        // Documents first, then the container, so nothing reads a device that goes away.
        function unloadReaders() {
            readDevice = null
            mime = ""
            host.state = "initial"
            zelReader.unload()
        }

        function teardown() {
            if (tornDown)
                return
            tornDown = true
            readDevice = null
            readerLoader.sourceComponent = undefined
            zelReader.unload()
        }

        function open(device, type, fromContainer) {
            readDevice = device
            mime = type
            if (type === "application/pdf") {
                host.state = "pdf"
            } else if (type === "application/epub+zip") {
                host.state = "epub"
            } else {
                if (fromContainer)
                    console.error("unknown mime (767713AKIR): %1".arg(type))
                else
                    console.error("unknown mime (767713AKIR)")
                d.fail(qsTr("This kind of file can't be shown (%1).").arg(type))
            }
        }

        function containerText(code) {
            switch (code) {
            case 977: return qsTr("The file is not Zel [7812342AJR]")
            case 978: return qsTr("The given io device has some problem [78183JAI]")
            case 979: return qsTr("Too many retries, can't read the file [18739981AI]")
            case 980: return qsTr("A general error occurred while reading the file [718638IAV]")
            }
            console.warn("unknown error occurred [716384AGV]")
            return qsTr("The book could not be read [%1].").arg(code)
        }

        function statusText(status) {
            if (status === 0)
                return qsTr("The server can't be reached. Check your internet connection and try again.")
            if (status === 401 || status === 403 || status === 410)
                return qsTr("The download link has expired. Go back to your library and open the book again.")
            if (status === 404)
                return qsTr("The book file was not found on the server [404].")
            if (status >= 200 && status < 300)
                return qsTr("The download of the book stopped. Check your internet connection and try again.")
            if (status >= 500)
                return qsTr("The server could not send the book [%1]. Try again later.").arg(status)
            return qsTr("The book could not be downloaded [%1].").arg(status)
        }

        // The file reader only says that it failed; the server's answer to a HEAD request
        // tells the user why. The general text stands until (and unless) the answer comes.
        function fileFailed() {
            const url = fileReader.url.toString()
            if (url.length === 0 || url.startsWith("file:")) {
                fail(qsTr("The book file can't be opened. It may have been moved or deleted."))
                return
            }
            fail(qsTr("The book could not be downloaded."))
            const probe = new XMLHttpRequest()
            probe.onreadystatechange = function () {
                if (probe.readyState !== XMLHttpRequest.DONE || fileReader.url.toString() !== url || !d.failed)
                    return
                console.warn("the book file failed, the server answers %1 [27461RH]".arg(probe.status))
                loadingViewer.errMessage = statusText(probe.status)
            }
            probe.open("HEAD", url)
            probe.send()
        }
    }

    Loader {
        id: readerLoader

        objectName: "readerLoader"
        anchors.fill: parent
        focus: true
        onLoaded: item.forceActiveFocus()
    }

    Component {
        id: pdfReader

        PDF.ReaderM2 {
            objectName: "pdfReader"
            doc.autoLoad: false
            doc.source: d.readDevice
            doc.mime: d.mime
            doc.direction: host.bookDirection
            title: host.title
            uiRtl: host.isUiRtl
            place: host.readingPosition
            onExit: host.exit()
        }
    }

    Component {
        id: epubReader

        Epub.Reader {
            objectName: "epubReader"
            doc.autoLoad: false
            doc.source: d.readDevice
            doc.mime: d.mime
            // Layouts of this file are kept and reopen at once.
            doc.bookIdentity: fileReader.identity
            doc.direction: host.bookDirection
            title: host.title
            uiRtl: host.isUiRtl
            place: host.readingPosition
            onExit: host.exit()
            Component.onCompleted: doc.load()
        }
    }

    // Stores what the reader reports when the book closes, whichever way (exit, sign-out,
    // the program's end), and every few page turns.
    ReadingPosition {
        id: place

        userId: host.userId
        bookId: host.bookId
        productId: host.productId
        fileIdentity: host.fileIdentity
    }

    ZelReader {
        id: zelReader

        onLoaded: d.open(zelReader.extraDevice, zelReader.mime, true)
        onLoadStateChanged: {
            console.debug("Load state changed...", loadState)
            if (loadState === ZelReader.Loading) {
                d.failed = false
                loadingViewer.operationState = Composed.OperationViewer.Processing
            } else if (loadState === ZelReader.Failed) {
                console.error("loading failed with error %1> %2".arg(error.code).arg(error.message))
                d.fail(d.containerText(error.code))
            }
        }
    }

    // Declared last: destroyed after the readers and the container that read its device.
    FileReader {
        id: fileReader

        objectName: "fileReader"
        onLoaded: {
            console.debug("the MIME is %1".arg(mime))
            if (mime === "zel") {
                loadingViewer.operation = function () { zelReader.load(fileReader.device, fileReader.mime) }
                loadingViewer.run()
            } else {
                d.open(device, mime, false)
            }
        }
        onLoadFailed: d.fileFailed()
        Component.onDestruction: {
            console.debug("destroying file reader")
            d.teardown()
        }
    }

    Rectangle {
        id: loadingPanel

        objectName: "loadingPanel"
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 460)
        height: 240
        z: 30
        radius: 20
        color: Style.activePalette.mainBg
        opacity: host.state === "initial" || d.failed ? 1 : 0
        visible: opacity > 0

        Behavior on opacity { NumberAnimation { duration: Style.motion.longDuration } }

        LoadingViewer {
            id: loadingViewer

            viewerName: "loadingViewer"
            anchors.fill: parent
            anchors.margins: 20
            title: qsTr("Loading...")
            rtl: host.isUiRtl
            // Cancellable from the start: a download can stall or fail at any point.
            cancellable: true
            operation: d.start
            onCancel: host.exit()
        }
    }

    states: [
        State {
            name: "initial"
            PropertyChanges { target: readerLoader; sourceComponent: undefined }
        },
        State {
            name: "pdf"
            PropertyChanges { target: readerLoader; sourceComponent: pdfReader }
        },
        State {
            name: "epub"
            PropertyChanges { target: readerLoader; sourceComponent: epubReader }
        }
    ]
}
