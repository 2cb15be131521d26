import QtQuick 2.15
import QtTest 1.15
import lumelo.testsupport 1.0

// The reader host: books local and remote, plain and in a container, reach the PDF reader;
// every failure shows its reason with a way back; closing frees the document.
ReaderTestCase {
    id: testCase

    name: "ReaderHost"

    property QtObject document: null

    function test_opens_data() {
        return [
            { tag: "local pdf", remote: false, container: false },
            { tag: "remote pdf", remote: true, container: false },
            { tag: "local container", remote: false, container: true },
            { tag: "remote container", remote: true, container: true }
        ]
    }

    function test_opens(data) {
        let path = files.fixture("outline.pdf")
        if (data.container)
            path = files.pack(path, "outline.zel")
        verify(path !== "")
        const name = data.container ? "/outline.zel" : "/outline.pdf"
        openReader(data.remote ? files.serve(name, path) : files.fileUrl(path))
        waitForPage(0)
        tryCompare(byName("loadingPanel"), "visible", false)
        verify(!seen(byName("docLoadingDialog")))
        compare(byName("currentPageNumber").text, "1")
        compare(byName("pageCountText").text, "/8")
    }

    // The reader reads through the file reader's device: nothing waits for the whole file.
    function test_firstPageWhileDownloading() {
        openReader(files.serve("/throttled.pdf", files.fixture("large.pdf"), { bytesPerSecond: 16000 }))
        waitForPage(0)
        verify(reader.session.receivedBytes < reader.session.totalBytes, "the download is still running")
        compare(byName("pageCountText").text, "/320")
    }

    // Until page 0 is on screen it has the network and the engine to itself: no thumbnail asks
    // for its image and no other page loads. The pages and thumbnails come after it.
    function test_firstPageAlone() {
        const path = "/alone.pdf"
        openReader(files.serve(path, files.fixture("large.pdf"), { bytesPerSecond: 30000 }))
        tryVerify(function () { return pdfReader() !== null }, patience, "the PDF reader")
        const doc = pdfReader().doc
        verify(doc.pages.length === 0 && !doc.firstPageShown, "the book is still on its way")
        // Looked at the moment page 0's image reaches the screen: its view is watched from the
        // moment its content is there, before any render of it.
        let first = null
        let atFirst = null
        const record = function () {
            if (first.loadState !== 3 || atFirst)
                return
            let others = 0
            for (let i = 1; i < doc.pages.length; ++i)
                others += doc.pages[i].isContentLoaded ? 1 : 0
            const entry = byName("thumbnail0")
            const thumbnail = entry ? findChild(entry, "thumbnailView") : null
            atFirst = { requests: files.requestCount(path), others: others,
                        thumbnail: thumbnail !== null && thumbnail.loadState !== 1 }
        }
        const watch = function () {
            first = pageView(0)
            verify(first !== null && first.loadState !== 3, "page 0 is not drawn yet")
            first.loadStateChanged.connect(record)
        }
        const pagesCame = function () {
            if (doc.pages.length > 0)
                doc.pages[0].loadingContentSucceed.connect(watch)
        }
        doc.pagesChanged.connect(pagesCame)
        waitForPage(0)
        tryVerify(function () { return atFirst !== null }, patience, "page 0 drawn")
        doc.pagesChanged.disconnect(pagesCame)
        doc.pages[0].loadingContentSucceed.disconnect(watch)
        first.loadStateChanged.disconnect(record)
        tryVerify(function () { return doc.firstPageShown }, patience, "the first page shown")
        compare(atFirst.others, 0, "no other page loaded before it")
        verify(!atFirst.thumbnail, "no thumbnail asked for before it")
        verify(atFirst.requests > 0)
        // Then the rest: the next page and the thumbnails.
        tryVerify(function () { return doc.pages[1].isContentLoaded }, patience, "page 1 loads")
        tryVerify(function () {
            const entry = byName("thumbnail0")
            const view = entry ? findChild(entry, "thumbnailView") : null
            return view !== null && view.loadState === 3
        }, patience, "the first thumbnail")
    }

    function test_failures_data() {
        return [
            { tag: "not found", serve: "outline.pdf", options: { faultStatus: 404 }, text: "could not be downloaded" },
            { tag: "expired link", serve: "outline.pdf", options: { faultStatus: 403 }, text: "download link has expired" },
            { tag: "offline", offline: true, text: "could not be downloaded" },
            { tag: "missing local file", local: "/nonexistent/book.pdf", text: "can't be opened" },
            { tag: "bad container header", container: "bad", text: "damaged or incomplete" },
            { tag: "unknown type", text_file: true, text: "not a book", log: "unknown mime (767713AKIR)" },
            { tag: "broken pdf", local: "garbage.pdf", text: "not a book", log: "no objects found" },
            { tag: "password", local: "password.pdf", text: "protected by a password" },
            { tag: "truncated", local: "truncated.pdf", text: "damaged or incomplete" }
        ]
    }

    function test_failures(data) {
        const log = createTemporaryObject(logComponent, testCase)
        let url = ""
        if (data.serve) {
            url = files.serve("/" + data.tag.replace(/ /g, "-") + ".pdf", files.fixture(data.serve), data.options)
        } else if (data.offline) {
            url = files.offlineUrl("/book.pdf")
        } else if (data.local) {
            url = files.fileUrl(data.local.startsWith("/") ? data.local : files.fixture(data.local))
        } else if (data.container === "bad") {
            // A negative title length.
            const packed = files.pack(files.fixture("latin.pdf"), "good.zel")
            url = files.fileUrl(files.corrupt(packed, "bad.zel", 21, 4, 0xff))
        } else if (data.text_file) {
            url = files.fileUrl(files.writeText("notes.txt", "not a book"))
        }
        openReader(url)
        const panel = waitForFailure()
        tryVerify(function () { return findText(panel, data.text, true) !== null }, patience,
                  "reason " + data.text + " in " + findChild(panel, "errorText").text)
        if (data.log)
            verify(log.contains(data.log))
        tryVerify(function () { return seen(findChild(panel, "retryButton")) }, patience, "Retry shown")
        const cancel = findChild(panel, "cancelButton")
        verify(seen(cancel))
        mouseClick(cancel)
        exitSpy.wait(5000)
    }

    // A download that never answers: Escape still leads back.
    function test_escapeWhileLoading() {
        openReader(files.serve("/slow.pdf", files.fixture("outline.pdf"), { headerDelayMs: 20000 }))
        waitForText("Loading...")
        verify(seen(findChild(byName("loadingViewer"), "cancelButton")))
        keyClick(Qt.Key_Escape)
        exitSpy.wait(5000)
    }

    function test_retryAfterFailure() {
        const url = files.serve("/later.pdf", files.fixture("outline.pdf"), { faultStatus: 503 })
        openReader(url)
        const panel = waitForFailure()
        // As a person does: the reason read and Retry there before it is pressed.
        tryVerify(function () { return findText(panel, "could not be downloaded", true) !== null }, patience,
                  "the server's reason in " + findChild(panel, "errorText").text)
        tryVerify(function () { return seen(findChild(panel, "retryButton")) }, patience, "Retry shown")
        files.serve("/later.pdf", files.fixture("outline.pdf"))
        mouseClick(findChild(panel, "retryButton"))
        waitForPage(0)
        tryCompare(byName("loadingPanel"), "visible", false)
    }

    function test_closeFreesTheDocument() {
        openReader(files.fileUrl(files.fixture("outline.pdf")))
        waitForPage(0)
        document = byName("document")
        verify(document !== null)
        mouseClick(byName("readerExitButton"))
        exitSpy.wait(5000)
        closeReader()
        tryVerify(function () { return document === null }, 5000, "the document is gone")
    }

    Component {
        id: logComponent

        LogCapture {}
    }
}
