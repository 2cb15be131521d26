import QtQuick 2.15
import QtQml.Models 2.15
import "scripts.js" as Scripts

// The EPUB reader's text selection and the book's annotations on the spread on screen: the
// selection runs from the character under a press to the one under the pointer, over both
// pages, and everything is kept by "chapter:offset" places of the document's text index, so
// that it stays on its words through every new layout.
Item {
    id: annotating

    // The reader (its annotations, places and size), its document and page loader, and the
    // menu that the selection and the highlights open.
    property var reader: null
    property var doc: null
    property var pageLoader: null
    property var annotationMenu: null
    // The selection tool of the tool bar is on: a plain drag selects.
    property bool selectTool: false
    // The reader's spread arithmetic (see scripts.js): its first spread, and one page alone.
    property int shift: 1
    property bool onePage: false
    readonly property alias sel: sel
    readonly property alias notes: notes

    // A press on the pages (the reader closes its font settings).
    signal pointerPressed()

    visible: false

    // The selection: started by a press held still, with Shift, or with the selection tool;
    // it runs from the character under the press to the one under the pointer, over both pages.
    QtObject {
        id: sel

        property string start
        property string end
        // Where the selection started: { page, index, location }.
        property var anchor: null
        property bool selecting: false

        function clear() {
            start = ""
            end = ""
            anchor = null
            selecting = false
            annotationMenu.close()
        }

        // The half page whose view holds the scene point (or the nearest one), with the point
        // in the view's coordinates, kept inside it when clamp is set.
        function viewAt(scenePoint, clamp) {
            const item = pageLoader.currentItem
            if (!item)
                return null
            const halves = [item.leftHalf, item.rightHalf]
            let best = null
            for (let i = 0; i < halves.length; ++i) {
                const half = halves[i]
                if (!half.page)
                    continue
                const v = half.view
                const p = v.mapFromItem(null, scenePoint.x, scenePoint.y)
                const inside = p.x >= 0 && p.y >= 0 && p.x <= v.width && p.y <= v.height
                const dx = p.x < 0 ? -p.x : Math.max(0, p.x - v.width)
                if (inside)
                    return { view: v, x: p.x, y: p.y }
                if (clamp && (!best || dx < best.dx))
                    best = { view: v, dx: dx, x: Math.max(0, Math.min(p.x, v.width)), y: Math.max(0, Math.min(p.y, v.height)) }
            }
            return best
        }

        function pointAt(scenePoint, clamp) {
            const at = viewAt(scenePoint, clamp)
            if (!at)
                return null
            const point = doc.textIndex.pointAt(at.view, at.x, at.y)
            return point.location ? point : null
        }

        function begin(scenePoint) {
            const point = pointAt(scenePoint, false)
            annotationMenu.close()
            if (!point) {
                clear()
                return
            }
            anchor = point
            selecting = true
            start = point.location
            end = doc.textIndex.location(point.page, point.index + 1)
        }

        function extend(scenePoint) {
            const point = pointAt(scenePoint, true)
            if (!point || !anchor)
                return
            if (doc.textIndex.compare(point.location, anchor.location) >= 0) {
                start = anchor.location
                end = doc.textIndex.location(point.page, point.index + 1)
            } else {
                start = point.location
                end = doc.textIndex.location(anchor.page, anchor.index + 1)
            }
        }

        function selectWord(scenePoint) {
            const at = viewAt(scenePoint, false)
            const word = at ? doc.textIndex.wordAt(at.view, at.x, at.y) : ({})
            if (!word.start) {
                clear()
                return
            }
            selecting = false
            start = word.start
            end = word.end
            openMenu(scenePoint)
        }

        // By keys: the selection's end a character on or back, within the spread; without a
        // selection, one starts at the spread's first character.
        function extendBy(count) {
            const spread = notes.spread()
            if (!spread)
                return
            annotationMenu.close()
            const index = doc.textIndex
            if (start.length === 0 || index.compare(start, spread.start) < 0 || index.compare(start, spread.end) >= 0) {
                start = spread.start
                end = index.moved(spread.start, 1)
                return
            }
            let to = index.moved(end, count)
            if (index.compare(to, start) <= 0)
                to = index.moved(start, 1)
            if (index.compare(to, spread.end) > 0)
                to = spread.end
            if (to.length > 0)
                end = to
        }

        function selectSpread() {
            const spread = notes.spread()
            if (!spread)
                return
            start = spread.start
            end = spread.end
            openMenu(null)
        }

        // The menu of the selection, under the point (or the middle of the spread).
        function openMenu(scenePoint) {
            if (start.length === 0)
                return
            annotationMenu.highlightId = ""
            annotationMenu.highlightColor = -1
            annotationMenu.hasNote = false
            annotationMenu.canCopy = true
            annotationMenu.canHighlight = !!reader.annotations
            const p = scenePoint ? reader.mapFromItem(null, scenePoint.x, scenePoint.y) : Qt.point(reader.width / 2, reader.height / 2)
            showMenu(p)
        }

        // Over the line at p when there is room, so that it covers none of the text after it.
        function showMenu(p) {
            annotationMenu.chosenId = annotationMenu.highlightId
            // Its size may not be laid out yet when its buttons just changed.
            const above = p.y - Math.max(annotationMenu.height, 56) - 40
            annotationMenu.openAt(p.x, above >= 8 ? above : p.y)
        }

        // The highlight under a point, or null.
        function highlightAt(scenePoint) {
            const point = pointAt(scenePoint, false)
            if (!point)
                return null
            const marks = notes.marks
            for (let i = 0; i < marks.length; ++i) {
                if (doc.textIndex.compare(marks[i].start, point.location) <= 0
                        && doc.textIndex.compare(point.location, marks[i].end) < 0)
                    return marks[i]
            }
            return null
        }

        function pointer(kind, scenePoint, modifiers, button) {
            if (kind === "press") {
                annotating.pointerPressed()
                if (button === Qt.LeftButton && ((modifiers & Qt.ShiftModifier) || annotating.selectTool))
                    begin(scenePoint)
            } else if (kind === "hold") {
                if (!selecting && button === Qt.LeftButton)
                    begin(scenePoint)
            } else if (kind === "move") {
                if (selecting)
                    extend(scenePoint)
            } else if (kind === "release") {
                if (selecting) {
                    selecting = false
                    if (start.length > 0)
                        openMenu(scenePoint)
                }
            } else if (kind === "double") {
                tapTimer.stop()
                selectWord(scenePoint)
            } else if (kind === "tap") {
                if (annotationMenu.visible && start.length > 0 && !selecting)
                    return
                const mark = highlightAt(scenePoint)
                if (button === Qt.RightButton && start.length > 0) {
                    openMenu(scenePoint)
                } else if (mark) {
                    // Its menu once no second click follows: a double click takes a word.
                    clear()
                    tapTimer.mark = mark
                    tapTimer.point = reader.mapFromItem(null, scenePoint.x, scenePoint.y)
                    tapTimer.restart()
                } else {
                    clear()
                }
            }
        }

        function openHighlightMenu(mark, p) {
            annotationMenu.highlightId = mark.id
            annotationMenu.highlightColor = mark.color
            annotationMenu.hasNote = mark.hasNote
            annotationMenu.canCopy = true
            annotationMenu.canHighlight = false
            showMenu(p)
        }
    }

    Timer {
        id: tapTimer

        property var mark: null
        property point point

        interval: Qt.styleHints.mouseDoubleClickInterval
        onTriggered: sel.openHighlightMenu(mark, point)
    }

    // The book's annotations on the spread on screen, kept by "chapter:offset" places.
    QtObject {
        id: notes

        readonly property var colors: reader ? reader.highlightColors.map(function (c) {
            return (reader.paper === 2 ? "#77" : "#99") + c.substring(1)
        }) : []
        // The spread's first and last characters ("chapter:offset"), once its text is counted.
        readonly property var spreadRange: {
            if (!doc)
                return null
            doc.textIndex.revision
            doc.pages
            annotating.onePage
            return spread()
        }
        // The highlights that overlap the spread, with their places as "chapter:offset".
        readonly property var marks: {
            const range = spreadRange
            if (!reader || !reader.annotations || !range)
                return []
            reader.annotations.revision
            const found = reader.annotations.highlightsBetween(location(range.start, range.firstPage),
                                                               location(range.last, range.lastPage))
            return found.map(function (h) {
                return { id: h.id, color: h.color, hasNote: h.hasNote, start: key(h.start), end: key(h.end) }
            })
        }
        readonly property bool bookmarked: {
            const range = spreadRange
            if (!reader || !reader.annotations || !range)
                return false
            reader.annotations.revision
            return reader.annotations.bookmarkIn(location(range.start, range.firstPage),
                                                 location(range.last, range.lastPage)) !== ""
        }
        // A place to go to once its chapter is counted.
        property string pending

        // { start, last, end, firstPage, lastPage } of the spread on screen, or null.
        function spread() {
            const sides = Scripts.spread(doc.currentPageNo, doc.direction, annotating.shift, annotating.onePage)
            if (!sides || doc.pages.length === 0)
                return null
            const pages = [sides.left, sides.right].filter(function (n) { return n >= 0 && n < doc.pages.length })
            if (pages.length === 0)
                return null
            const first = Math.min.apply(null, pages)
            const lastPage = Math.max.apply(null, pages)
            const length = doc.textIndex.pageLength(lastPage)
            const start = doc.textIndex.location(first, 0)
            if (start.length === 0 || length < 0)
                return null
            return { start: start, last: doc.textIndex.location(lastPage, Math.max(0, length - 1)),
                     end: doc.textIndex.location(lastPage, length), firstPage: first, lastPage: lastPage }
        }

        function key(loc) {
            return loc && loc.kind === "text" ? loc.chapter + ":" + loc.char : ""
        }

        // The annotation place of a "chapter:offset", with the page it is shown on now.
        function location(place, page) {
            const parts = place.split(":")
            const loc = reader.annotations.textLocation(parseInt(parts[0]), parseInt(parts[1]))
            loc.pageLabel = page + 1
            const outline = doc.tocModel ? doc.tocModel.titleForPage(page) : ""
            if (outline && outline.length > 0)
                loc.chapterTitle = outline
            return loc
        }

        function rangeOf(id) {
            const a = reader.annotations ? reader.annotations.get(id) : null
            return a && a.start ? { start: key(a.start), end: key(a.end) } : null
        }

        function highlight(color) {
            if (!reader.annotations || sel.start.length === 0)
                return ""
            const first = doc.textIndex.pageOf(sel.start)
            const last = doc.textIndex.pageOf(sel.end)
            const id = reader.annotations.addHighlight(location(sel.start, first), location(sel.end, Math.max(first, last)),
                                                       color, doc.textIndex.text(sel.start, sel.end), [])
            sel.clear()
            return id
        }

        function go(place) {
            const at = key(place)
            if (at.length === 0)
                return
            const page = doc.textIndex.pageOf(at)
            // Its chapter not counted yet: gone to when it is.
            pending = page < 0 && !doc.textIndex.isKnown(at) ? at : ""
            if (page >= 0)
                reader.turnTo(page)
        }

        // After a layout, or when the counts of a chapter come: each annotation's page now,
        // and the places this file no longer has.
        function refresh() {
            if (pending.length > 0) {
                const page = doc.textIndex.pageOf(pending)
                if (page >= 0 || doc.textIndex.isKnown(pending)) {
                    pending = ""
                    if (page >= 0)
                        reader.turnTo(page)
                }
            }
            if (!reader.annotations || doc.pages.length === 0)
                return
            const labels = {}
            for (let i = 0; i < everyNote.count; ++i) {
                const entry = everyNote.objectAt(i)
                const at = entry ? key(entry.start) : ""
                if (at.length === 0)
                    continue
                const page = doc.textIndex.pageOf(at)
                if (page >= 0)
                    labels[entry.annotationId] = page + 1
                else if (doc.textIndex.isKnown(at))
                    reader.annotations.setFound(entry.annotationId, false)
            }
            reader.annotations.setPageLabels(labels)
        }
    }

    Instantiator {
        id: everyNote

        model: annotating.reader ? annotating.reader.annotations : null
        delegate: QtObject {
            readonly property string annotationId: model.id
            readonly property var start: model.start
        }
        onObjectAdded: Qt.callLater(notes.refresh)
    }

    Connections {
        target: annotating.doc ? annotating.doc.textIndex : null

        function onChanged() { Qt.callLater(notes.refresh) }
    }
}
