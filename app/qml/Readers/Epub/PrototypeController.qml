pragma Singleton
import QtQuick 2.15

// The EPUB reader's settings, one set per run of the program (not kept).
QtObject {
    property int bodyTextSize: 14
    // Ctrl+0 comes back to it.
    readonly property int defaultBodyTextSize: 14
    // The screen uses its own constant for its side texts.
    property int sideTextSize: 14
    property string fontFamily: "sans-serif"
    property string cssSource: "qrc:/Readers/Epub/style2-template.css"

    // Not used by the reader's logic.
    property url source
    property var readPoint
    property var tocModel
    property string bookTitle
    property string sectionTitle
}
