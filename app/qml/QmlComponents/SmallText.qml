import QtQuick 2.15
import Styles 1.0

Text {
    color: Style.activePalette.labelText
    font {
        family: Style.appFont
        pixelSize: Style.smallTextSize
    }
}
