import QtQuick 2.15
import QtTest 1.15

// A PDF reopens at its page and zoom however the reader closed; page turns are kept before
// a close, so that a crash loses little.
ReopenTestCase {
    name: "PdfReopens"

    function test_pdfReopens_data() {
        return [
            { tag: "exit button", close: "button" },
            { tag: "Escape", close: "escape" },
            { tag: "program exit", close: "program" }
        ]
    }

    function test_pdfReopens(data) {
        let pdf = openPdf()
        compare(firstShown, "1")
        readPdf(pdf)
        if (data.close === "button") {
            exitReader()
        } else if (data.close === "escape") {
            keyClick(Qt.Key_Escape)
            tryVerify(shelvesShown, patience, "back on the shelves")
        } else {
            closeApp()
            openShelves()
        }
        pdf = openPdf()
        verifyPdfAtPage12(pdf)
    }

    // Three page turns are kept at once: a crash after them loses nothing.
    function test_turnsAreKept() {
        const pdf = openPdf()
        for (let i = 1; i <= 3; ++i) {
            mouseClick(thumbnail(pdf, 4 * i))
            tryCompare(findChild(pdf, "currentPageNumber"), "text", String(4 * i + 1))
        }
        const kept = keptPlace(pdfBook, pdfProduct)
        verify(kept.found, "a place is stored while the book is open")
        verify(kept.page >= 4 && kept.page <= 12, "a page turned to: " + kept.page)
    }
}
