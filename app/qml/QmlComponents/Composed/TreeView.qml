import QtQuick 2.15
import QtQml.Models 2.15
import Styles 1.0

// A flickable tree of a tree item model. Each node's delegate sees model, index and
// expanded, and can call expand() and collapse(); its children are indented below it.
Flickable {
    id: tree

    property var model
    property Component delegate
    property bool rtl: false
    property int indent: 30

    contentWidth: width
    contentHeight: rootColumn.height
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Rectangle {
        parent: tree
        anchors.fill: parent
        z: -1
        color: Style.activePalette.tocPalette.normalBg
    }

    Column {
        id: rootColumn
        width: tree.width
        Repeater {
            model: DelegateModel {
                model: tree.model
                delegate: node
            }
        }
    }

    Component {
        id: node

        Column {
            id: nodeItem

            property var nodeModel: model
            property int nodeIndex: index
            property bool expanded: false
            // Children stay loaded once shown, so that collapsing can animate them away.
            property bool childrenLoaded: false
            property real appear: 0
            readonly property var delegateModel: DelegateModel.model

            width: parent ? parent.width : 0
            opacity: appear
            onExpandedChanged: if (expanded) childrenLoaded = true
            transform: Translate { x: (1 - nodeItem.appear) * (tree.rtl ? -10 : 10) }
            Component.onCompleted: appearing.start()

            // Children come in one after the other.
            SequentialAnimation {
                id: appearing
                PauseAnimation { duration: Math.max(0, nodeItem.nodeIndex) * Style.motion.treeStagger }
                NumberAnimation { target: nodeItem; property: "appear"; to: 1; duration: Style.motion.shortDuration }
            }

            // The delegate finds these through the loader, its context object. The loader
            // takes the delegate's height and hands it the row's width.
            Loader {
                property var model: nodeItem.nodeModel
                property int index: nodeItem.nodeIndex
                property bool expanded: nodeItem.expanded
                function expand() { nodeItem.expanded = true }
                function collapse() { nodeItem.expanded = false }

                sourceComponent: tree.delegate
                onLoaded: item.width = Qt.binding(function () { return nodeItem.width })
            }
            Item {
                id: childArea
                width: parent.width
                height: nodeItem.expanded ? childColumn.height : 0
                clip: true
                visible: height > 0

                Behavior on height { NumberAnimation { duration: Style.motion.shortDuration } }

                Column {
                    id: childColumn
                    x: tree.rtl ? 0 : tree.indent
                    width: parent.width - tree.indent
                    Repeater {
                        model: nodeItem.childrenLoaded ? childModel : null
                    }
                }
                DelegateModel {
                    id: childModel
                    model: tree.model
                    rootIndex: nodeItem.delegateModel ? nodeItem.delegateModel.modelIndex(nodeItem.nodeIndex) : undefined
                    delegate: node
                }
            }
        }
    }
}
