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
