import QtQuick 2.15
import QmlComponents 1.0
import QmlComponents.Composed 1.0 as Composed
import QmlInternalPages 1.0
import Styles 1.0
import lumelo.controllers 1.0
import Readers 1.0
import Readers.PDF 1.0 as PDF
import Readers.Epub 1.0 as Epub

// The reader screen: opens the book through its session (file, container, engine, all in C++
// on the book's own thread) and shows the reader for the book's type. Until a reader is on
// screen, and whenever the book fails, a panel tells what is going on and why; it always
// offers the way back.
//
// What the home screen (or anyone opening a book) sets: `source` (the book's address, local
// or remote), `title`, `bookDirection`, `isUiRtl`, the identity of the place the book reopens
// at (`userId`, `bookId`, `productId`, or `fileIdentity` for a book from the computer), and,
// optionally, `linkRenewer` or a `refusal` found before the book was opened; then it calls load()
// once and hides the reader on exit(). Setting another `source` and calling load() again
// opens that book instead.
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
    // The application's way to a fresh download link when the link expires:
    // function (expiredUrl, answer), calling answer(freshUrl), or answer("") for none.
    property var linkRenewer: null
    // A book from the computer: its place is kept under this identity instead of the ids.
    property string fileIdentity
    // Why the book can't be read, found before it was opened; shown instead of loading.
    property string refusal
    // Where the user's books are kept (a store book with bookId and productId is kept there as
    // it downloads), and whether the store is known to be out of reach (no check then).
    property string keptFolder
    property bool offline: false
    readonly property alias readingPosition: place
    // The book's highlights, notes and bookmarks, under the same key as its place.
    readonly property alias annotations: notes
    readonly property alias session: session
    // The reader's first page (an EPUB's first spread) is on screen.
    readonly property bool firstPageShown: readerLoader.item !== null && readerLoader.item.doc.firstPageShown

    signal exit()
    // The book is now kept complete on this computer.
    signal kept()

    function load() {
        // A refused book is not opened: the panel shows why.
        if (refusal !== "")
            return
        session.keptFolder = keptFolder
        session.keptKey = keptFolder !== "" && bookId > 0 && productId > 0 ? bookId + "-" + productId : ""
        session.checkKept = !offline
        session.url = source
        session.open()
        // While the book's thread opens it: the reader reads both once the book is there.
        place.restore()
        notes.restore()
    }

    // Whatever happens, Escape leads back to the shelves.
    Keys.onEscapePressed: host.exit()
    onExit: place.save()
    state: refusal !== "" || !session.hasContent || session.state === BookSession.Failed ? "initial"
         : session.mime === "application/pdf" ? "pdf" : "epub"

    // Clicks stop here, not on the screen underneath.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    // The whole road to the book; the readers' Document shows what it opened.
    BookSession {
        id: session

        objectName: "bookSession"
        onKept: host.kept()
        onFreshLinkNeeded: {
            if (host.linkRenewer)
                host.linkRenewer(expired, function (fresh) { session.provideFreshLink(fresh) })
            else
                session.provideFreshLink("")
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
            doc.session: session
            doc.direction: host.bookDirection
            title: host.title
            uiRtl: host.isUiRtl
            place: host.readingPosition
            annotations: host.annotations
            onExit: host.exit()
        }
    }

    Component {
        id: epubReader

        Epub.Reader {
            objectName: "epubReader"
            doc.autoLoad: false
            doc.session: session
            // Layouts of this file are kept and reopen at once.
            doc.bookIdentity: session.identity
            doc.direction: host.bookDirection
            title: host.title
            uiRtl: host.isUiRtl
            place: host.readingPosition
            annotations: host.annotations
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

    Annotations {
        id: notes

        objectName: "annotations"
        userId: host.userId
        bookId: host.bookId
        productId: host.productId
        fileIdentity: host.fileIdentity
        title: host.title
        persianDigits: host.isUiRtl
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
        // Gone the moment the reader has its book: nothing fades over the first page. A book
        // that opens at once shows none: a refusal or a failure shows at once.
        visible: host.state === "initial"
                 && (host.refusal !== "" || session.state === BookSession.Failed || loadingPatience.elapsed)

        Patience {
            id: loadingPatience

            running: host.state === "initial"
        }

        LoadingViewer {
            id: loadingViewer

            viewerName: "loadingViewer"
            anchors.fill: parent
            anchors.margins: 20
            title: qsTr("Loading...")
            errMessage: host.refusal !== "" ? host.refusal : session.reason
            operationState: host.refusal !== "" || session.state === BookSession.Failed
                            ? Composed.OperationViewer.Fail : Composed.OperationViewer.Processing
            rtl: host.isUiRtl
            // Cancellable from the start: a download can stall or fail at any point.
            cancellable: true
            operation: function () {
                if (host.refusal === "")
                    session.retry()
            }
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
