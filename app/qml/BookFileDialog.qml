import QtQuick 2.15
import QtQuick.Dialogs 1.3

// The platform's file dialog for a book on this computer (Qt's own where the platform has
// none). Kept in a file of its own: the window loads it on demand and still starts without it.
FileDialog {
    signal chosen(url url)

    title: qsTr("Open a book")
    folder: shortcuts.documents
    selectExisting: true
    selectMultiple: false
    nameFilters: [qsTr("Books (*.pdf *.epub *.zel)"), qsTr("All files (*)")]
    onAccepted: chosen(fileUrl)
}
