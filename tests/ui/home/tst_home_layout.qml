import QtQuick 2.15
import QtTest 1.15

// The home page at the sizes people use, in both languages: no text runs into another.
HomeTestCase {
    id: testCase

    name: "HomeLayout"

    function init() {
        startSignedIn()
    }

    function cleanup() {
        closeApp()
        TestHelper.stopStore()
        TestHelper.clearSettings()
    }

    function test_sizes_data() {
        const rows = []
        const sizes = [[800, 600], [1000, 800], [1920, 1080]]
        for (let i = 0; i < sizes.length; ++i) {
            for (const lang of ["en", "fa"])
                rows.push({ tag: sizes[i][0] + "x" + sizes[i][1] + " " + lang, lang: lang, w: sizes[i][0], h: sizes[i][1] })
        }
        return rows
    }

    // The painted box of a text item, in the window.
    function textBox(item) {
        const width = Math.min(item.contentWidth, item.width > 0 ? item.width : item.contentWidth)
        const left = item.horizontalAlignment === Text.AlignRight ? item.width - width
                   : item.horizontalAlignment === Text.AlignHCenter ? (item.width - width) / 2 : 0
        const p = item.mapToItem(null, left, 0)
        return { x: p.x, y: p.y, w: width, h: Math.min(item.contentHeight, item.height), text: item.text }
    }

    // Line boxes may touch by their leading (the welcome's lines are set tight); glyphs may not.
    function overlap(a, b) {
        const w = Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x)
        const h = Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y)
        return w > 2 && h > 6
    }

    function texts(root, out) {
        const children = root.children || []
        for (let i = 0; i < children.length; ++i) {
            const c = children[i]
            if (typeof c.text === "string" && c.text !== "" && c.contentWidth !== undefined && settled(c)
                    && c.contentWidth > 0)
                out.push(c)
            // Covers lie on the shelves, in a list of their own.
            if (c.objectName !== "bookList")
                texts(c, out)
        }
        return out
    }

    function test_sizes(data) {
        openHome(data.lang)
        app.width = data.w
        app.height = data.h
        tryVerify(function () { return page().width === data.w && page().height === data.h }, patience)
        waitForShelves()
        tryVerify(function () { return settled(byName("fullName")) && settled(byName("welcomeText")) }, patience)
        const items = texts(app.contentItem, [])
        verify(items.length > 5)
        for (let i = 0; i < items.length; ++i) {
            for (let j = i + 1; j < items.length; ++j) {
                const a = textBox(items[i])
                const b = textBox(items[j])
                verify(!overlap(a, b), "\"" + a.text + "\" " + JSON.stringify(a) + " runs into \"" + b.text + "\" " + JSON.stringify(b))
            }
        }
        screenshot(data.w + "x" + data.h)
    }
}
