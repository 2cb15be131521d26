.pragma library

// The EPUB reader's arithmetic and its stylesheet. Page 0 is the cover; the spreads are
// (1, 2), (3, 4), ...

// The stylesheet template at path (a "qrc:" URL or a file) filled in its placeholders' order:
// font size, text colour, font families, then the book's direction ("rtl" or "ltr"), the
// alignment that goes with it, and the folder of the reader's font files. readFile is the UI
// utilities' reader (passed in: a library script sees no context objects).
function loadCssTemplate(readFile, path, bodyFontSize, bodyColor, bodyFontFamily, rtl, fontFolder) {
    return readFile(path)
        .arg(bodyFontSize)
        .arg(bodyColor)
        .arg(bodyFontFamily)
        .arg(rtl ? "rtl" : "ltr")
        .arg(rtl ? "right" : "left")
        .arg(fontFolder)
}

// The families put into the stylesheet: Persian text is set in Vazirmatn, first in a
// right-to-left book and as the fallback of any other.
function bookFamilies(family, rtl) {
    if (family === "Vazirmatn")
        return "Vazirmatn"
    return rtl ? "Vazirmatn, " + family : family + ", Vazirmatn"
}

// The two pages shown for the current page n: { left, right } indices, or null for a
// direction that is neither Qt.LeftToRight (0) nor Qt.RightToLeft (1).
function spread(n, direction) {
    const even = n % 2 === 0
    if (direction === 0)
        return even ? { left: n - 1, right: n } : { left: n, right: n + 1 }
    if (direction === 1)
        return even ? { left: n, right: n - 1 } : { left: n + 1, right: n }
    return null
}

// The current page after "next" from n in a book of count pages; n itself when there is none.
function nextPage(n, count) {
    if (n >= count - 1)
        return n
    return Math.min(n + (n % 2 === 0 ? 1 : 2), count - 1)
}

// The current page after "back" from n; n itself when there is none.
function previousPage(n) {
    if (n - 2 < 1)
        return n
    return Math.max(n - (n % 2 === 0 ? 3 : 2), 1)
}

// Rotation (degrees) of the wipe's mask column for a screen of width by height: the column's
// top edge lies across the screen's diagonal from a bottom corner to the opposite top corner.
function wipeAngle(width, height) {
    const d = Math.sqrt(width * width + height * height)
    return d > 0 ? Math.asin(height / d) * 180 / Math.PI : 0
}
