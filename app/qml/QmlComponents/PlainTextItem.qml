import QtQuick 2.15

// A text item without the kit's look, for texts that set their own font and colour. It shows
// its text as it stands, never as markup, as every text of the kit does.
Text {
    textFormat: Text.PlainText
}
