import QtQuick 2.15
import QtQuick.Dialogs 1.3

// The platform's file dialog for "Export notes…" (Markdown or JSON, by the filter chosen) and
// for importing a JSON export. Loaded on demand, as the book dialog.
FileDialog {
    // true: export; false: import.
    property bool saving: true

    // The file, and "markdown" or "json".
    signal chosen(url url, string format)

    title: saving ? qsTr("Export notes") : qsTr("Import notes")
    folder: shortcuts.documents
    selectExisting: !saving
    selectMultiple: false
    nameFilters: saving ? [qsTr("Markdown (*.md)"), qsTr("JSON, to import later (*.json)")]
                        : [qsTr("Notes exported as JSON (*.json)"), qsTr("All files (*)")]
    onAccepted: {
        const path = fileUrl.toString()
        const json = !saving || /\.json$/i.test(path) || selectedNameFilter.indexOf("json") >= 0
        chosen(fileUrl, json ? "json" : "markdown")
    }
}
