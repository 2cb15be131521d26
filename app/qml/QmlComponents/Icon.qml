import QtQuick 2.15
import Styles 1.0

// An icon glyph, given by its code point; Style's glyph table picks the free glyph and style.
Text {
    property string icon

    text: Style.glyph(icon)
    textFormat: Text.PlainText
    color: Style.activePalette.actionIcon
    font {
        family: Style.glyphFamily(icon)
        styleName: Style.glyphStyle(icon)
        pixelSize: 16
    }
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
