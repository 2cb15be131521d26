import QtQuick 2.15
import QtTest 1.15
import lumelo.controllers 1.0
import lumelo.testsupport 1.0
import "../intro"

// Books from the computer, as the command line, a second start, a drop and the "Opened
// files" shelf hand them to the window: the reader opens over the intro or the home page, or
// tells why it can't, and Escape goes back to where the person was.
AppTestCase {
    id: testCase

    name: "LocalOpen"

    TestFiles {
        id: files
    }

    // What the command line names, and what the window must show for it.
    function cases() {
        const pdf = files.fixture("outline.pdf")
        return [
            { tag: "a PDF", url: files.fileUrl(files.copy(pdf, "A book.pdf")), state: "pdf" },
            { tag: "a PDF without a suffix", url: files.fileUrl(files.copy(pdf, "scan")), state: "pdf" },
            { tag: "an EPUB", url: files.fileUrl(files.copy(files.fixture("one.epub"), "story.epub")), state: "epub" },
            { tag: "a container under another name", state: "pdf",
              url: files.fileUrl(files.copy(files.pack(pdf, "packed.zel"), "packed.bin")) },
            { tag: "an http address", url: files.serve("/served.pdf", pdf), state: "pdf" },
            { tag: "missing", url: files.fileUrl(files.fixture("no-such-book.pdf")),
              text: "The file \"no-such-book\" was not found" },
            { tag: "a folder", url: files.fileUrl(UiUtilities.getAppDataLocationPath()[0]),
              text: "is a folder, not a book file" },
            { tag: "zero length", url: files.fileUrl(files.writeText("zero.pdf", "")), text: "The file \"zero\" is empty." },
            { tag: "no book", url: files.fileUrl(files.writeText("notes.pdf", "only words")),
              text: "The file \"notes\" is not a PDF or EPUB book." },
            { tag: "an address of another kind", url: "ftp://127.0.0.1/book.pdf",
              text: "Only book files and https or http addresses can be opened." }
        ]
    }

    function reader() {
        return app.localReader.item
    }

    // The reader shows the book, or the reason why not; Escape leaves it.
    function expectOpened(data, underneath) {
        tryVerify(function () { return reader() !== null }, patience, data.tag + ": reader")
        const host = reader()
        if (data.state) {
            tryCompare(host, "state", data.state, patience, data.tag)
            const screen = findChild(host, data.state === "pdf" ? "pdfReader" : "epubReader")
            tryVerify(function () { return screen && screen.doc.pages.length > 0 }, patience, data.tag + ": pages")
        } else {
            tryVerify(function () { return findText(host, data.text, true) !== null }, patience,
                      data.tag + ": " + data.text + " (on screen: " + JSON.stringify(visibleTexts(host)) + ")")
            compare(host.state, "initial")
        }
        host.forceActiveFocus()
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return app.localReader.item === null }, patience, data.tag + ": closed")
        tryVerify(function () { return seen(byName(underneath)) }, patience, data.tag + ": back at " + underneath)
    }

    function test_commandLineSignedOut() {
        TestHelper.startStore({ code: code })
        const table = cases()
        openApp("en")
        waitForLoginPanel()
        for (let i = 0; i < table.length; ++i) {
            LocalBooks.request([table[i].url])
            expectOpened(table[i], "loginPanel")
        }
        // Only the books that opened are on the shelf, the copies under each name once.
        const shelf = LocalBooks.openedFiles.map(function (book) { return book.title })
        verify(shelf.indexOf("zero") < 0 && shelf.indexOf("notes") < 0, JSON.stringify(shelf))
        verify(shelf.indexOf("story") >= 0 && shelf.indexOf("packed") >= 0, JSON.stringify(shelf))
    }

    function test_commandLineSignedIn() {
        TestHelper.startStore({ code: code })
        signInAhead()
        openApp("en")
        waitForHome()
        const table = cases()
        for (let i = 0; i < table.length; ++i) {
            LocalBooks.request([table[i].url])
            expectOpened(table[i], "fullName")
        }
    }

    // A local book reopens at its page under another name: the place follows the
    // file's content, in the local profile while nobody is signed in.
    function test_changedNameKeepsThePlace() {
        TestHelper.startStore({ code: code })
        openApp("en")
        waitForLoginPanel()
        const first = files.copy(files.fixture("outline.pdf"), "Notes.pdf")
        LocalBooks.request([files.fileUrl(first)])
        tryVerify(function () { return reader() !== null && reader().state === "pdf" }, patience)
        let pdf = findChild(reader(), "pdfReader")
        // The loading dialog is modal: a click before it has gone reaches nothing. The
        // thumbnails come after the first page.
        tryVerify(function () { return pdf.doc.pages.length > 3 && !pdf.loadingShown && pdf.chromeShown }, patience)
        let thumbnail = null
        findChild(pdf, "thumbnailList").positionViewAtIndex(3, ListView.Center)
        tryVerify(function () {
            const entry = findChild(pdf, "thumbnail3")
            thumbnail = entry ? findChild(entry, "thumbnailView") : null
            return thumbnail !== null && seen(thumbnail)
        }, patience, "thumbnail 4")
        mouseClick(thumbnail)
        tryCompare(findChild(pdf, "currentPageNumber"), "text", "4")
        reader().forceActiveFocus()
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return app.localReader.item === null }, patience)

        const moved = files.copy(first, "Renamed notes.pdf")
        LocalBooks.request([files.fileUrl(moved)])
        tryVerify(function () { return reader() !== null && reader().state === "pdf" }, patience)
        pdf = findChild(reader(), "pdfReader")
        tryVerify(function () { return !pdf.loadingShown && pdf.chromeShown }, patience)
        tryCompare(findChild(pdf, "currentPageNumber"), "text", "4", patience)
        compare(reader().readingPosition.found, true)
        reader().forceActiveFocus()
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return app.localReader.item === null }, patience)
    }

    // A file cut short while it is open: what was read stays, turning on does not crash.
    function test_changedWhileOpen() {
        TestHelper.startStore({ code: code })
        openApp("en")
        waitForLoginPanel()
        const path = files.copy(files.fixture("latin.pdf"), "changing.pdf")
        LocalBooks.request([files.fileUrl(path)])
        tryVerify(function () { return reader() !== null && reader().state === "pdf" }, patience)
        const screen = findChild(reader(), "pdfReader")
        tryVerify(function () { return screen.doc.pages.length > 0 }, patience)
        const pages = screen.doc.pages.length
        verify(files.truncate(path, 0))
        reader().forceActiveFocus()
        for (let i = 0; i < 4; ++i)
            keyClick(Qt.Key_PageDown)
        // The turns have been drawn: the pages still stand.
        waitForRendering(screen)
        compare(screen.doc.pages.length, pages)
        verify(app.localReader.item !== null)
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return app.localReader.item === null }, patience)
        tryVerify(function () { return seen(byName("loginPanel")) }, patience)
    }

    function test_dropAndShelf() {
        TestHelper.startStore({ code: code })
        signInAhead()
        openApp("fa")
        waitForHome()
        // Nothing opened yet: no shelf.
        verify(!seen(byName("openedShelf")))
        const url = files.fileUrl(files.copy(files.fixture("latin.pdf"), "Dropped book.pdf"))
        verify(TestHelper.dropUrls(app, [url], app.width / 2, app.height / 2), "the drop was taken")
        expectOpened({ tag: "dropped", state: "pdf" }, "fullName")

        const shelf = waitSeen("openedShelf")
        const entry = byName("openedFile0")
        compare(entry.text, "Dropped book")
        verify(entry.Accessible.name.indexOf("Dropped book") >= 0)
        shot("home-opened-files", true)
        mouseClick(entry)
        expectOpened({ tag: "from the shelf", state: "pdf" }, "fullName")
    }

    // The Open button and Ctrl+O both show the file dialog. Last of all: after Qt's own dialog
    // has been shown, a window made later in the same process crashes Qt in showModalWindow.
    function test_openDialog() {
        TestHelper.startStore({ code: code })
        signInAhead()
        openApp("en")
        waitForHome()
        mouseClick(byName("openFileButton"))
        tryVerify(function () { return app.fileDialog.item !== null && app.fileDialog.item.visible }, patience, "file dialog")
        app.fileDialog.item.close()
        tryVerify(function () { return !app.fileDialog.item.visible }, patience, "file dialog closed")
        app.requestActivate()
        keyClick(Qt.Key_O, Qt.ControlModifier)
        tryVerify(function () { return app.fileDialog.item.visible }, patience, "file dialog by Ctrl+O")
        app.fileDialog.item.close()
        tryVerify(function () { return !app.fileDialog.item.visible }, patience, "file dialog closed")
    }
}
