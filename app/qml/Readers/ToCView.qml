import QtQuick 2.15
import QmlComponents 1.0
import QmlComponents.Composed 1.0 as Composed
import Styles 1.0

// The table of contents of a book: a heading, a back button and the tree of entries.
Rectangle {
    id: view

    property var model
    property bool rtl: false
    // Room at the top for the window's own buttons.
    property int topInset: 0

    signal back()
    signal itemSelected(int globalPage)

    // Its rows are made when it is first shown: a long book's contents would cost its
    // reader's first spread a frame or two.
    property bool wanted: false

    onVisibleChanged: {
        if (visible)
            wanted = true
    }

    width: 600
    height: parent ? parent.height : 0
    // The panel follows the book's direction (rtl), not the interface's.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    color: Style.activePalette.tocPalette.normalBg

    PlainTextItem {
        id: heading

        objectName: "tocHeading"
        height: 48
        anchors {
            top: parent.top
            left: parent.left
            right: parent.right
            margins: 48
            topMargin: 48 + view.topInset
        }
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: qsTr("Table of Content")
        color: Style.activePalette.tocPalette.title
        font {
            family: Style.appFont
            pixelSize: Style.xLargeTextSize
            weight: Font.Light
        }
    }

    IconButton {
        objectName: "tocBackButton"
        width: 48
        height: 48
        Accessible.name: qsTr("Close the contents")
        anchors {
            top: parent.top
            topMargin: view.topInset
            right: view.rtl ? undefined : parent.right
            left: view.rtl ? parent.left : undefined
        }
        // Points the way the panel leaves.
        icon: view.rtl ? "\uf053" : "\uf054"
        normalColor: "transparent"
        hoverColor: Style.activePalette.tocPalette.hoverBg
        pressColor: Style.activePalette.tocPalette.pressBg
        flashColor: Style.activePalette.tocPalette.flashBg
        textColor: Style.activePalette.tocPalette.actionButton
        onClicked: view.back()
    }

    Composed.TreeView {
        objectName: "tocTree"
        anchors {
            top: heading.bottom
            topMargin: 48
            left: parent.left
            right: parent.right
            bottom: parent.bottom
        }
        model: view.wanted ? view.model : null
        rtl: view.rtl
        delegate: ToCItem {
            // A row being removed still evaluates its bindings once without its model.
            objectName: "tocEntry:" + (model ? model.title : "")
            text: model ? model.title : ""
            isLeaf: model ? model.isLeaf : true
            checked: model ? model.isSelected : false
            isActiveSelected: model ? model.isActiveSelected : false
            isExpanded: expanded
            rtl: view.rtl
            onIsExpandedChanged: isExpanded ? expand() : collapse()
            onClicked: {
                model.isActiveSelected = true
                view.itemSelected(model.globalPage)
            }
        }
    }
}
