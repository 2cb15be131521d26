import QtQuick 2.15
import Styles 1.0

// The base of every page: a focus scope on the page background.
FocusScope {
    id: page

    property alias color: background.color

    // The page's opening animation has ended.
    signal introDone()

    Rectangle {
        id: background
        anchors.fill: parent
        color: Style.activePalette.mainBg
    }
}
