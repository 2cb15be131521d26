import QtQuick 2.15

// The readers' colours: the button roles are those of their icon buttons.
ButtonPalette {
    property color paperBg
    property color sideText
    property color bodyText
}
