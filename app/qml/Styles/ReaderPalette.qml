import QtQuick 2.15

// The readers' colours: the button roles are those of their icon buttons.
ButtonPalette {
    property color paperBg
    property color sideText
    property color bodyText
    // The settings bars, and the fields and pickers on them.
    property color barBg
    property color fieldBg
    property color fieldText
    // A toned paper's chrome (sepia, night): the readers' fields and panels take its colours
    // instead of the program's.
    property bool toned: false
}
