import QtQuick 2.15
import Styles 1.0

// Small text; plain text, as BodyText.
Text {
    textFormat: Text.PlainText
    color: Style.activePalette.labelText
    font {
        family: Style.appFont
        pixelSize: Style.smallTextSize
    }
}
