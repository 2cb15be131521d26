import QtQuick 2.15
import QmlComponents 1.0
import QmlComponents.Composed 1.0 as Composed
import Styles 1.0
import JsUtilities 1.0

// The contents panel of a book: a back button and two tabs, which are its heading, the tree
// of entries and the list of the book's highlights, notes and bookmarks in book order.
Rectangle {
    id: view

    property var model
    // An Annotations model; null: the second tab lists nothing.
    property var annotations: null
    property bool rtl: false
    // Numbers of the notes list in the interface's digits.
    property bool uiRtl: false
    // Room at the top for the window's own buttons.
    property int topInset: 0
    // 0 contents, 1 notes and bookmarks.
    property alias currentTab: tabs.currentIndex
    // The four colours of highlights (the reader's).
    property var colors: []
    // The notes dialog exports (true) or imports.
    property bool notesSaving: true

    signal back()
    signal itemSelected(int globalPage)
    // A map as Annotations.get gives it.
    signal annotationSelected(var annotation)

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

    TabBar {
        id: tabs

        objectName: "tocTabs"
        anchors {
            top: parent.top
            topMargin: 48 + view.topInset
            left: parent.left
            right: parent.right
            leftMargin: 16
            rightMargin: 16
        }
        LayoutMirroring.enabled: view.rtl
        LayoutMirroring.childrenInherit: true

        Tab {
            objectName: "tocContentsTab"
            text: qsTr("Contents")
            Accessible.name: text
        }
        Tab {
            objectName: "tocNotesTab"
            text: qsTr("Notes and bookmarks")
            Accessible.name: text
        }
    }

    // Export and import of the notes, and what went wrong with them.
    Column {
        id: notesTools

        objectName: "notesTools"
        anchors {
            left: parent.left
            right: parent.right
            bottom: parent.bottom
            margins: 16
        }
        visible: tabs.currentIndex === 1 && view.annotations !== null
        spacing: 8

        PlainTextItem {
            objectName: "notesProblem"
            width: parent.width
            visible: text !== ""
            text: view.annotations ? view.annotations.problem : ""
            color: "#b3261e"
            wrapMode: Text.Wrap
            horizontalAlignment: view.rtl ? Text.AlignRight : Text.AlignLeft
        }
        // The buttons wrap when the panel is narrow.
        Flow {
            width: parent.width
            spacing: 8
            layoutDirection: view.rtl ? Qt.RightToLeft : Qt.LeftToRight

            SecondaryButton {
                objectName: "exportNotesButton"
                text: qsTr("Export notes…")
                Accessible.name: text
                enabled: view.annotations !== null && view.annotations.count > 0
                onClicked: view.openNotesDialog(true)
            }
            SecondaryButton {
                objectName: "importNotesButton"
                text: qsTr("Import…")
                Accessible.name: qsTr("Import notes")
                onClicked: view.openNotesDialog(false)
            }
        }
    }

    Loader {
        id: notesDialog

        active: false
        source: "NotesFileDialog.qml"
        onLoaded: {
            item.saving = view.notesSaving
            item.open()
        }

        Connections {
            target: notesDialog.item
            function onChosen(url, format) {
                let path = url.toString()
                if (notesDialog.item.saving) {
                    if (!/\.[A-Za-z]+$/.test(path))
                        path += format === "json" ? ".json" : ".md"
                    view.annotations.exportTo(path, format)
                } else {
                    view.annotations.importFrom(path)
                }
                notesDialog.active = false
            }
            function onRejected() {
                notesDialog.active = false
            }
        }
    }

    function openNotesDialog(saving) {
        if (!annotations)
            return
        notesSaving = saving
        notesDialog.active = false
        notesDialog.active = true
    }

    ListView {
        id: notesList

        objectName: "notesList"
        anchors {
            top: tabs.bottom
            topMargin: 16
            left: parent.left
            right: parent.right
            bottom: notesTools.top
            bottomMargin: 8
        }
        visible: tabs.currentIndex === 1
        clip: true
        model: view.wanted ? view.annotations : null
        keyNavigationEnabled: true
        activeFocusOnTab: true
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Notes and bookmarks")
        Keys.onReturnPressed: if (currentItem) currentItem.choose()
        Keys.onEnterPressed: if (currentItem) currentItem.choose()

        delegate: ClickableRectangle {
            id: entry

            readonly property string where: model.pageLabel > 0
                ? qsTr("Page %1").arg(JsUtils.localDigits(model.pageLabel, view.uiRtl))
                : model.chapterTitle !== "" ? model.chapterTitle
                : model.chapter >= 0 ? qsTr("Chapter %1").arg(JsUtils.localDigits(model.chapter + 1, view.uiRtl)) : ""

            function choose() {
                notesList.currentIndex = index
                view.annotationSelected(view.annotations.get(model.id))
            }

            objectName: "noteEntry:" + index
            width: notesList.width
            height: column.height + 16
            buttonPalette: Style.activePalette.tocPalette
            checked: ListView.isCurrentItem && notesList.activeFocus
            Accessible.role: Accessible.ListItem
            Accessible.name: (model.type === "bookmark" ? qsTr("Bookmark") : qsTr("Highlight")) + ", " + where
                             + (model.found ? "" : ", " + qsTr("not found in this edition"))
            onClicked: choose()

            Rectangle {
                objectName: "noteSwatch"
                anchors {
                    top: parent.top
                    topMargin: 10
                    left: view.rtl ? undefined : parent.left
                    right: view.rtl ? parent.right : undefined
                    leftMargin: 16
                    rightMargin: 16
                }
                width: 6
                height: column.height - 4
                radius: 3
                color: model.type === "bookmark" ? Style.activePalette.tocPalette.actionButton : view.colors[model.color]
            }

            Column {
                id: column

                anchors {
                    top: parent.top
                    topMargin: 8
                    left: parent.left
                    right: parent.right
                    leftMargin: 32
                    rightMargin: 32
                }
                spacing: 4

                SmallText {
                    width: parent.width
                    horizontalAlignment: view.rtl ? Text.AlignRight : Text.AlignLeft
                    text: (model.type === "bookmark" ? qsTr("Bookmark") : qsTr("Highlight"))
                          + (entry.where !== "" ? " · " + entry.where : "")
                    color: Style.activePalette.tocPalette.title
                }
                BodyText {
                    objectName: "noteExcerpt"
                    width: parent.width
                    visible: text !== ""
                    horizontalAlignment: view.rtl ? Text.AlignRight : Text.AlignLeft
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    text: model.excerpt
                    color: Style.activePalette.tocPalette.text
                }
                BodyText {
                    objectName: "noteText"
                    width: parent.width
                    visible: text !== ""
                    horizontalAlignment: view.rtl ? Text.AlignRight : Text.AlignLeft
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    font.italic: true
                    text: model.note
                    color: Style.activePalette.tocPalette.checkedText
                }
                SmallText {
                    objectName: "noteMissing"
                    width: parent.width
                    visible: !model.found
                    horizontalAlignment: view.rtl ? Text.AlignRight : Text.AlignLeft
                    text: qsTr("not found in this edition")
                    color: "#b3261e"
                }
            }
        }

        PlainTextItem {
            objectName: "notesEmpty"
            anchors.centerIn: parent
            width: parent.width - 64
            visible: notesList.count === 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("No highlights or bookmarks yet. Select text to highlight it; Ctrl+D bookmarks the page.")
            color: Style.activePalette.tocPalette.title
        }
    }

    Composed.TreeView {
        objectName: "tocTree"
        visible: tabs.currentIndex === 0
        anchors {
            top: tabs.bottom
            topMargin: 16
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
