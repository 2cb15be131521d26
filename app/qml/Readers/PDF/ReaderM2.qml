import QtQuick 2.15
import QtQuick.Controls 2.15
import QmlComponents 1.0
import QmlComponents.Composed 1.0 as Composed
import Readers 1.0
import Styles 1.0
import UiEffects 1.16
import orvane.folion.qmlcomponents 1.0

// The PDF reader: thumbnails beside a zoomable list of pages, a floating tool bar, a page
// counter and the table of contents. Read only: no selection, no search.
ReaderBase {
    id: reader

    property int navigationAcceleration: 600
    property int lastNavigatedKey: -1
    property alias zoom: mainList.zoom
    readonly property int pageCount: doc.pages.length

    function zoomIn() {
        if (mainList.zoom < 3.0)
            mainList.zoom *= 1.15
    }

    function zoomOut() {
        if (mainList.zoom > 0.5)
            mainList.zoom *= 0.85
    }

    // Holding a key makes the page list run faster and faster, until the key is let go.
    function navigate(key) {
        if (key === lastNavigatedKey && navigationAcceleration < 100000000)
            navigationAcceleration *= 1.07
        lastNavigatedKey = key
        const v = navigationAcceleration
        switch (key) {
        case Qt.Key_Down: mainList.flick(0, -v); break
        case Qt.Key_Up: mainList.flick(0, v); break
        // Left shows what lies to the left, as Up shows what lies above.
        case Qt.Key_Left: mainList.flick(v, 0); break
        case Qt.Key_Right: mainList.flick(-v, 0); break
        }
    }

    focus: true
    onDocComponentIsCompleted: {
        // Setting the source turned the document to its page 1; the cover comes first.
        doc.currentPageNo = 0
        docLoadingOperation.operation = function () {
            docLoadingOperation.operationState = Composed.OperationViewer.Processing
            doc.load()
        }
        docLoadingOperation.run()
    }
    onPageChange: {
        if (from !== to)
            doc.currentPageNo = to
    }
    Keys.onPressed: {
        switch (event.key) {
        case Qt.Key_Down:
        case Qt.Key_Up:
        case Qt.Key_Left:
        case Qt.Key_Right:
            navigate(event.key)
            event.accepted = true
            break
        case Qt.Key_Plus:
            zoomIn()
            event.accepted = true
            break
        case Qt.Key_Minus:
        case Qt.Key_Underscore:
            zoomOut()
            event.accepted = true
            break
        }
    }
    // A held key repeats as release and press pairs: only a real release ends the run.
    Keys.onReleased: {
        if (event.isAutoRepeat)
            return
        lastNavigatedKey = -1
        navigationAcceleration = 600
    }

    onUiRtlChanged: split.placeThumbnails()

    Connections {
        target: reader.doc
        function onSourceChanged() { reader.doc.currentPageNo = 0 }
        function onCurrentPageNoChanged() { mainList.showCurrentPage() }
    }

    LayoutMirroring.enabled: reader.uiRtl
    LayoutMirroring.childrenInherit: true

    SplitView {
        id: split

        // The thumbnails lie on the side where lines begin.
        function placeThumbnails() {
            if ((itemAt(0) === thumbnailColumn) === reader.uiRtl)
                moveItem(0, 1)
        }

        objectName: "pdfSplit"
        anchors.fill: parent
        orientation: Qt.Horizontal
        Component.onCompleted: placeThumbnails()
        handle: Rectangle {
            implicitWidth: 3
            color: Style.activePalette.black
            opacity: SplitHandle.pressed ? 0.5 : SplitHandle.hovered ? 0.3 : 0.13

            Behavior on opacity { NumberAnimation { duration: 250 } }
        }

        Rectangle {
            id: thumbnailColumn

            SplitView.preferredWidth: 200
            SplitView.minimumWidth: 120
            color: Qt.darker(Style.activePalette.patternOnBack, 1.07)

            ThumnailView {
                id: thumbnails

                objectName: "thumbnailList"
                anchors.fill: parent
                model: reader.doc.pages
                currentIndex: reader.doc.currentPageNo
                onItemSelected: reader.doc.currentPageNo = index
            }
        }

        Rectangle {
            SplitView.preferredWidth: 100
            SplitView.fillWidth: true
            color: Style.activePalette.patternOnBack

            ListView {
                id: mainList

                property real zoom: 2.0
                // Set while the list moves to a chosen page, so the move does not choose another.
                property bool positioning: false
                // The page chosen last (thumbnail, contents); it stays in view while the pages
                // before it load and take their real size, until the user moves the list.
                property int pinnedIndex: -1

                function showCurrentPage() {
                    if (dragging || flicking || reader.doc.currentPageNo < 0 || reader.doc.currentPageNo >= count)
                        return
                    pinnedIndex = reader.doc.currentPageNo
                    keepPinnedInView()
                }

                function keepPinnedInView() {
                    if (pinnedIndex < 0 || pinnedIndex >= count || dragging || flicking)
                        return
                    positioning = true
                    positionViewAtIndex(pinnedIndex, ListView.Visible)
                    positioning = false
                }

                objectName: "pageList"
                anchors.fill: parent
                topMargin: 40
                bottomMargin: 40
                leftMargin: 40
                rightMargin: 40
                spacing: 40
                clip: true
                model: reader.doc.pages
                flickableDirection: Flickable.HorizontalAndVerticalFlick
                contentWidth: currentItem ? currentItem.width : width
                highlightFollowsCurrentItem: false
                cacheBuffer: 400
                // The list is LTR whatever the interface: pages are centred anyway.
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                onMovementStarted: pinnedIndex = -1
                onContentYChanged: {
                    if (positioning)
                        return
                    const index = indexAt(contentX + width / 2, contentY + height / 2)
                    if (index >= 0 && index !== reader.doc.currentPageNo)
                        reader.doc.currentPageNo = index
                }

                delegate: Item {
                    id: wrapper

                    objectName: "page" + index
                    width: Math.max(view.width, mainList.width - 80)
                    height: view.height
                    state: "loading"
                    onHeightChanged: {
                        if (mainList.pinnedIndex >= 0)
                            Qt.callLater(mainList.keepPinnedInView)
                    }

                    Rectangle {
                        anchors.fill: view
                        z: -1
                        color: "white"
                    }
                    PageView {
                        id: view

                        objectName: "pageView"
                        anchors.centerIn: parent
                        interactive: false
                        page: modelData
                        renderScale: mainList.zoom
                        width: implicitWidth
                        height: implicitHeight
                        onPageChanged: wrapper.state = "loading"
                        onPageLoadingFailed: wrapper.state = "failed"
                        onPageLoaded: wrapper.state = "done"
                    }
                    WaitingIndicator {
                        id: waiting

                        objectName: "pageWaiting"
                        anchors.centerIn: view
                    }
                    PrimaryButton {
                        id: retry

                        objectName: "pageRetryButton"
                        anchors.centerIn: view
                        text: qsTr("Retry")
                        onLazyClicked: {
                            wrapper.state = "loading"
                            if (view.page)
                                view.page.loadContent()
                        }
                    }

                    states: [
                        State {
                            name: "loading"
                            PropertyChanges { target: waiting; visible: true }
                            PropertyChanges { target: retry; visible: false }
                        },
                        State {
                            name: "failed"
                            PropertyChanges { target: waiting; visible: false }
                            PropertyChanges { target: retry; visible: true }
                        },
                        State {
                            name: "done"
                            PropertyChanges { target: waiting; visible: false }
                            PropertyChanges { target: retry; visible: false }
                        }
                    ]
                }

                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }
            }

            Rectangle {
                id: counter

                objectName: "pageCounter"
                anchors {
                    top: parent.top
                    left: parent.left
                    margins: 16
                }
                z: 10
                width: counterRow.width + 32
                height: counterRow.height + 8
                radius: 20
                color: "white"
                opacity: 0.7
                visible: reader.pageCount > 0

                Row {
                    id: counterRow

                    anchors.centerIn: parent
                    opacity: 0.7
                    // Numbers read left to right in both languages.
                    LayoutMirroring.enabled: false

                    Text {
                        id: currentNumber

                        objectName: "currentPageNumber"
                        text: reader.doc.currentPageNo + 1
                        color: Style.activePalette.black
                        font {
                            family: Style.appFont
                            pixelSize: 60
                            weight: Font.Light
                        }
                    }
                    Text {
                        objectName: "pageCountText"
                        anchors.baseline: currentNumber.baseline
                        text: "/%1".arg(reader.pageCount)
                        color: Style.activePalette.black
                        font {
                            family: Style.appFont
                            pixelSize: 20
                            weight: Font.Light
                        }
                    }
                }
            }
        }
    }

    RectangularGlow {
        anchors.fill: toolBar
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        z: 9
        glowRadius: 8
        spread: 0.13
        cornerRadius: toolBar.radius + glowRadius
        color: Style.activePalette.pdfReader.barShadow
    }

    Rectangle {
        id: toolBar

        readonly property PDFReaderPalette barPalette: Style.activePalette.pdfReader

        objectName: "pdfToolBar"
        height: barRow.implicitHeight
        radius: height / 2
        anchors {
            left: parent.left
            right: parent.right
            bottom: parent.bottom
            leftMargin: 50
            rightMargin: 50
            bottomMargin: 10
        }
        z: 9
        color: barPalette.barBg

        Row {
            id: barRow

            anchors.fill: parent
            leftPadding: height / 2
            rightPadding: height / 2

            ToolBarButton {
                objectName: "zoomOutButton"
                icon: "\uf010"
                onLazyClicked: reader.zoomOut()
            }
            ToolBarButton {
                objectName: "zoomInButton"
                icon: "\uf00e"
                onLazyClicked: reader.zoomIn()
            }
            Rectangle {
                width: 1
                height: parent.height * 0.6
                anchors.verticalCenter: parent.verticalCenter
                color: toolBar.barPalette.barSeparator
            }
            ToolBarButton {
                objectName: "tocButton"
                icon: "\uf03a"
                onLazyClicked: reader.showToC()
            }
            BodyText {
                id: titleText

                objectName: "bookTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, barRow.width - barRow.leftPadding - barRow.rightPadding - 4 * exitButton.width - 1)
                leftPadding: 10
                rightPadding: 10
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                text: reader.title.length > 0 ? reader.title : reader.doc.title
                color: Style.activePalette.gray1
            }
            ToolBarButton {
                id: exitButton

                objectName: "readerExitButton"
                icon: "\ue023"
                onLazyClicked: reader.exit()
            }
        }
    }

    component ToolBarButton: IconButton {
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        iconSize: 20
        horizontalPadding: 15
        verticalPadding: 10
        radius: height / 2
        normalColor: Style.activePalette.pdfReader.barBtnNormal
        hoverColor: Style.activePalette.pdfReader.barBtnHover
        pressColor: Style.activePalette.pdfReader.barBtnPress
        flashColor: Style.activePalette.pdfReader.barBtnFlash
        textColor: Style.activePalette.pdfReader.barBtnText
    }
}
