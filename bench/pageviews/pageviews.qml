import QtQuick 2.15
import QtQuick.Window 2.15
import bench 1.0

// One list, two kinds of delegates: plain rectangles of the same size (the reference) and
// page views over the document. `probe` records when delegates appear and show their image.
Window {
    id: window
    width: 1000
    height: 1000
    visible: true
    color: "#ddd"

    property bool pageViews: false
    property alias list: list
    property alias cacheBuffer: list.cacheBuffer

    ListView {
        id: list
        anchors.fill: parent
        spacing: 20
        cacheBuffer: 0
        interactive: false
        model: doc.pages
        delegate: window.pageViews ? viewDelegate : rectDelegate
    }

    Component {
        id: rectDelegate
        Rectangle {
            width: list.width
            height: modelData.defaultSize.height * probe.renderScale
            color: "white"
        }
    }

    Component {
        id: viewDelegate
        Item {
            width: list.width
            height: view.height
            PageView {
                id: view
                anchors.horizontalCenter: parent.horizontalCenter
                page: modelData
                renderScale: probe.renderScale
                objectName: "page" + index
                width: implicitWidth
                height: implicitHeight
                Component.onCompleted: probe.appeared(index)
                Component.onDestruction: probe.disappeared(index)
                onLoadStateChanged: if (loadState === PageView.Loaded) probe.rendered(index)
            }
        }
    }
}
