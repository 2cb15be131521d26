import QtQuick 2.15
import Styles 1.0

// Body text. Like every text of the kit it shows its text as it stands, never as markup:
// names, titles and messages come from the store and from book files. StyledBodyText is the
// one way to opt in, for the program's own texts.
Text {
    textFormat: Text.PlainText
    color: Style.activePalette.labelText
    lineHeight: 1.2
    font {
        family: Style.appFont
        pixelSize: Style.bodyTextSize
        weight: Font.Normal
    }
}
