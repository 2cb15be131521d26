import QtQuick 2.15

// The three papers side by side, the one in use checked.
ChoiceRow {
    id: chooser

    // The reader whose preferences it sets.
    property Item reader

    objectNames: ["paperNormal", "paperSepia", "paperNight"]
    icons: ["\uf15b", "\uf02d", "\uf186"]
    names: reader ? reader.paperNames : []
    current: reader ? reader.paper : -1
    buttonPalette: reader ? reader.chrome : undefined
    onChosen: if (reader) reader.preferences.paper = index
}
