import QtQuick 2.15
import QmlComponents 1.0
import Styles 1.0

// One entry of the table of contents: a caret that folds its children, and its title.
ClickableRectangle {
    id: item

    property string text
    property bool isLeaf: true
    property bool isActiveSelected: false
    property bool isExpanded: false
    property bool rtl: false
    readonly property ToCPalette tocPalette: Style.activePalette.tocPalette

    height: 38
    buttonPalette: tocPalette
    checkedNormalColor: isActiveSelected ? tocPalette.activeSelectedBg : tocPalette.checkedNormalBg

    Row {
        anchors.fill: parent
        layoutDirection: item.rtl ? Qt.RightToLeft : Qt.LeftToRight

        Item {
            id: caret

            width: item.height
            height: item.height

            Icon {
                objectName: "caret"
                anchors.centerIn: parent
                visible: !item.isLeaf
                icon: item.isExpanded ? "\uf0d7" : item.rtl ? "\uf0d9" : "\uf0da"
                color: item.tocPalette.actionButton
            }
            MouseArea {
                anchors.fill: parent
                enabled: !item.isLeaf
                cursorShape: Qt.PointingHandCursor
                onClicked: item.isExpanded = !item.isExpanded
            }
        }
        BodyText {
            width: item.width - caret.width - 8
            height: item.height
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: item.rtl ? Text.AlignRight : Text.AlignLeft
            elide: Text.ElideRight
            text: item.text
            color: item.checked ? item.tocPalette.checkedText : item.tocPalette.text
        }
    }
}
