import QtQuick 2.15
import Styles 1.0

// A text box that searches by itself a moment after the typing stops, at once on Enter,
// and cancels on Escape.
TextBox {
    id: box

    property int autoSearchInterval: Style.motion.searchPause
    // An automatic search is on its way.
    readonly property bool searchPending: autoSearch.running

    signal doSearch()
    signal cancel()

    function searchNow() {
        autoSearch.stop()
        doSearch()
    }

    endSpace: searchButton.width
    onTextChanged: autoSearch.restart()
    Keys.onReturnPressed: searchNow()
    Keys.onEnterPressed: searchNow()
    Keys.onEscapePressed: {
        autoSearch.stop()
        cancel()
    }

    Timer {
        id: autoSearch
        interval: box.autoSearchInterval
        onTriggered: box.doSearch()
    }

    IconButton {
        id: searchButton
        objectName: "searchButton"
        // Placed by x, not by swapping a left and a right anchor: a live switch of direction
        // would set both for a moment, and the button would keep the stretched width.
        x: box.rtl ? 4 : parent.width - width - 4
        anchors.verticalCenter: parent.verticalCenter
        icon: "\uf002"
        radius: height / 2
        normalColor: "transparent"
        hoverColor: Qt.darker(Style.activePalette.textBox.bg, 1.05)
        // Return in the box does the same; one Tab stop for the whole search.
        activeFocusOnTab: false
        Accessible.name: qsTr("Search")
        onClicked: box.searchNow()
    }
}
