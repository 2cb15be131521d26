pragma Singleton
import QtQuick 2.15

// The bright palette with a darker page background; not in use yet.
ColorPalette {
    mainBg: "#777777"
    secondaryBtn.hoverBg: secondary
}
