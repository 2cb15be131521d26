import QtQuick 2.15
import QtTest 1.15

// What every screen test asks of the items on screen, as a person sees them.
TestCase {
    // Visible to a person: shown, not transparent, all the way up to the window.
    function seen(item) {
        for (let it = item; it; it = it.parent) {
            if (!it.visible || it.opacity <= 0)
                return false
        }
        return item !== null && item !== undefined
    }

    // Shown in full: every item up to the window is opaque (animations have ended).
    function settled(item) {
        for (let it = item; it; it = it.parent) {
            if (!it.visible || it.opacity < 1)
                return false
        }
        return item !== null && item !== undefined
    }

    // The first item seen under root whose text is text (or contains it, with partial).
    function findText(root, text, partial) {
        if (!root)
            return null
        const children = root.children || []
        for (let i = 0; i < children.length; ++i) {
            const child = children[i]
            if (typeof child.text === "string" && (partial ? child.text.indexOf(text) >= 0 : child.text === text)
                    && seen(child))
                return child
            const found = findText(child, text, partial)
            if (found)
                return found
        }
        return null
    }
}
