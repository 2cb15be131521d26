import QtQuick 2.15
import QmlComponents 1.0
import Styles 1.0

// Icon glyphs drifting along an arc at the foot of the intro page. The arc is a part of an
// ellipse whose chord is the item's bottom edge and whose ends rise at 60 degrees.
Item {
    id: stream

    property color color: Style.activePalette.contentOnBg
    property int glyphSize: 26
    property int duration: Style.motion.iconStreamCycle
    // Glyphs of the free regular icon face: reading, writing and the things around them.
    readonly property var glyphs: ["\uf02e", "\uf15c", "\uf0eb", "\uf005", "\uf004", "\uf0f3", "\uf017",
        "\uf075", "\uf086", "\uf14e", "\uf0c5", "\uf0e0", "\uf06e", "\uf15b", "\uf1c1", "\uf07b",
        "\uf07c", "\uf3a5", "\uf254", "\uf03e", "\uf11c", "\uf279", "\uf186", "\uf1ea", "\uf1d8",
        "\uf118", "\uf185", "\uf007", "\uf133", "\uf080", "\uf328", "\uf2b9", "\uf1ad"]
    readonly property int glyphCount: Math.min(glyphs.length,
                                              Math.floor(0.64 * width / Math.max(1, metrics.width)))

    // The ellipse through both bottom corners with a 60 degree slope there, its highest point
    // half a glyph below the top so the glyphs there stay whole: c is the cosine of the
    // corners' angle from the top.
    readonly property real tanEnd: Math.sqrt(3)
    readonly property real arcHeight: Math.max(1, height - metrics.height / 2)
    readonly property real cosCorner: {
        const c = 2 * arcHeight / (tanEnd * width - 2 * arcHeight)
        return c > 0 && c < 1 ? c : 0.5
    }
    readonly property real radiusX: width / (2 * Math.sqrt(1 - cosCorner * cosCorner))
    readonly property real radiusY: arcHeight / (1 - cosCorner)

    // Both ends of the stream fade into the page: a glyph is clear up to 15 % and from 85 % of
    // the width, whole in the middle. Each glyph's own opacity, not a mask over the stream, so
    // the page's colour is never blended with itself and the page's first frame needs no
    // layer, mask texture or shader program of its own.
    function fadeAt(x) {
        const t = width > 0 ? x / width : 0.5
        if (t <= 0.15 || t >= 0.85)
            return 0
        return t < 0.5 ? (t - 0.15) / 0.35 : (0.85 - t) / 0.35
    }

    TextMetrics {
        id: metrics

        font {
            family: Style.iconFont
            styleName: "Regular"
            pixelSize: stream.glyphSize
        }
        text: "\uf02e"
    }

    PathView {
        id: view

        anchors.fill: parent
        interactive: false
        model: stream.glyphCount
        pathItemCount: stream.glyphCount

        path: Path {
            startX: 0
            startY: stream.height
            PathArc {
                x: stream.width
                y: stream.height
                radiusX: stream.radiusX
                radiusY: stream.radiusY
                useLargeArc: false
            }
        }

        // Drawn as the page's other texts are: natively drawn glyphs would need a glyph
        // texture of their own, grown one glyph at a time in the page's first frame.
        delegate: PlainTextItem {
            opacity: stream.fadeAt(x + width / 2)
            text: stream.glyphs[index % stream.glyphs.length]
            color: stream.color
            font: metrics.font
        }

        NumberAnimation on offset {
            id: drift

            from: 0
            to: stream.glyphCount
            duration: stream.duration
            loops: Animation.Infinite
            running: stream.visible && stream.glyphCount > 0 && Style.motion.animated
        }
    }

    // Keeps the pace when the count changes with the width.
    onGlyphCountChanged: {
        if (drift.running)
            drift.restart()
    }
}
