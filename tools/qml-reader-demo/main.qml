import QtQuick 2.15
import QtQuick.Window 2.15
import orvane.folion.qmlcomponents 1.0

Window {
    id: window
    width: 900
    height: 1000
    visible: true
    color: "#d8d8d8"
    title: doc.title.length > 0 ? doc.title : "qml-reader-demo"

    // Emitted once the first visible page shows its image (the screenshot waits for it).
    signal firstPageShown()

    Document {
        id: doc
        session: bookSession
        // Reflowable books are laid out for this page size and font size.
        width: 560
        height: 760
        fontSize: 14
        autoLoad: true
        onLoadingFailed: console.error("can not open the book:", err.message)
    }

    ListView {
        id: list
        anchors.fill: parent
        anchors.margins: 20
        spacing: 20
        clip: true
        cacheBuffer: 1000
        model: doc.pages
        delegate: Item {
            width: list.width
            height: view.height
            Rectangle {
                anchors.fill: view
                color: "white"
                z: -1
            }
            PageView {
                id: view
                anchors.horizontalCenter: parent.horizontalCenter
                page: modelData
                renderScale: Math.max(0.1, (list.width - 40) / Math.max(1, page ? page.defaultSize.width : 400))
                width: implicitWidth
                height: implicitHeight
                onLoadStateChanged: if (index === 0 && loadState === PageView.Loaded) window.firstPageShown()
            }
            Text {
                anchors.top: view.bottom
                anchors.right: view.right
                text: (index + 1) + " / " + doc.pages.length
                color: "#555"
            }
        }
    }
}
