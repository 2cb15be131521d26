.pragma library

// The EPUB reader's arithmetic and its stylesheet.

// The stylesheet template at path (a "qrc:" URL or a file) filled in its placeholders' order:
// font size, text colour, font families, then the book's direction ("rtl" or "ltr"), the
// alignment that goes with it, the folder of the reader's font files, the links' colour and
// the typography ({ lineSpacing: 0 tight, 1 normal, 2 loose; justified }). readFile is the UI
// utilities' reader (passed in: a library script sees no context objects).
function loadCssTemplate(readFile, path, bodyFontSize, bodyColor, bodyFontFamily, rtl, fontFolder, linkColor, typography) {
    const t = typography || {}
    const step = t.lineSpacing >= 0 && t.lineSpacing <= 2 ? t.lineSpacing : 1
    const start = rtl ? "right" : "left"
    return readFile(path)
        .arg(bodyFontSize)
        .arg(bodyColor)
        .arg(bodyFontFamily)
        .arg(rtl ? "rtl" : "ltr")
        .arg(start)
        .arg(fontFolder)
        .arg(linkColor || "#1a4fb0")
        // The engine's own line height for what is not a paragraph, and a paragraph's.
        .arg(["1", "1.2", "1.5"][step])
        .arg(["1.25em", "1.5em", "1.9em"][step])
        .arg(t.justified ? "justify" : start)
}

// The page areas' margins for a step (0 narrow, 1 normal, 2 wide): at the window's edges, at
// the fold between the pages, and above and below.
function pageMargins(step) {
    const s = step >= 0 && step <= 2 ? step : 1
    return { side: [48, 96, 150][s], fold: [32, 60, 90][s], vertical: [72, 96, 128][s] }
}

// One page instead of two: always (layout 1), never (layout 2), or when two pages side by side
// would each be narrower than 30 em (layout 0).
function onePage(layout, width, em) {
    if (layout === 1)
        return true
    if (layout === 2)
        return false
    return width / 2 < 30 * em
}

// The families put into the stylesheet: Persian text is set in Vazirmatn, first in a
// right-to-left book and as the fallback of any other.
function bookFamilies(family, rtl) {
    if (family === "Vazirmatn")
        return "Vazirmatn"
    return rtl ? "Vazirmatn, " + family : family + ", Vazirmatn"
}

// The spreads: shift 0 shows page 0 alone (a cover, or a first chapter of one page, as the
// first right-hand page of a printed book) and then (1, 2), (3, 4), ...; shift 1 opens on
// (0, 1), then (2, 3), ... Page numbers below are the engine's (0 for the first page).

// The two pages shown for the current page n: { left, right } indices (-1: none), or null for
// a direction that is neither Qt.LeftToRight (0) nor Qt.RightToLeft (1). With single, n alone,
// as the right side, which then takes the whole width.
function spread(n, direction, shift, single) {
    if (single)
        return direction === 0 || direction === 1 ? { left: -1, right: n } : null
    const s = shift || 0
    const m = n + s
    const even = m % 2 === 0
    let first, second
    if (direction === 0) {
        first = even ? m - 1 : m
        second = even ? m : m + 1
        return { left: first < s ? -1 : first - s, right: second - s }
    }
    if (direction === 1) {
        first = even ? m - 1 : m
        second = even ? m : m + 1
        return { left: second - s, right: first < s ? -1 : first - s }
    }
    return null
}

// The first page of the spread that holds n.
function spreadStart(n, shift, single) {
    if (single)
        return n
    const m = n + (shift || 0)
    return (m === 0 ? 0 : (m % 2 === 1 ? m : m - 1)) - (shift || 0)
}

// The current page after "next" from n in a book of count pages; n itself when there is none.
function nextPage(n, count, shift, single) {
    if (single)
        return n + 1 < count ? n + 1 : n
    const s = shift || 0
    const m = spreadStart(n, s) + s
    const to = m === 0 ? 1 : m + 2
    return to - s > count - 1 ? n : to - s
}

// The current page after "back" from n; n itself when there is none. It always reaches the
// first page.
function previousPage(n, shift, single) {
    if (single)
        return n > 0 ? n - 1 : n
    const s = shift || 0
    const m = spreadStart(n, s) + s
    if (m <= s)
        return n
    return Math.max(s, m - 2) - s
}

// The last spread's first page in a book of count pages.
function lastPage(count, shift, single) {
    return spreadStart(count - 1, shift, single)
}

// Rotation (degrees) of the wipe's mask column for a screen of width by height: the column's
// top edge lies across the screen's diagonal from a bottom corner to the opposite top corner.
function wipeAngle(width, height) {
    const d = Math.sqrt(width * width + height * height)
    return d > 0 ? Math.asin(height / d) * 180 / Math.PI : 0
}
