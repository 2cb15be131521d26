import QtQuick 2.15
import Styles 1.0

PrimaryButton {
    buttonPalette: Style.activePalette.secondaryBtn
}
