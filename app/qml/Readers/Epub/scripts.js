.pragma library

// The EPUB reader's arithmetic and its stylesheet.

// The stylesheet template at path (a "qrc:" URL or a file) filled in its placeholders' order:
// font size, text colour, font families, then the book's direction ("rtl" or "ltr"), the
// alignment that goes with it, and the folder of the reader's font files. readFile is the UI
// utilities' reader (passed in: a library script sees no context objects).
function loadCssTemplate(readFile, path, bodyFontSize, bodyColor, bodyFontFamily, rtl, fontFolder, linkColor) {
    return readFile(path)
        .arg(bodyFontSize)
        .arg(bodyColor)
        .arg(bodyFontFamily)
        .arg(rtl ? "rtl" : "ltr")
        .arg(rtl ? "right" : "left")
        .arg(fontFolder)
        .arg(linkColor || "#1a4fb0")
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
// a direction that is neither Qt.LeftToRight (0) nor Qt.RightToLeft (1).
function spread(n, direction, shift) {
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
function spreadStart(n, shift) {
    const m = n + (shift || 0)
    return (m === 0 ? 0 : (m % 2 === 1 ? m : m - 1)) - (shift || 0)
}

// The current page after "next" from n in a book of count pages; n itself when there is none.
function nextPage(n, count, shift) {
    const s = shift || 0
    const m = spreadStart(n, s) + s
    const to = m === 0 ? 1 : m + 2
    return to - s > count - 1 ? n : to - s
}

// The current page after "back" from n; n itself when there is none. It always reaches the
// first page.
function previousPage(n, shift) {
    const s = shift || 0
    const m = spreadStart(n, s) + s
    if (m <= s)
        return n
    return Math.max(s, m - 2) - s
}

// The last spread's first page in a book of count pages.
function lastPage(count, shift) {
    return spreadStart(count - 1, shift)
}

// Rotation (degrees) of the wipe's mask column for a screen of width by height: the column's
// top edge lies across the screen's diagonal from a bottom corner to the opposite top corner.
function wipeAngle(width, height) {
    const d = Math.sqrt(width * width + height * height)
    return d > 0 ? Math.asin(height / d) * 180 / Math.PI : 0
}
