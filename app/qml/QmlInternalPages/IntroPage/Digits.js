.pragma library

// Persian text shows its numbers in Persian digits; what is typed is taken in Latin digits.
var persianZero = 0x06F0
var arabicIndicZero = 0x0660

function toPersian(text) {
    return String(text).replace(/[0-9]/g, function (d) {
        return String.fromCharCode(persianZero + d.charCodeAt(0) - 48)
    })
}

// The number shown in the interface's language.
function localized(text, rtl) {
    return rtl ? toPersian(text) : String(text)
}

// The Latin digit (0-9) a Persian or Arabic-Indic digit stands for, or -1.
function latinDigitOf(character) {
    if (!character || character.length !== 1)
        return -1
    var code = character.charCodeAt(0)
    if (code >= persianZero && code <= persianZero + 9)
        return code - persianZero
    if (code >= arabicIndicZero && code <= arabicIndicZero + 9)
        return code - arabicIndicZero
    return -1
}
