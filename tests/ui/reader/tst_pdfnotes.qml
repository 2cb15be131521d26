import QtQuick 2.15
import QtTest 1.15
import lumelo.controllers 1.0
import QLocale 2.15

// Selecting, copying, highlighting, notes and bookmarks in the PDF reader, as a person does
// them: a drag still pans, a held press (or Shift, or the selection tool) selects; the menu
// highlights, the note field takes a note, Ctrl+D bookmarks; all of it is there after the book
// is closed and opened again, and listed in the contents panel.
ReaderTestCase {
    id: testCase

    name: "PdfNotes"

    AppController {
        id: app
    }

    function cleanup() {
        closeReader()
        app.language = QLocaleLanguage.English
    }

    // Each test keeps its notes under a book of its own.
    function openBook(fixture, bookId, properties) {
        const initial = { userId: 42, bookId: bookId, productId: 7 }
        for (const key in properties)
            initial[key] = properties[key]
        openReader(files.fileUrl(files.fixture(fixture)), initial)
        waitForPage(0)
        const pdf = pdfReader()
        pdf.fitWidth()
        waitForPage(0)
        return pdf
    }

    // The lines of text on page index, in the view's coordinates, as the page shows them: the
    // rectangles of a whole-page selection, those of one line (a line of several runs has
    // several) joined.
    function lines(index) {
        const view = waitForPage(index)
        let rects = []
        tryVerify(function () {
            rects = view.selectText(0, 0, view.width, view.height).rects
            return rects.length > 2
        }, patience, "text on page " + index)
        let out = []
        for (let i = 0; i < rects.length; ++i) {
            const r = rects[i]
            let at = -1
            for (let j = 0; j < out.length && at < 0; ++j)
                if (Math.abs((out[j].y + out[j].height / 2) - (r.y + r.height / 2)) < r.height / 2)
                    at = j
            if (at >= 0) {
                const line = out[at]
                const left = Math.min(line.x, r.x), right = Math.max(line.x + line.width, r.x + r.width)
                const top = Math.min(line.y, r.y), bottom = Math.max(line.y + line.height, r.y + r.height)
                out[at] = Qt.rect(left, top, right - left, bottom - top)
            } else {
                out.push(Qt.rect(r.x, r.y, r.width, r.height))
            }
        }
        out.sort(function (a, b) { return a.y - b.y })
        return out
    }

    // Presses at the start of line a of page index and drags to the end of line b.
    function dragSelect(index, a, b, how) {
        const view = pageView(index)
        const r = lines(index)
        const from = { x: r[a].x + 2, y: r[a].y + r[a].height / 2 }
        const to = { x: r[b].x + r[b].width - 2, y: r[b].y + r[b].height / 2 }
        const pdf = pdfReader()
        if (how === "tool")
            mouseClick(byName("selectToolButton"))
        mousePress(view, from.x, from.y, Qt.LeftButton, how === "shift" ? Qt.ShiftModifier : Qt.NoModifier)
        if (how === "held")
            tryVerify(function () { return pdf.selection.active }, 5000, "the held press selects")
        for (let i = 1; i <= 4; ++i)
            mouseMove(view, from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4)
        mouseRelease(view, to.x, to.y, Qt.LeftButton)
        if (how === "tool")
            mouseClick(byName("selectToolButton"))
    }

    function test_dragPansAndSelects_data() {
        return [{ tag: "held" }, { tag: "shift" }, { tag: "tool" }]
    }

    function test_dragPansAndSelects(data) {
        const pdf = openBook("latin.pdf", 100)
        const list = byName("pageList")
        const view = pageView(0)
        // A plain drag pans the pages and selects nothing.
        const before = list.contentY
        const start = Qt.point(view.width / 2, view.height * 0.6)
        mousePress(view, start.x, start.y)
        for (let i = 1; i <= 6; ++i)
            mouseMove(view, start.x, start.y - i * 30)
        mouseRelease(view, start.x, start.y - 180)
        tryVerify(function () { return list.contentY > before + 50 }, patience, "the drag panned")
        compare(pdf.selection.text, "")
        verify(!byName("selectionMenu").visible)
        list.contentY = before

        dragSelect(0, 3, 4, data.tag)
        const menu = waitSeen("selectionMenu")
        const text = pdf.selection.text
        verify(text.indexOf("\n") > 0, "two lines: " + text)
        verify(text.indexOf("Lumelo opens books.") >= 0, text)
        verify(byName("selectionHighlight").rects.length >= 2)
        // The arrows move along the menu's buttons, round the row.
        tryVerify(function () { return byName("copyButton").activeFocus }, patience)
        keyClick(Qt.Key_Right)
        verify(byName("highlightColor0").activeFocus)
        keyClick(Qt.Key_Left)
        keyClick(Qt.Key_Left)
        verify(byName("noteButton").activeFocus)
        // Ctrl+C copies it, as the menu's Copy does.
        keyClick(Qt.Key_Escape)
        verify(!menu.visible)
        clipboard.setText("")
        keyClick(Qt.Key_C, Qt.ControlModifier)
        compare(clipboard.text(), text)
        clipboard.setText("")
        // A click beside the text clears the selection.
        mouseClick(view, view.width - 10, lines(0)[5].y)
        compare(pdf.selection.text, "")
    }

    // From the last line of one page to the first of the next: both parts, in order.
    function test_acrossPages() {
        const pdf = openBook("latin.pdf", 104)
        pdf.zoom = 0.45
        const list = byName("pageList")
        tryVerify(function () {
            const one = pageView(1)
            return one !== null && one.loadState === 3 && seen(one)
                && one.mapToItem(list, 0, one.height * 0.15).y < list.height - 80
        }, patience, "pages 1 and 2 in view")
        const first = pageView(0), second = pageView(1)
        const a = lines(0), b = lines(1)
        const from = a[a.length - 1], to = b[1]
        mousePress(first, from.x + 2, from.y + from.height / 2, Qt.LeftButton, Qt.ShiftModifier)
        const end = second.mapToItem(first, to.x + to.width - 2, to.y + to.height / 2)
        mouseMove(first, from.x + from.width / 2, from.y + from.height / 2)
        mouseMove(first, end.x, end.y)
        mouseRelease(first, end.x, end.y)
        waitSeen("selectionMenu")
        compare(pdf.selection.parts.length, 2)
        compare(pdf.selection.parts[0].page, 0)
        compare(pdf.selection.parts[1].page, 1)
        const text = pdf.selection.text
        compare(text.split("\n").length, 3, text) // the last line, the heading and a line of page 2
        verify(text.indexOf("Chapter 2") > 0, text)
        mouseClick(byName("highlightColor1"))
        const notes = reader.annotations
        compare(notes.count, 1)
        const kept = notes.get(notes.data(notes.index(0, 0), 257))
        compare(kept.start.page, 0)
        compare(kept.end.page, 1)
        verify(seen(findChild(byName("page0"), "keptHighlight:" + kept.id)))
        verify(seen(findChild(byName("page1"), "keptHighlight:" + kept.id)))
    }

    function test_doubleClickAndNoText() {
        const pdf = openBook("picture-page.pdf", 101)
        const view = pageView(0)
        const r = lines(0)
        mouseDoubleClickSequence(view, r[1].x + 10, r[1].y + r[1].height / 2)
        waitSeen("selectionMenu")
        verify(/^[A-Za-z]+$/.test(pdf.selection.text), "one word: " + pdf.selection.text)
        keyClick(Qt.Key_Escape)
        keyClick(Qt.Key_Escape)
        compare(pdf.selection.text, "")
        // Over the picture below the text: nothing to highlight, no menu.
        const f = view.width / 612
        mousePress(view, 120 * f, 460 * f, Qt.LeftButton, Qt.ShiftModifier)
        mouseMove(view, 200 * f, 550 * f)
        mouseMove(view, 290 * f, 640 * f)
        mouseRelease(view, 290 * f, 640 * f)
        compare(pdf.selection.text, "")
        verify(!byName("selectionMenu").visible)
        mouseDoubleClickSequence(view, 200 * f, 550 * f)
        verify(!byName("selectionMenu").visible)
    }

    function test_highlightNoteBookmarkReopen() {
        let pdf = openBook("latin.pdf", 102)
        dragSelect(0, 3, 4, "shift")
        const excerpt = pdf.selection.text
        mouseClick(waitSeen("highlightColor2"))
        const notes = reader.annotations
        compare(notes.count, 1)
        const id = notes.get(notes.data(notes.index(0, 0), 257)).id
        const kept = waitSeen("keptHighlight:" + id)
        compare(kept.rects.length, 2)
        compare(pdf.selection.text, "")
        // A click on the highlight: another colour, then a note.
        const view = pageView(0)
        const r = kept.rects[0]
        mouseClick(view, r.x + r.width / 2, r.y + r.height / 2)
        const menu = waitSeen("selectionMenu")
        compare(menu.highlightId, id)
        mouseClick(byName("highlightColor3"))
        compare(notes.get(id).color, 3)
        mouseClick(view, r.x + r.width / 2, r.y + r.height / 2)
        mouseClick(waitSeen("noteButton"))
        const field = waitSeen("noteField")
        TestHelper.typeText(field.textArea, "Read again")
        keyClick(Qt.Key_Return, Qt.ControlModifier)
        verify(!byName("noteEditor").visible)
        compare(notes.get(id).note, "Read again")
        waitSeen("noteMark:" + id)
        // A bookmark on page 2, by the keyboard; the tool bar button shows it.
        pdf.goToPage(1)
        tryCompare(byName("currentPageNumber"), "text", "2")
        keyClick(Qt.Key_D, Qt.ControlModifier)
        tryVerify(function () { return byName("bookmarkButton").checked }, patience, "page 2 bookmarked")
        tryVerify(function () { return seen(findChild(byName("page1"), "bookmarkRibbon")) }, patience, "the ribbon on page 2")
        // The button takes it off and puts it back.
        mouseClick(byName("bookmarkButton"))
        verify(!byName("bookmarkButton").checked)
        mouseClick(byName("bookmarkButton"))
        verify(byName("bookmarkButton").checked)

        closeReader()
        pdf = openBook("latin.pdf", 102)
        waitSeen("keptHighlight:" + id)
        compare(byName("keptHighlight:" + id).rects.length, 2)
        // The page was checked when it showed: its words are still there.
        tryVerify(function () { return findChild(byName("page0"), "keptHighlight:" + id) !== null && byName("page0").checked },
                  patience, "page 1 checked")
        verify(reader.annotations.get(id).found)
        waitSeen("noteMark:" + id)
        // The notes list: both, in book order, with excerpt, note and page.
        mouseClick(byName("tocButton"))
        tryVerify(function () { return byName("tocView").opacity === 1 }, patience)
        mouseClick(waitSeen("tocNotesTab"))
        const first = waitSeen("noteEntry:0")
        compare(findChild(first, "noteExcerpt").text, excerpt)
        compare(findChild(first, "noteText").text, "Read again")
        verify(findText(first, "Page 1", true) !== null)
        const second = waitSeen("noteEntry:1")
        verify(findText(second, "Bookmark · Page 2", true) !== null)
        // A click goes there.
        mouseClick(second)
        tryCompare(byName("currentPageNumber"), "text", "2")
        tryVerify(function () { return !seen(byName("tocView")) }, patience, "contents hidden")
    }

    // By keys alone, as in an EPUB: Shift and the arrows select from the page's first
    // character, Shift+F10 opens the menu, its buttons highlight; Ctrl+A takes the page, the
    // menu key opens the menu again and its note button a note.
    function test_selectByKeys() {
        const pdf = openBook("latin.pdf", 105)
        const view = pageView(0)
        let whole = ""
        tryVerify(function () { whole = view.selectRange(0, 1 << 30).text; return whole.length > 20 }, patience, "text")
        // The first press takes the first character, each next one a character more.
        for (let i = 0; i < 6; ++i)
            keyClick(Qt.Key_Right, Qt.ShiftModifier)
        compare(pdf.selection.text, whole.substring(0, 6))
        keyClick(Qt.Key_Left, Qt.ShiftModifier)
        const five = whole.substring(0, 5)
        compare(pdf.selection.text, five)
        verify(seen(byName("selectionHighlight")))
        compare(byName("selectionHighlight").rects.length, 1)
        verify(!byName("selectionMenu").visible)
        keyClick(Qt.Key_F10, Qt.ShiftModifier)
        waitSeen("selectionMenu")
        tryVerify(function () { return byName("copyButton").activeFocus }, patience)
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Right)
        verify(byName("highlightColor1").activeFocus)
        keyClick(Qt.Key_Space)
        const notes = reader.annotations
        compare(notes.count, 1)
        const first = notes.get(notes.data(notes.index(0, 0), 257))
        compare(first.excerpt, five)
        compare(first.color, 1)
        waitSeen("keptHighlight:" + first.id)
        compare(pdf.selection.text, "")

        keyClick(Qt.Key_A, Qt.ControlModifier)
        const menu = waitSeen("selectionMenu")
        compare(pdf.selection.text, whole)
        keyClick(Qt.Key_Escape)
        verify(!menu.visible)
        keyClick(Qt.Key_Menu)
        waitSeen("selectionMenu")
        tryVerify(function () { return byName("copyButton").activeFocus }, patience)
        keyClick(Qt.Key_Left)
        verify(byName("noteButton").activeFocus)
        keyClick(Qt.Key_Return)
        TestHelper.typeText(waitSeen("noteField").textArea, "By keys")
        keyClick(Qt.Key_Return, Qt.ControlModifier)
        verify(!byName("noteEditor").visible)
        compare(notes.count, 2)
        let second = null
        for (let i = 0; i < notes.count; ++i) {
            const one = notes.get(notes.data(notes.index(i, 0), 257))
            if (one.note === "By keys")
                second = one
        }
        verify(second !== null)
        compare(second.excerpt, whole)
        waitSeen("noteMark:" + second.id)

        // In a right-to-left book Left goes on.
        closeReader()
        const persian = openBook("persian.pdf", 106, { bookDirection: Qt.RightToLeft })
        const page = pageView(0)
        let text = ""
        tryVerify(function () { text = page.selectRange(0, 1 << 30).text; return text.length > 20 }, patience, "Persian text")
        for (let i = 0; i < 3; ++i)
            keyClick(Qt.Key_Left, Qt.ShiftModifier)
        compare(persian.selection.text, text.substring(0, 3))
        keyClick(Qt.Key_Right, Qt.ShiftModifier)
        compare(persian.selection.text, text.substring(0, 2))
    }

    // Notes kept for another edition of the file: a page past its end, words that are no longer
    // under a highlight. Listed, marked, not dropped.
    function test_notInThisEdition() {
        openBook("latin.pdf", 103)
        const view = pageView(0)
        const r = lines(0)
        const f = 612 / view.width
        const place = function (line, x) { return { kind: "page", page: 0, x: x * f, y: (line.y + line.height / 2) * f } }
        const ends = function (line) { return [place(line, line.x + 4), place(line, line.x + line.width - 4)] }
        const three = ends(r[3]), five = ends(r[5])
        const words = view.selectText(r[3].x + 4, three[0].y / f, r[3].x + r[3].width - 4, three[0].y / f).text
        verify(words.length > 10, words)
        // One that keeps its characters but no rectangles, as another program may write it.
        const seven = view.selectText(r[7].x + 4, r[7].y + r[7].height / 2, r[7].x + r[7].width * 0.6, r[7].y + r[7].height / 2)
        verify(seven.text.length > 5, seven.text)
        const bareAt = function (end) { return { kind: "page", page: 0, x: end.x, y: end.y, char: end.index } }
        const json = JSON.stringify({ kind: "lumelo-annotations", version: 1, book: "store/103/7", annotations: [
            { id: "same", type: "highlight", color: 0, start: three[0], end: three[1], excerpt: words },
            { id: "moved", type: "highlight", color: 1, start: five[0], end: five[1], excerpt: "words of another edition" },
            { id: "bare", type: "highlight", color: 2, start: bareAt(seven.start), end: bareAt(seven.end), excerpt: seven.text },
            { id: "far", type: "bookmark", start: { kind: "page", page: 40, x: 0, y: 0 }, excerpt: "the last page" },
            { id: "near", type: "bookmark", start: { kind: "page", page: 1, x: 0, y: 0 }, excerpt: "page two" } ] })
        compare(reader.annotations.importText(json), 5)
        closeReader()
        openBook("latin.pdf", 103)
        const notes = reader.annotations
        tryVerify(function () { return notes.get("moved").found === false }, patience, "other words under a highlight")
        verify(notes.get("same").found)
        verify(!notes.get("far").found)
        verify(notes.get("near").found)
        // Drawn on its characters once the page shows, and kept so.
        const bare = waitSeen("keptHighlight:bare")
        compare(bare.rects.length, seven.rects.length)
        fuzzyCompare(bare.rects[0].x, seven.rects[0].x, 1)
        fuzzyCompare(bare.rects[0].width, seven.rects[0].width, 1)
        compare(notes.get("bare").rects.length, seven.pageRects.length)
        mouseClick(byName("tocButton"))
        tryVerify(function () { return byName("tocView").opacity === 1 }, patience)
        mouseClick(waitSeen("tocNotesTab"))
        const expected = [["same", false], ["moved", true], ["bare", false], ["near", false], ["far", true]]
        for (let i = 0; i < expected.length; ++i) {
            const entry = waitSeen("noteEntry:" + i)
            // The entry's lines may be laid out a frame after it shows.
            tryVerify(function () { return seen(findChild(entry, "noteMissing")) === expected[i][1] }, patience, expected[i][0])
        }
        compare(findChild(byName("noteEntry:4"), "noteExcerpt").text, "the last page")
        compare(findChild(byName("noteEntry:4"), "noteMissing").text, "not found in this edition")
    }

    // The Persian book and the Persian interface: a highlight with a note typed in Persian.
    // starts: how the highlighted lines begin (the Persian ones with the long teh and yeh
    // glyphs of این, کتاب and تا).
    function test_screenshots_data() {
        return [
            { tag: "en", language: QLocaleLanguage.English, rtl: false, fixture: "latin.pdf", note: "Read this again",
              starts: ["while plain plain", "Lumelo opens books.", "is selection network.", "a of here set"] },
            { tag: "fa", language: QLocaleLanguage.Persian, rtl: true, fixture: "persian.pdf", note: "دوباره بخوانم",
              starts: ["این یک متن", "خواننده کتاب را", "هر فصل چند بند دارد تا", "کتابها از راست"] }
        ]
    }

    // Where mark() (a rectangle of view, once it is there) is drawn, the paper no longer shows
    // and the ink stands out from the colour; on the plain line beside it the paper shows.
    function checkMark(what, view, mark, plain) {
        let marked = null, bare = null
        tryVerify(function () {
            const rect = mark()
            if (!rect)
                return false
            const image = grabImage(reader)
            const corner = view.mapToItem(reader, 8, plain.y)
            const ground = image.pixel(corner.x, corner.y)
            marked = markPixels(image, view.mapToItem(reader, rect), ground)
            bare = markPixels(image, view.mapToItem(reader, plain), ground)
            return marked.paper < 0.1 && bare.paper > 0.4 && marked.contrast > 0.3
        }, patience, what + ": seen, over legible ink")
    }

    // Of the pixels of a rectangle of a grabbed image: the share that shows the paper (ground)
    // and the difference of lightness between its lightest and darkest.
    function markPixels(image, rect, ground) {
        let paper = 0, count = 0, light = 0, dark = 1
        for (let y = Math.ceil(rect.y + 1); y < rect.y + rect.height - 1; y += 1) {
            for (let x = Math.ceil(rect.x + 1); x < rect.x + rect.width - 1; x += 2) {
                const c = image.pixel(x, y)
                const l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b
                light = Math.max(light, l)
                dark = Math.min(dark, l)
                if (Math.abs(c.r - ground.r) + Math.abs(c.g - ground.g) + Math.abs(c.b - ground.b) < 0.06)
                    ++paper
                ++count
            }
        }
        return { paper: count > 0 ? paper / count : 1, contrast: light - dark }
    }

    function test_screenshots(data) {
        app.language = data.language
        const pdf = openBook(data.fixture, data.rtl ? 110 : 111,
                             { isUiRtl: data.rtl, bookDirection: data.rtl ? Qt.RightToLeft : Qt.LeftToRight,
                               title: data.rtl ? "نمونهٔ فارسی" : "Latin Sampler" })
        pdf.thumbnailsShown = false
        // The page takes the room of the thumbnails: its lines are found once it has it.
        const list = byName("pageList")
        tryVerify(function () {
            return list.width > reader.width - 10 && Math.abs(pdf.zoom - pdf.fittedZoom("width")) < 1e-9
        }, patience, "fitted without the thumbnails")
        waitForPage(0)
        const view = pageView(0)
        tryVerify(function () { return view.width === view.implicitWidth && view.loadState === 3 }, patience)
        const r = lines(0)
        const notes = reader.annotations
        // One highlight a colour; the second with a note.
        for (let i = 0; i < 4; ++i) {
            const line = r[1 + 2 * i]
            const a = { x: data.rtl ? line.x + line.width - 2 : line.x + 2, y: line.y + line.height / 2 }
            const b = { x: data.rtl ? line.x + line.width * 0.35 : line.x + line.width * 0.65, y: a.y }
            mousePress(view, a.x, a.y, Qt.LeftButton, Qt.ShiftModifier)
            mouseMove(view, (a.x + b.x) / 2, a.y)
            mouseMove(view, b.x, b.y)
            mouseRelease(view, b.x, b.y)
            mouseClick(waitSeen("highlightColor" + i))
        }
        compare(notes.count, 4)
        // Each on its own line, from its start: no two share words of their line.
        for (let i = 0; i < 4; ++i) {
            const excerpt = notes.data(notes.index(i, 0), 260)
            verify(excerpt.startsWith(data.starts[i]), excerpt)
        }
        for (let i = 0; i < 3; ++i) {
            const one = notes.data(notes.index(i, 0), 260), next = notes.data(notes.index(i + 1, 0), 260)
            verify(one.indexOf(next.substring(0, 8)) < 0 && next.indexOf(one.substring(one.length - 8)) < 0, one + " / " + next)
        }
        const id = notes.get(notes.data(notes.index(1, 0), 257)).id
        const kept = waitSeen("keptHighlight:" + id)
        mouseClick(view, kept.rects[0].x + kept.rects[0].width / 2, kept.rects[0].y + kept.rects[0].height / 2)
        mouseClick(waitSeen("noteButton"))
        TestHelper.typeText(waitSeen("noteField").textArea, data.note)
        compare(byName("noteField").text, data.note)
        mouseClick(byName("saveNoteButton"))
        compare(notes.get(id).note, data.note)
        waitSeen("noteMark:" + id)
        keyClick(Qt.Key_D, Qt.ControlModifier)
        // A selection with its menu open, over the rest.
        let shown = 9
        while (shown > 0 && view.mapToItem(reader, 0, r[shown].y + r[shown].height).y > reader.height - 100)
            --shown
        const line = r[shown]
        mousePress(view, line.x + 2, line.y + line.height / 2, Qt.LeftButton, Qt.ShiftModifier)
        mouseMove(view, line.x + line.width / 2, line.y + line.height / 2)
        mouseRelease(view, line.x + line.width - 2, line.y + line.height / 2)
        waitSeen("selectionMenu")
        tryVerify(function () { return settled(byName("selectionMenu")) }, patience)
        saveShot(reader, "reader-highlights-" + data.tag)
        keyClick(Qt.Key_Escape)
        keyClick(Qt.Key_Escape)
        // On every paper a highlight's ground is no longer the paper's, and its ink still
        // stands out from it; a line without one shows the paper.
        if (!data.rtl) {
            const paper = pdf.paper
            const plain = r[2]
            for (const name of ["normal", "sepia", "night"]) {
                if (name !== "normal") {
                    mouseClick(byName("paperButton"))
                    waitForPage(0)
                }
                tryVerify(function () { return view.loadState === 3 && seen(byName("keptHighlight:" + id)) }, patience)
                checkMark(name + ", a highlight", view, function () { return byName("keptHighlight:" + id).rects[0] }, plain)
                // The selection over a line of its own.
                const other = r[4]
                mousePress(view, other.x + 2, other.y + other.height / 2, Qt.LeftButton, Qt.ShiftModifier)
                mouseMove(view, other.x + other.width / 2, other.y + other.height / 2)
                mouseRelease(view, other.x + other.width - 2, other.y + other.height / 2)
                waitSeen("selectionMenu")
                checkMark(name + ", the selection", view, function () { return byName("selectionHighlight").rects[0] }, plain)
                keyClick(Qt.Key_Escape)
                keyClick(Qt.Key_Escape)
                // The current search hit, the heading's word.
                pdf.search.text = "Chapter"
                checkMark(name + ", a search hit", view, function () {
                    const hit = byName("page0").currentHitBounds
                    return hit.width > 0 ? hit : null
                }, plain)
                if (name !== "normal")
                    saveShot(reader, "reader-highlights-" + name + "-" + data.tag)
                pdf.search.clear()
            }
            while (pdf.paper !== paper)
                mouseClick(byName("paperButton"))
        }
        mouseClick(byName("tocButton"))
        tryVerify(function () { return byName("tocView").opacity === 1 }, patience)
        mouseClick(waitSeen("tocNotesTab"))
        waitSeen("noteEntry:4")
        tryVerify(function () { return settled(byName("noteEntry:0")) }, patience)
        saveShot(reader, "reader-notes-" + data.tag)

        // The export: the title, then each in book order with its page, the note as typed.
        const md = notes.exportText("markdown")
        const title = data.rtl ? "# نمونهٔ فارسی\n" : "# Latin Sampler\n"
        compare(md.substring(0, title.length), title)
        const page = data.rtl ? "## صفحهٔ ۱ — " : "## Page 1 — "
        compare(md.split(page).length - 1, 5)
        verify(md.indexOf(data.note) > md.indexOf(data.rtl ? "برجسته، سبز" : "Highlight, green"), md)
        verify(md.indexOf(data.rtl ? "نشانک" : "Bookmark") < md.indexOf(data.rtl ? "برجسته، زرد" : "Highlight, yellow"), md)
        if (TestHelper.screenshotsDir() !== "")
            verify(notes.exportTo(TestHelper.screenshotsDir() + "/reader-notes-" + data.tag + ".md", "markdown"))
    }
}
