import QtQuick 2.15
import QtTest 1.15
import lumelo.controllers 1.0
import QLocale 2.15
import "../reader"

// Highlights, notes and bookmarks in the EPUB reader as a person makes them: a selection with
// Shift and a drag over both pages, a word by a double click, a highlight from the menu, its
// note, a bookmark by Ctrl+D and by the tool bar; the highlight stays on its words through
// font sizes and window sizes; everything is there when the book opens again.
ReaderTestCase {
    id: testCase

    name: "EpubHighlights"

    AppController {
        id: app
    }

    SignalSpy {
        id: relayoutSpy

        signalName: "relaidOut"
    }

    function cleanup() {
        if (epubReader()) {
            epubReader().changeFontSize(0)
            epubReader().preferences.lineSpacing = 1
            epubReader().preferences.margins = 1
        }
        closeReader()
        app.language = QLocaleLanguage.English
    }

    function epubReader() {
        return byName("epubReader")
    }

    function pageLoader() {
        return byName("pageLoader")
    }

    function half(name) {
        return pageLoader().currentItem[name]
    }

    // key: the book's own annotations (the identity of a local file is hex).
    function openBook(fixture, properties, key) {
        const initial = { fileIdentity: Qt.md5(key) }
        for (const key in properties)
            initial[key] = properties[key]
        openReader(files.fileUrl(files.fixture(fixture)), initial)
        const epub = waitSeen("epubReader")
        tryVerify(function () { return !epub.loadingShown && !seen(byName("loadingPanel")) }, patience, "book open")
        waitDrawn()
        return epub
    }

    // The pages of the spread drawn and their text counted.
    function waitDrawn() {
        tryVerify(function () {
            const item = pageLoader().currentItem
            const drawn = function (half) {
                return !half.page || (half.view.loadState === 3
                                      && epubReader().doc.textIndex.pageLength(half.page.number) >= 0)
            }
            return item && !pageLoader().loading && !epubReader().relayouting
                   && (item.leftHalf.page || item.rightHalf.page) && drawn(item.leftHalf) && drawn(item.rightHalf)
        }, patience, "spread drawn")
    }

    // The drawn rectangles of highlight id on the pages shown (0: not on screen).
    property string markedId
    readonly property int markRectsOf: markedId.length > 0 && pageLoader() && pageLoader().currentItem ? markRects(markedId) : 0

    function markRects(id) {
        let count = 0
        for (const side of ["leftHalf", "rightHalf"]) {
            const marks = findChildren(half(side), "textMark")
            for (let i = 0; i < marks.length; ++i) {
                if (marks[i].markId === id)
                    count += marks[i].geometry.count
            }
        }
        return count
    }

    function findChildren(root, name) {
        const found = []
        const visit = function (item) {
            if (!item)
                return
            if (item.objectName === name)
                found.push(item)
            const kids = item.children || []
            for (let i = 0; i < kids.length; ++i)
                visit(kids[i])
        }
        visit(root)
        return found
    }

    function words(text) {
        return text.replace(/\s+/g, " ").trim()
    }

    function noteMarkShown() {
        for (const side of ["leftHalf", "rightHalf"]) {
            const marks = findChildren(half(side), "noteMark")
            for (let i = 0; i < marks.length; ++i) {
                if (marks[i].visible)
                    return true
            }
        }
        return false
    }

    // The contents panel's "Notes and bookmarks" tab, and a click on the entry of id there.
    function chooseInList(id) {
        mouseClick(findChild(pageLoader().currentItem, "tocButton"))
        const toc = byName("tocView")
        tryVerify(function () { return seen(toc) && toc.opacity === 1 }, patience, "contents shown")
        mouseClick(byName("tocNotesTab"))
        let entry = null
        tryVerify(function () {
            entry = byName("noteEntry:" + reader.annotations.indexOf(id))
            return entry !== null && seen(entry)
        }, patience, "entry of " + id)
        mouseClick(entry, entry.width / 2, entry.height / 2)
        tryVerify(function () { return !seen(toc) && !seen(byName("readerDimming")) }, patience, "contents closed")
    }

    // Shift and a drag from a point of the left page to a point of the right one.
    function dragAcross() {
        const left = half("leftHalf").view
        const right = half("rightHalf").view
        mousePress(left, left.width * 0.5, left.height * 0.4, Qt.LeftButton, Qt.ShiftModifier)
        mouseMove(left, left.width * 0.9, left.height * 0.6, -1, Qt.LeftButton)
        mouseMove(right, right.width * 0.2, right.height * 0.2, -1, Qt.LeftButton)
        mouseMove(right, right.width * 0.4, right.height * 0.3, -1, Qt.LeftButton)
        mouseRelease(right, right.width * 0.4, right.height * 0.3, Qt.LeftButton, Qt.ShiftModifier)
    }

    function test_highlightNoteBookmarkReopen() {
        let epub = openBook("book2.epub", {}, "book2")
        const doc = epub.doc
        const notes = reader.annotations
        compare(notes.count, 0)

        // A plain press that is let go at once selects nothing.
        const left = half("leftHalf").view
        mouseClick(left, left.width / 2, left.height / 2)
        compare(epub.selectionStart, "")

        dragAcross()
        verify(epub.selectionStart !== "" && epub.selectionEnd !== "")
        const pages = [doc.textIndex.pageOf(epub.selectionStart), doc.textIndex.pageOf(epub.selectionEnd)]
        compare(pages[0], half("leftHalf").page.number)
        compare(pages[1], half("rightHalf").page.number)
        const selected = doc.textIndex.text(epub.selectionStart, epub.selectionEnd)
        verify(selected.length > 100, selected)
        tryVerify(function () { return seen(epub.annotationMenu) }, patience, "menu shown")

        // Ctrl+C and the menu's Copy.
        clipboard.setText("")
        epub.forceActiveFocus()
        keyClick(Qt.Key_C, Qt.ControlModifier)
        compare(clipboard.text(), selected)
        clipboard.setText("")
        dragAcross()
        mouseClick(findChild(epub.annotationMenu, "copyButton"))
        compare(clipboard.text(), selected)

        // A green highlight from the menu, drawn on both pages.
        dragAcross()
        mouseClick(findChild(epub.annotationMenu, "highlightColor1"))
        compare(notes.count, 1)
        compare(epub.selectionStart, "")
        const id = notes.get(notes.highlightsBetween(notes.textLocation(0, 0), notes.textLocation(99, 0))[0].id).id
        const highlight = notes.get(id)
        compare(highlight.color, 1)
        compare(highlight.excerpt, selected)
        compare(highlight.pageLabel, pages[0] + 1)
        tryVerify(function () { return markRects(id) > 2 }, patience, "highlight drawn")
        markedId = id

        // A click on it: the menu of the highlight. Recolour, then a note.
        const rightView = half("rightHalf").view
        mouseClick(rightView, rightView.width * 0.1, rightView.height * 0.2)
        tryVerify(function () { return seen(epub.annotationMenu) && epub.annotationMenu.highlightId === id }, patience,
                  "menu of the highlight")
        mouseClick(findChild(epub.annotationMenu, "highlightColor3"))
        compare(notes.get(id).color, 3)
        mouseClick(rightView, rightView.width * 0.1, rightView.height * 0.2)
        tryVerify(function () { return seen(epub.annotationMenu) && epub.annotationMenu.highlightId === id }, patience)
        verify(!noteMarkShown())
        mouseClick(findChild(epub.annotationMenu, "noteButton"))
        const editor = epub.noteEditor
        tryVerify(function () { return seen(editor) && editor.field.activeFocus }, patience, "note field")
        TestHelper.typeText(editor.field, "یادداشت ۱ and a <b>note</b>")
        mouseClick(findChild(editor, "saveNoteButton"))
        compare(notes.get(id).note, "یادداشت ۱ and a <b>note</b>")
        tryVerify(noteMarkShown, patience, "note mark")

        // A double click selects a word; Escape lets it go.
        mouseDoubleClickSequence(left, left.width * 0.3, left.height * 0.7)
        verify(epub.selectionStart !== "")
        const word = doc.textIndex.text(epub.selectionStart, epub.selectionEnd)
        verify(word.length > 0 && word.indexOf(" ") < 0, word)
        keyClick(Qt.Key_Escape)
        keyClick(Qt.Key_Escape)
        compare(epub.selectionStart, "")

        // Bookmarks: Ctrl+D and the tool bar's button.
        epub.forceActiveFocus()
        verify(!epub.spreadBookmarked)
        keyClick(Qt.Key_D, Qt.ControlModifier)
        verify(epub.spreadBookmarked)
        verify(seen(byName("bookmarkRibbon")))
        mouseClick(byName("bookmarkButton"))
        verify(!epub.spreadBookmarked)
        mouseClick(byName("bookmarkButton"))
        verify(epub.spreadBookmarked)
        compare(notes.count, 2)

        // Three font sizes and two window sizes: the highlight keeps its words.
        relayoutSpy.target = epub
        const steps = [
            function () { epub.changeFontSize(4) },
            function () { epub.changeFontSize(4) },
            function () { epub.changeFontSize(-10) },
            function () { reader.width = 1300 },
            function () { reader.width = 800; reader.height = 600 }
        ]
        for (let i = 0; i < steps.length; ++i) {
            relayoutSpy.clear()
            steps[i]()
            relayoutSpy.wait(patience)
            waitDrawn()
            // Away from it, then back through the list.
            epub.forceActiveFocus()
            keyClick(Qt.Key_End)
            waitDrawn()
            tryCompare(testCase, "markRectsOf", 0)
            chooseInList(id)
            waitDrawn()
            tryVerify(function () { return markRects(id) > 0 }, patience, "highlight drawn after layout " + i)
            const kept = notes.get(id)
            const from = kept.start.chapter + ":" + kept.start.char
            const to = kept.end.chapter + ":" + kept.end.char
            // Pages beyond the spread hold the rest of it at a large size.
            for (let n = doc.textIndex.pageOf(from); n <= doc.textIndex.pageOf(to); ++n) {
                const page = doc.getPage(n)
                page.loadContent()
                tryVerify(function () { return page.isContentLoaded }, patience, "page " + n + " loaded")
            }
            // The same words; where the lines and pages break is the layout's.
            compare(words(doc.textIndex.text(kept.start.chapter + ":" + kept.start.char, kept.end.chapter + ":" + kept.end.char)),
                    words(selected))
            // The list says the page it is on now.
            const page = doc.textIndex.pageOf(kept.start.chapter + ":" + kept.start.char)
            tryVerify(function () { return notes.get(id).pageLabel === page + 1 }, patience, "page in the list")
        }

        // Opened again: the highlight with its note and the bookmark are there.
        const place = notes.get(id).start
        closeReader()
        epub = openBook("book2.epub", {}, "book2")
        compare(reader.annotations.count, 2)
        epub.annotationChosen(reader.annotations.get(id))
        waitDrawn()
        tryVerify(function () { return markRects(id) > 0 }, patience, "highlight after reopening")
        tryVerify(noteMarkShown, patience, "note mark after reopening")
        compare(reader.annotations.get(id).start.char, place.char)

        // Places this file does not have (another edition): kept, and said to be missing.
        const gone = reader.annotations.addHighlight(reader.annotations.textLocation(50, 0),
                                                     reader.annotations.textLocation(50, 10), 0, "elsewhere")
        const past = reader.annotations.addHighlight(reader.annotations.textLocation(0, 999999),
                                                     reader.annotations.textLocation(0, 1000010), 0, "past the end")
        tryVerify(function () { return !reader.annotations.get(gone).found }, patience, "another chapter missing")
        tryVerify(function () { return !reader.annotations.get(past).found }, patience, "past the chapter's end missing")
        verify(reader.annotations.get(id).found)
        compare(reader.annotations.count, 4)
    }

    // One page, in a narrow window: the selection, the highlight, its note mark, Ctrl+D, the
    // ribbon and the list's pages are those of the page shown, not of the spread it would be in;
    // the highlight keeps its words to two pages and back and through line spacing and margins.
    function test_onePage() {
        const epub = openBook("book2.epub", {}, "one page")
        const doc = epub.doc
        const notes = reader.annotations
        const wide = reader.width
        relayoutSpy.target = epub
        relayoutSpy.clear()
        reader.width = 640
        tryVerify(function () { return epub.onePage && relayoutSpy.count > 0 }, patience, "one page laid out")
        waitDrawn()
        epub.forceActiveFocus()
        // The second page: alone, it is neither the first of a spread nor with the first page.
        keyClick(Qt.Key_PageDown)
        tryCompare(doc, "currentPageNo", 1)
        waitDrawn()
        verify(!half("leftHalf").page)
        const shownPage = half("rightHalf").page.number
        compare(shownPage, 1)

        const view = half("rightHalf").view
        mousePress(view, view.width * 0.2, view.height * 0.2, Qt.LeftButton, Qt.ShiftModifier)
        mouseMove(view, view.width * 0.6, view.height * 0.3, -1, Qt.LeftButton)
        mouseRelease(view, view.width * 0.6, view.height * 0.3, Qt.LeftButton, Qt.ShiftModifier)
        compare(doc.textIndex.pageOf(epub.selectionStart), shownPage)
        const selected = doc.textIndex.text(epub.selectionStart, epub.selectionEnd)
        verify(selected.length > 10, selected)
        tryVerify(function () { return seen(epub.annotationMenu) }, patience, "menu shown")
        mouseClick(findChild(epub.annotationMenu, "highlightColor2"))
        const id = notes.highlightsBetween(notes.textLocation(0, 0), notes.textLocation(99, 0))[0].id
        compare(notes.get(id).pageLabel, shownPage + 1)
        tryVerify(function () { return markRects(id) > 0 }, patience, "highlight drawn")
        mouseClick(view, view.width * 0.4, view.height * 0.2)
        tryVerify(function () { return seen(epub.annotationMenu) && epub.annotationMenu.highlightId === id }, patience,
                  "menu of the highlight")
        mouseClick(findChild(epub.annotationMenu, "noteButton"))
        tryVerify(function () { return seen(epub.noteEditor) && epub.noteEditor.field.activeFocus }, patience, "note field")
        TestHelper.typeText(epub.noteEditor.field, "one page")
        mouseClick(findChild(epub.noteEditor, "saveNoteButton"))
        tryVerify(noteMarkShown, patience, "note mark")

        // Ctrl+D bookmarks this page alone; its ribbon over the page's middle, as there is no fold.
        epub.forceActiveFocus()
        keyClick(Qt.Key_D, Qt.ControlModifier)
        verify(epub.spreadBookmarked)
        const ribbon = byName("bookmarkRibbon")
        verify(seen(ribbon))
        const mark = notes.bookmarkIn(notes.textLocation(0, 0), notes.textLocation(99, 0))
        compare(notes.get(mark).pageLabel, shownPage + 1)
        verify(doc.textIndex.pageOf(notes.get(mark).start.chapter + ":" + notes.get(mark).start.char) === shownPage)
        for (const key of [Qt.Key_PageDown, Qt.Key_PageUp, Qt.Key_PageUp, Qt.Key_PageDown]) {
            keyClick(key)
            waitDrawn()
            compare(epub.spreadBookmarked, doc.currentPageNo === shownPage, "bookmarked on page " + doc.currentPageNo)
            compare(seen(ribbon), epub.spreadBookmarked)
        }
        compare(ribbon.x + ribbon.width / 2, epub.width / 2)
        tryVerify(noteMarkShown, patience, "note mark back on the page")
        saveShot(reader, "reader-highlights-epub-narrow-en")

        // Two pages and back, then line spacing and margins: the highlight on its words.
        markedId = id
        const steps = [
            function () { reader.width = wide },
            function () { reader.width = 640 },
            function () { choose("lineSpacingLoose") },
            function () { choose("marginsWide") },
            function () { choose("marginsNarrow"); choose("lineSpacingTight") }
        ]
        for (let i = 0; i < steps.length; ++i) {
            steps[i]()
            // A new stylesheet reopens the book rather than laying it out again.
            tryVerify(function () { return doc.isLoaded && epub.pageCount > 0 && !epub.relayouting }, patience,
                      "laid out after step " + i)
            waitDrawn()
            epub.forceActiveFocus()
            keyClick(Qt.Key_End)
            waitDrawn()
            tryCompare(testCase, "markRectsOf", 0)
            chooseInList(id)
            waitDrawn()
            tryVerify(function () { return markRects(id) > 0 }, patience, "highlight drawn after step " + i)
            const kept = notes.get(id)
            const from = kept.start.chapter + ":" + kept.start.char
            compare(words(doc.textIndex.text(from, kept.end.chapter + ":" + kept.end.char)), words(selected))
            const page = doc.textIndex.pageOf(from)
            verify(page === half("rightHalf").page.number || (!epub.onePage && page === half("leftHalf").page.number))
            tryVerify(function () { return notes.get(id).pageLabel === page + 1 }, patience, "page in the list")
            tryVerify(noteMarkShown, patience, "note mark after step " + i)
        }
    }

    // A choice of the reading settings bar, as a person makes it.
    function choose(name) {
        if (!byName("epubReader").fontSettingsShown)
            mouseClick(byName("fontSettingsButton"))
        const button = waitSeen(name)
        tryVerify(function () { return settled(byName("fontSettingBar")) }, patience, "settings in place")
        mouseClick(button)
        tryVerify(function () { return button.checked }, patience, name + " chosen")
    }

    // Without the mouse: Shift and the arrows select, Shift+F10 opens the menu, its keys highlight.
    function test_keyboardHighlight() {
        const epub = openBook("book2.epub", {}, "keys")
        const notes = reader.annotations
        epub.forceActiveFocus()
        for (let i = 0; i < 7; ++i)
            keyClick(Qt.Key_Right, Qt.ShiftModifier)
        keyClick(Qt.Key_Left, Qt.ShiftModifier)
        const words = epub.doc.textIndex.text(epub.selectionStart, epub.selectionEnd)
        compare(words.replace(/\s/g, "").length, 6)
        compare(epub.doc.textIndex.pageOf(epub.selectionStart), half("leftHalf").page.number)
        keyClick(Qt.Key_F10, Qt.ShiftModifier)
        tryVerify(function () { return seen(epub.annotationMenu) }, patience, "menu by keys")
        // Copy, then the first colour.
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Return)
        compare(notes.count, 1)
        compare(notes.get(notes.highlightsBetween(notes.textLocation(0, 0), notes.textLocation(99, 0))[0].id).excerpt, words)
        // The keys went back to the reader: Ctrl+D bookmarks the spread.
        keyClick(Qt.Key_D, Qt.ControlModifier)
        compare(notes.count, 2)
    }

    function test_screenshots_data() {
        return [
            { tag: "en", language: QLocaleLanguage.English, rtl: false },
            { tag: "fa", language: QLocaleLanguage.Persian, rtl: true }
        ]
    }

    // A Persian book with two highlights, one with a note, and a bookmark.
    function test_screenshots(data) {
        app.language = data.language
        const epub = openBook("rtl.epub", { isUiRtl: data.rtl, bookDirection: Qt.RightToLeft }, "rtl-" + data.tag)
        const notes = reader.annotations
        dragAcross()
        mouseClick(findChild(epub.annotationMenu, "highlightColor0"))
        const right = half("rightHalf").view
        mouseDoubleClickSequence(right, right.width * 0.5, right.height * 0.6)
        mouseClick(findChild(epub.annotationMenu, "noteButton"))
        tryVerify(function () { return seen(epub.noteEditor) }, patience)
        TestHelper.typeText(epub.noteEditor.field, "نکته‌ای برای بعد")
        mouseClick(findChild(epub.noteEditor, "saveNoteButton"))
        epub.forceActiveFocus()
        keyClick(Qt.Key_D, Qt.ControlModifier)
        tryCompare(notes, "count", 3, patience)
        tryVerify(noteMarkShown, patience, "note mark")
        // The menu of a selection too.
        const left = half("leftHalf").view
        mouseDoubleClickSequence(left, left.width * 0.5, left.height * 0.2)
        tryVerify(function () { return seen(epub.annotationMenu) }, patience)
        saveShot(reader, "reader-highlights-epub-" + data.tag)
    }
}
