import QtQuick 2.15
import lumelo.ui 1.0

// The shelves of covers, scrolled horizontally. Shelves read left to right in every language.
Flickable {
    id: bookList

    property alias item: list
    property alias model: list.model
    // Books are asked for a page at a time; the fade-in is staggered within a page.
    property int pageSize: 10

    signal bookClicked(int bookId)

    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    contentWidth: Math.max(width, list.x + list.implicitWidth)
    contentHeight: Math.max(height, list.y + list.implicitHeight)
    onContentWidthChanged: returnToBounds()
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    HorizontalShelfList {
        id: list

        objectName: "shelfList"
        width: implicitWidth
        height: implicitHeight
        x: implicitWidth < minWidth ? (minWidth - implicitWidth) / 2 : 0
        y: Math.max(0, (bookList.height - implicitHeight) / 2)
        availableHeight: bookList.height
        minWidth: bookList.width
        shelfHeight: 100
        horizontalSpacing: 1
        verticalSpacing: 1
        direction: Qt.LeftToRight
        visibleAreaEndX: bookList.contentX + bookList.width
        delegate: BookDelegate {
            objectName: "book_" + model.bookId
            height: list.shelfHeight
            source: model.coverLink
            name: model.name
            pageIndex: index % bookList.pageSize
            onClicked: bookList.bookClicked(model.bookId)
        }
    }
}
