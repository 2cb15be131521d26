import QtQuick 2.15
import QtTest 1.15

// Sign-out keeps the places of books for the same user; another user finds none of them.
ReopenTestCase {
    name: "ReopenAccounts"

    // Sign-out keeps the places for the same user; another user finds none of them.
    function test_accounts() {
        let pdf = openPdf()
        readPdf(pdf)
        exitReader()

        switchAccount(mobile)
        pdf = openPdf()
        verifyPdfAtPage12(pdf)
        exitReader()

        switchAccount(otherMobile)
        compare(app.userController.userData.userId, 5002)
        pdf = openPdf()
        compare(firstShown, "1")
        tryVerify(function () { return pageOnScreen(pdf, 0) }, patience, "the first page")
        compare(pdf.fit, "width")
        // Read elsewhere by the other user: the first one's place stays as it was.
        mouseClick(thumbnail(pdf, 30))
        tryCompare(findChild(pdf, "currentPageNumber"), "text", "31")
        exitReader()

        switchAccount(mobile)
        pdf = openPdf()
        verifyPdfAtPage12(pdf)
    }
}
