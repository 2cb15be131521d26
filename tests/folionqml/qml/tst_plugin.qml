import QtQuick 2.15
import QtTest 1.15
import orvane.folion.qmlcomponents 1.0

Item {
    id: root
    width: 700
    height: 900

    Document { id: emptyDoc }
    ToCModel { id: model }
    HighlightViewer { id: highlight }
    ThumbnailView { id: thumbnail }

    Document {
        id: doc
        mime: "application/pdf"
        autoLoad: true
        source: latinFile
    }

    Document {
        id: outlineDoc
        mime: "application/pdf"
        autoLoad: true
        source: outlineFile
    }

    ListView {
        id: list
        anchors.fill: parent
        model: doc.pages
        delegate: PageView {
            page: modelData
            width: implicitWidth
            height: implicitHeight
            renderScale: 0.5
        }
    }

    TestCase {
        name: "Plugin"
        when: windowShown

        function test_defaults() {
            compare(emptyDoc.currentPageNo, 1)
            compare(emptyDoc.isLoaded, false)
            compare(emptyDoc.pages.length, 0)
            compare(emptyDoc.direction, Qt.LeftToRight)
            compare(emptyDoc.getPage(0), null)
            verify(emptyDoc.tocModel !== null)
            compare(highlight.horizontalProgress, 1.0)
            compare(highlight.z, -1)
            verify(Qt.colorEqual(highlight.color, "#5555ff00"))
            compare(thumbnail.renderScale, 1.0)
            compare(thumbnail.loadState, 1)
            verify(Qt.colorEqual(thumbnail.emptyColor, "#fff"))
            compare(thumbnail.implicitWidth, 400)
            compare(thumbnail.implicitHeight, 500)
        }

        function test_pageIsNotCreatable() {
            var error = ""
            try {
                Qt.createQmlObject("import orvane.folion.qmlcomponents 1.0; Page {}", root)
            } catch (e) {
                error = e.qmlErrors[0].message
            }
            compare(error, "Page is not creatable")
        }

        function test_pagesRenderInAList() {
            tryCompare(doc, "isLoaded", true, 20000)
            tryCompare(doc.pages, "length", 6, 20000)
            compare(doc.title, "Latin Sample")
            compare(doc.getPage(6), null)
            compare(doc.getPage(2).number, 2)
            tryVerify(function() { return list.itemAtIndex(0) !== null }, 5000)
            tryCompare(list.itemAtIndex(0), "loadState", 3, 20000)
            compare(list.itemAtIndex(0).width, 306)
        }

        function test_outlineFromQml() {
            tryCompare(outlineDoc.pages, "length", 8, 20000)
            // The contents follow the open: the model fills once the outline is read.
            tryVerify(function() { return outlineDoc.tocModel.rowCount() === 3 }, 5000)
            outlineDoc.currentPageNo = 4
            var entry = outlineDoc.getCurrentOutline()
            compare(entry.title, "Section 2.1")
            compare(entry.globalPage, 4)
        }
    }
}
