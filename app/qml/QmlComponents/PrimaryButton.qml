import QtQuick 2.15
import Styles 1.0

ButtonBase {
    id: button

    enum SizeType { Large, Small }

    property int sizeType: PrimaryButton.Large
    readonly property int textSize: sizeType === PrimaryButton.Small ? Style.smallBtnTextSize : Style.largeBtnTextSize

    icon: ""
    pixelSize: textSize
    horizontalPadding: 2 * textSize
    verticalPadding: 0.425 * textSize
    buttonPalette: Style.activePalette.primaryBtn
}
