import QtQuick 2.15
import Styles 1.0

Text {
    color: Style.activePalette.labelText
    lineHeight: 1.2
    font {
        family: Style.appFont
        pixelSize: Style.bodyTextSize
        weight: Font.Normal
    }
}
