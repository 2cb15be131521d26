pragma Singleton
import QtQuick 2.15

// Sizes, fonts, the palette, the motion table and the icon glyphs of the interface.
QtObject {
    id: style

    readonly property ColorPalette activePalette: BrightPalette
    // Every duration of the screens, with its scale: see Motion.qml.
    readonly property Motion motion: Motion {}
    readonly property int spaceUnit: 8
    // The ring around whatever the keyboard is on.
    readonly property int focusRingWidth: 2
    readonly property color focusRingColor: activePalette ? activePalette.primary : "transparent"
    readonly property int popupBorderWidth: 1

    // The interface is written with the glyphs and families of paid fonts; it is drawn with the
    // free ones shipped in the resources (Font Awesome 5 Free, Vazirmatn).
    readonly property string iconFont: "Font Awesome 5 Free"
    readonly property string iconWeight: "Regular"
    readonly property string appFont: "Vazirmatn"
    readonly property string defaultDocFont: "Vazirmatn"

    readonly property int smallTextSize: 12
    readonly property int bodyTextSize: 14
    readonly property int largeTextSize: 16
    readonly property int xLargeTextSize: 18
    readonly property int smallBtnTextSize: 14
    readonly property int largeBtnTextSize: 16
    readonly property int subtleTextSize: 16
    readonly property int titleTextSize: 30

    // The one table of icon glyphs: the code point the screens name -> the glyph of the free
    // set that draws it, with its family and style. Where the free set lacks the glyph, the
    // nearest free one stands in. The free Regular style has few glyphs; Solid has them all.
    readonly property var glyphs: ({
        "\ue023": { glyph: "\uf2f5", family: iconFont, style: "Solid", name: "exit (sign-out-alt)" },
        "\uf002": { glyph: "\uf002", family: iconFont, style: "Solid", name: "search" },
        "\uf005": { glyph: "\uf005", family: iconFont, style: "Regular", name: "star" },
        "\uf00c": { glyph: "\uf00c", family: iconFont, style: "Solid", name: "check" },
        "\uf00d": { glyph: "\uf00d", family: iconFont, style: "Solid", name: "times" },
        "\uf00e": { glyph: "\uf00e", family: iconFont, style: "Solid", name: "search-plus" },
        "\uf010": { glyph: "\uf010", family: iconFont, style: "Solid", name: "search-minus" },
        "\uf011": { glyph: "\uf011", family: iconFont, style: "Solid", name: "power-off" },
        "\uf013": { glyph: "\uf013", family: iconFont, style: "Solid", name: "cog" },
        "\uf019": { glyph: "\uf019", family: iconFont, style: "Solid", name: "download" },
        "\uf021": { glyph: "\uf021", family: iconFont, style: "Solid", name: "sync" },
        "\uf03a": { glyph: "\uf03a", family: iconFont, style: "Solid", name: "list" },
        "\uf053": { glyph: "\uf053", family: iconFont, style: "Solid", name: "chevron-left" },
        "\uf054": { glyph: "\uf054", family: iconFont, style: "Solid", name: "chevron-right" },
        "\uf058": { glyph: "\uf058", family: iconFont, style: "Regular", name: "check-circle" },
        "\uf067": { glyph: "\uf067", family: iconFont, style: "Solid", name: "plus" },
        "\uf068": { glyph: "\uf068", family: iconFont, style: "Solid", name: "minus" },
        "\uf071": { glyph: "\uf071", family: iconFont, style: "Solid", name: "exclamation-triangle" },
        "\uf075": { glyph: "\uf075", family: iconFont, style: "Regular", name: "comment" },
        "\uf095": { glyph: "\uf095", family: iconFont, style: "Solid", name: "phone" },
        "\uf0c2": { glyph: "\uf0c2", family: iconFont, style: "Solid", name: "cloud" },
        "\uf0c9": { glyph: "\uf0c9", family: iconFont, style: "Solid", name: "bars" },
        "\uf0d7": { glyph: "\uf0d7", family: iconFont, style: "Solid", name: "caret-down" },
        "\uf0d9": { glyph: "\uf0d9", family: iconFont, style: "Solid", name: "caret-left" },
        "\uf0da": { glyph: "\uf0da", family: iconFont, style: "Solid", name: "caret-right" },
        "\uf0e0": { glyph: "\uf0e0", family: iconFont, style: "Regular", name: "envelope" },
        "\uf109": { glyph: "\uf109", family: iconFont, style: "Solid", name: "laptop" },
        "\uf128": { glyph: "\uf128", family: iconFont, style: "Solid", name: "question" },
        "\uf142": { glyph: "\uf142", family: iconFont, style: "Solid", name: "ellipsis-v" },
        "\uf177": { glyph: "\uf30a", family: iconFont, style: "Solid", name: "long-arrow-left (long-arrow-alt-left)" },
        "\uf178": { glyph: "\uf30b", family: iconFont, style: "Solid", name: "long-arrow-right (long-arrow-alt-right)" },
        "\uf3ce": { glyph: "\uf3cd", family: iconFont, style: "Solid", name: "mobile (mobile-alt)" },
        "\uf54e": { glyph: "\uf54e", family: iconFont, style: "Solid", name: "store" },
        "\uf5db": { glyph: "\uf02d", family: iconFont, style: "Solid", name: "books (book)" },
        "\uf866": { glyph: "\uf031", family: iconFont, style: "Solid", name: "text size (font)" },
        "\uf894": { glyph: "\uf034", family: iconFont, style: "Solid", name: "font size (text-height)" },
        "\uf232": { glyph: "\uf232", family: "Font Awesome 5 Brands", style: "Regular", name: "whatsapp" },
        "\uf3fe": { glyph: "\uf3fe", family: "Font Awesome 5 Brands", style: "Regular", name: "telegram-plane" }
    })

    // A glyph outside the table is drawn as it is, in the free Solid style (the full set).
    function glyph(code) { const e = glyphs[code]; return e ? e.glyph : code }
    function glyphFamily(code) { const e = glyphs[code]; return e ? e.family : iconFont }
    function glyphStyle(code) { const e = glyphs[code]; return e ? e.style : "Solid" }
}
