pragma Singleton
import QtQuick 2.15

// The palette in use: the schema's base colours, with a plain white hover for secondary buttons.
ColorPalette {
    secondaryBtn.hoverBg: secondary
}
