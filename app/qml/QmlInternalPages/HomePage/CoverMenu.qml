import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls
import Styles 1.0
import QmlComponents 1.0

// A cover's menu (right click, or the menu key on the current cover): download the book for
// later, cancel that download, or remove the copy kept on this computer.
Controls.Menu {
    id: menu

    property real bookId: 0
    property bool kept: false
    property bool downloading: false
    property bool rtl: false

    signal downloadClicked()
    signal cancelClicked()
    signal removeClicked()

    // Escape reaches a popup only while it holds the focus.
    focus: true

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 40
        color: Style.activePalette.white
        border {
            width: Style.popupBorderWidth
            color: Style.activePalette.popupBorder
        }
    }

    Repeater {
        // Only what applies to the book now.
        model: [
            { name: "downloadMenuItem", text: qsTranslate("HomePage", "Download"), shown: !menu.kept && !menu.downloading, act: "downloadClicked" },
            { name: "cancelDownloadMenuItem", text: qsTranslate("HomePage", "Cancel download"), shown: menu.downloading, act: "cancelClicked" },
            { name: "removeKeptMenuItem", text: qsTranslate("HomePage", "Remove from this computer"), shown: menu.kept, act: "removeClicked" }
        ].filter(function (entry) { return entry.shown })

        Controls.MenuItem {
            objectName: modelData.name
            text: modelData.text
            font.family: Style.appFont
            LayoutMirroring.enabled: menu.rtl
            Accessible.name: modelData.text
            onTriggered: menu[modelData.act]()
        }
    }
}
