.pragma library

// Calls slot with the signal's arguments the next time signal is emitted, and only then.
function connectOnce(signal, slot) {
    const once = function () {
        signal.disconnect(once)
        slot.apply(null, arguments)
    }
    signal.connect(once)
}

// text with the characters of markup written as entities, for a styled text that shows it.
function escapeMarkup(text) {
    return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
}

// Numbers in Persian text are written with Persian digits: the text with its Latin digits
// replaced when rtl, unchanged otherwise.
function localDigits(text, rtl) {
    const s = String(text)
    if (!rtl)
        return s
    return s.replace(/[0-9]/g, function (d) { return String.fromCharCode(0x06F0 + Number(d)) })
}

// A whole number typed with Persian, Arabic-Indic or Latin digits (spaces around allowed);
// NaN for anything else, and for nothing at all.
function parseDigits(text) {
    const s = String(text).trim().replace(/[\u06F0-\u06F9]/g, function (d) { return String(d.charCodeAt(0) - 0x06F0) })
                                   .replace(/[\u0660-\u0669]/g, function (d) { return String(d.charCodeAt(0) - 0x0660) })
    return /^[0-9]+$/.test(s) ? parseInt(s, 10) : NaN
}

// "1.3 MB", "640 KB" or "2 GB" (of 1024) in the interface's digits, with the Persian decimal
// separator; empty for no size.
function sizeText(bytes, rtl) {
    if (!(bytes > 0))
        return ""
    const kb = 1024, mb = kb * 1024, gb = mb * 1024
    if (bytes < mb)
        return qsTranslate("HomePage", "%1 KB").arg(localDigits(Math.max(1, Math.round(bytes / kb)), rtl))
    const big = bytes >= gb
    const n = bytes / (big ? gb : mb)
    const text = n >= 10 ? Math.round(n).toString() : (Math.round(n * 10) / 10).toString()
    return (big ? qsTranslate("HomePage", "%1 GB") : qsTranslate("HomePage", "%1 MB")).arg(localDigits(rtl ? text.replace(".", "\u066b") : text, rtl))
}
