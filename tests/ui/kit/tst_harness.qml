import QtQuick 2.15
import QtTest 1.15
import Styles 1.0

// The harness itself: the palettes load; glyphs of the one table and Persian text exist in the fonts they are
// drawn with, Unicode typing reaches a text field, the local store starts and stops.
TestCase {
    id: testCase
    name: "Harness"
    when: windowShown
    visible: true
    width: 400
    height: 200

    TextInput {
        id: input
        width: 300
        height: 40
        font.family: Style.appFont
    }

    function test_glyphTable() {
        const codes = Object.keys(Style.glyphs)
        verify(codes.length >= 27)
        for (const code of codes) {
            const entry = Style.glyphs[code]
            verify(TestHelper.fontHasGlyph(entry.family, entry.style, entry.glyph),
                   "U+" + code.charCodeAt(0).toString(16) + " " + entry.name)
        }
    }

    // The instances change only what they say they change; derived roles follow the base.
    function test_palettes() {
        const bright = Style.activePalette
        compare(bright.mainBg, "#f3f3f3")
        compare(bright.secondaryBtn.hoverBg, "#ffffff")
        compare(DarkPalette.mainBg, "#777777")
        compare(DarkPalette.primaryBtn.hoverBg, Qt.lighter("#52B65E", 1.1))
        compare(bright.tocPalette.activeSelectedBg, UiUtilities.blendColor("#E6E2DF", "#52B65E", 0.10))
        compare(bright.pdfReader.barShadow.a.toFixed(2), "0.20")
    }

    function test_textFont() {
        verify(TestHelper.fontHasGlyph(Style.appFont, "", "سلام، کتابخانهٔ من گچپژ ۰۱۲۳۴۵۶۷۸۹ Lumelo 0123"))
    }

    function test_typeUnicode() {
        input.text = ""
        input.forceActiveFocus()
        TestHelper.typeText(input, "کد ۱۲۳ ok")
        compare(input.text, "کد ۱۲۳ ok")
    }

    function test_store() {
        const url = TestHelper.startStore({ code: "654321" })
        verify(url.startsWith("http://127.0.0.1:"), url)
        compare(TestHelper.storeReceivedPaths(), [])
        TestHelper.stopStore()
        compare(TestHelper.storeFilesUrl(), "")
    }
}
