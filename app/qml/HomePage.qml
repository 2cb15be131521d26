import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls
import lumelo.controllers 1.0
import lumelo.models 1.0
import lumelo.ui 1.0
import Styles 1.0
import QmlComponents 1.0
import QmlComponents.Composed 1.0 as Composed
import QmlInternalPages 1.0
import QmlInternalPages.HomePage 1.0
import JsUtilities 1.0

// The signed-in user's library as shelves of covers, with search, a header of actions, the
// version in the footer, the side menu, the book opening dialog and the reader over it all.
PageBase {
    id: page

    property AppController appController
    property BookController bookController
    property UserController userController
    property UpdateController updateController
    // The books from this computer (LocalBooks): the "Opened files" shelf.
    property var localBooks: null
    // The avatar's welcome; a start straight to the shelves shows its end at once.
    property bool playArrival: true

    // The book of the cover last clicked; a new one forgets the chosen format.
    property BookData selectedBook: null
    property BookData_Product selectedBookFormat: null
    readonly property alias supportedFormatsOfSelectedBook: openingDialog.formats
    property string selectedFormatTitle
    property url readerSource

    readonly property bool rtl: appController ? appController.isRtl : false
    // The caption buttons of the frameless window lie over the top corner (three of 46 px).
    readonly property real windowControlsWidth: 3 * 46
    // Our support line and account, shown by the help button.
    readonly property string supportPhone: "+98 21 9100 5840"
    readonly property string supportAccount: "lumelo_support"
    // The book list's loading, as its viewer shows it; the shelves show once it succeeded.
    property int listState: Composed.OperationViewer.Processing
    property int listErrorCode: 0
    property bool listShown: false
    // A list request (the library or a search) is on its way.
    property bool listBusy: false

    // The Open button (the window shows the file dialog) and an entry of "Opened files".
    signal openFileClicked()
    signal openedFileClicked(url url)

    function openBook(bookId) {
        const book = bookController.getBookDataById(bookId)
        if (!book)
            return
        selectedBook = book
        readerArea.prepare()
        openingDialog.start()
    }

    // Tab's way through the content, in reading order: search, opened files, shelves.
    function openedButton(i) {
        for (let k = 0; k < openedList.children.length; ++k) {
            if (openedList.children[k].objectName === "openedFile" + i)
                return openedList.children[k]
        }
        return null
    }

    function shelvesOrHeader() {
        return bookList.visible ? bookList : menuButton
    }

    // What Tab reaches after the opened files, and what comes before the shelves.
    function afterOpened() {
        return continueRow.visible ? continueRow.card(0) : shelvesOrHeader()
    }

    function beforeShelves() {
        return continueRow.visible ? continueRow.card(continueRow.count - 1)
             : openedShelf.visible ? openedButton(openedShelf.books.length - 1) : searchBox
    }

    function refresh() {
        appController.clearCache()
        bookController.getBookList()
    }

    // The open book's download link expired: its details, asked for again, carry a fresh one
    // for the same format (or none).
    function renewReaderLink(expired, answer) {
        const book = selectedBook
        const productId = selectedBookFormat ? selectedBookFormat.productId : 0
        if (!book || productId === 0 || !bookController) {
            answer("")
            return
        }
        const finish = function (succeeded) {
            bookController.getBookExtraDataSucceed.disconnect(onSucceed)
            bookController.getBookExtraDataFailed.disconnect(onFailed)
            const products = succeeded && book.extraData ? book.extraData.products : []
            for (let i = 0; i < products.length; ++i) {
                if (products[i].productId === productId) {
                    selectedBookFormat = products[i]
                    answer(products[i].downloadLink)
                    return
                }
            }
            answer("")
        }
        const onSucceed = function () { finish(true) }
        const onFailed = function () { finish(false) }
        bookController.getBookExtraDataSucceed.connect(onSucceed)
        bookController.getBookExtraDataFailed.connect(onFailed)
        bookController.getBookExtraData(book)
    }

    // Downloads the book's first readable format into this computer's copies, with a fresh
    // link from its details.
    // Through the opening dialog, which asks for the details and, when the book has several
    // formats, which one.
    function downloadForLater(bookId) {
        const book = bookController ? bookController.getBookDataById(bookId) : null
        if (!book)
            return
        selectedBook = book
        openingDialog.start(true)
    }

    // The point of the quadratic curve from a to b, through c, at t.
    function curve(a, c, b, t) {
        return (1 - t) * (1 - t) * a + 2 * (1 - t) * t * c + t * t * b
    }

    objectName: "homePage"
    onSelectedBookChanged: {
        selectedBookFormat = null
        selectedFormatTitle = ""
    }
    Component.onCompleted: {
        if (playArrival) {
            arrival.start()
        } else {
            arrivalState.grow = 1
            arrivalState.travel = 1
            arrivalState.details = 1
            arrivalState.bars = 1
            arrivalState.content = 1
            page.introDone()
        }
        bookController.getBookList()
    }

    LayoutMirroring.enabled: rtl
    LayoutMirroring.childrenInherit: true

    // Progress of the arrival animation's parts, 0 to 1.
    QtObject {
        id: arrivalState

        property real grow: 0
        property real travel: 0
        property real details: 0
        property real bars: 0
        property real content: 0
    }

    // The welcome: the avatar grows, then travels to its corner while the bars slide in, its
    // details slide out and the content fades in. It only shows; the list comes on its own.
    SequentialAnimation {
        id: arrival

        PauseAnimation { duration: Style.motion.veryLongDuration }
        NumberAnimation { target: arrivalState; property: "grow"; to: 1; duration: Style.motion.travel; easing.type: Easing.OutQuint }
        // The travel starts a second after the growing did.
        PauseAnimation { duration: Style.motion.veryLongDuration - Style.motion.travel }
        ParallelAnimation {
            NumberAnimation { target: arrivalState; property: "travel"; to: 1; duration: Style.motion.travel; easing.type: Easing.OutQuint }
            SequentialAnimation {
                PauseAnimation { duration: Style.motion.homeBarsDelay }
                NumberAnimation { target: arrivalState; property: "bars"; to: 1; duration: Style.motion.travel; easing.type: Easing.OutQuint }
            }
            SequentialAnimation {
                PauseAnimation { duration: Style.motion.longDuration }
                NumberAnimation { target: arrivalState; property: "details"; to: 1; duration: Style.motion.travel; easing.type: Easing.OutQuint }
            }
            SequentialAnimation {
                PauseAnimation { duration: Style.motion.veryLongDuration }
                NumberAnimation { target: arrivalState; property: "content"; to: 1; duration: Style.motion.veryLongDuration }
            }
        }
        ScriptAction {
            script: {
                page.introDone()
                if (page.appController && page.appController.firstTime)
                    adviceTimer.start()
            }
        }
    }

    Timer {
        id: adviceTimer

        interval: Style.motion.adviceDelay
        onTriggered: feedbackButton.showAdvise = true
    }

    // Content: search, the list's loading viewer and the shelves.
    Item {
        id: content

        objectName: "homeContent"
        anchors {
            top: parent.top
            topMargin: 200
            bottom: footer.top
            bottomMargin: 10
            left: parent.left
            right: parent.right
        }
        // Fades in with the welcome, but is there from the start: the shelves show when the
        // list arrives, whatever the animation has got to.
        opacity: arrivalState.content

        SearchBox {
            id: searchBox

            objectName: "searchBox"
            anchors {
                top: parent.top
                horizontalCenter: parent.horizontalCenter
            }
            width: parent.width / 2
            rtl: page.rtl
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            placeholderText: qsTr("Search in your library...")
            // Reading order: the header comes before the search, though it is made after it.
            KeyNavigation.backtab: exitButton
            KeyNavigation.tab: openedShelf.visible ? page.openedButton(0) : page.afterOpened()
            onDoSearch: page.bookController.searchBook(text)
            onCancel: text = ""
        }

        // Books from this computer read lately; hidden while there are none.
        Item {
            id: openedShelf

            readonly property var books: page.localBooks ? page.localBooks.openedFiles : []

            objectName: "openedShelf"
            anchors {
                top: searchBox.bottom
                topMargin: visible ? 10 : 0
                left: parent.left
                leftMargin: 50
                right: parent.right
                rightMargin: 50
            }
            height: visible ? 40 : 0
            visible: books.length > 0

            SmallText {
                id: openedTitle

                anchors {
                    left: parent.left
                    verticalCenter: parent.verticalCenter
                }
                text: qsTr("Opened files")
                color: Style.activePalette.labelText
            }
            // As many of the newest as the line holds.
            Item {
                anchors {
                    left: openedTitle.right
                    leftMargin: 15
                    right: parent.right
                    top: parent.top
                    bottom: parent.bottom
                }
                clip: true

                Row {
                    id: openedList

                    objectName: "openedList"
                    anchors {
                        left: parent.left
                        verticalCenter: parent.verticalCenter
                    }
                    spacing: 10

                    Repeater {
                        model: openedShelf.books

                        SecondaryButton {
                            objectName: "openedFile" + index
                            sizeType: PrimaryButton.Small
                            icon: "\uf15b"
                            // A file's name is the person's own text.
                            text: modelData.title
                            rtl: page.rtl
                            Accessible.role: Accessible.Button
                            Accessible.name: qsTr("Open %1").arg(modelData.title)
                            onClicked: page.openedFileClicked(modelData.url)
                            KeyNavigation.tab: index === openedShelf.books.length - 1 ? page.afterOpened() : null
                        }
                    }
                }
            }
        }

        // The books read last, while the whole library is shown.
        ContinueReading {
            id: continueRow

            objectName: "continueReading"
            anchors {
                top: openedShelf.bottom
                topMargin: visible ? 10 : 0
                left: parent.left
                leftMargin: 50
                right: parent.right
                rightMargin: 50
            }
            height: visible ? implicitHeight : 0
            // Never at the cost of the last shelf, as in a small window with opened files too.
            readonly property bool fits: content.height - searchBox.height - openedShelf.height - openedShelf.anchors.topMargin
                                         - offlineNotice.height - offlineNotice.anchors.topMargin - 10 - 10 - implicitHeight
                                         >= bookList.item.shelfHeight

            visible: count > 0 && fits && page.listShown && page.bookController && page.bookController.searchText === ""
            books: shelfModel.continueReading
            rtl: page.rtl
            onBookClicked: page.openBook(bookId)
        }

        // Shown while the shelves are the kept ones and the store did not answer.
        Row {
            id: offlineNotice

            objectName: "offlineNotice"
            anchors {
                top: continueRow.bottom
                topMargin: 6
                horizontalCenter: parent.horizontalCenter
            }
            spacing: 12
            visible: page.listShown && page.bookController && page.bookController.offline
            height: visible ? implicitHeight : 0

            SmallText {
                anchors.verticalCenter: parent.verticalCenter
                color: Style.activePalette.labelText
                text: qsTr("Offline: these are the books kept on this computer.")
            }
            SecondaryButton {
                objectName: "offlineRetryButton"
                anchors.verticalCenter: parent.verticalCenter
                sizeType: PrimaryButton.Small
                text: qsTr("Retry")
                Accessible.name: text
                onClicked: page.bookController.getBookList()
            }
        }

        Item {
            id: shelfArea

            anchors {
                top: offlineNotice.bottom
                topMargin: 10
                bottom: parent.bottom
                left: parent.left
                right: parent.right
            }

            Composed.OperationViewer {
                id: listViewer

                objectName: "listViewer"
                anchors.centerIn: parent
                width: Math.min(parent.width, 400)
                visible: !page.listShown
                title: qsTr("Loading book list...")
                rtl: page.rtl
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                operationState: page.listState
                errMessage: page.listErrorCode === 0
                            ? qsTr("Operation cancelled")
                            : qsTr("Error: %1").arg(JsUtils.localDigits(page.listErrorCode, page.rtl))
                operation: function () { page.bookController.getBookList() }
                onCancel: page.bookController.cancelGetBookList()
            }

            // A search that found nothing, here or in the store.
            BodyText {
                objectName: "nothingFound"
                anchors.centerIn: parent
                visible: page.listShown && !page.listBusy && page.bookController
                         && page.bookController.searchText !== "" && page.bookController.bookModel.count === 0
                color: Style.activePalette.labelText
                text: qsTr("Nothing found")
            }

            // The format chosen leaves no book on the shelves.
            BodyText {
                objectName: "noBookInFormat"
                anchors.centerIn: parent
                visible: page.listShown && page.bookController && page.bookController.searchText === ""
                         && page.bookController.bookModel.count > 0 && shelfModel.count === 0
                color: Style.activePalette.labelText
                text: qsTr("No books in this format")
            }

            BookList {
                id: bookList

                objectName: "bookList"
                anchors.fill: parent
                visible: page.listShown
                model: visible && page.bookController ? shelfModel : null
                rtl: page.rtl
                item.shelfHeight: 180
                item.horizontalSpacing: 50
                item.verticalSpacing: 50
                item.beginPadding: 50
                item.endPadding: 50
                Controls.ScrollBar.horizontal: shelfScrollBar
                KeyNavigation.tab: menuButton
                KeyNavigation.backtab: page.beforeShelves()
                onBookClicked: page.openBook(bookId)
                onBookMenuRequested: {
                    coverMenu.bookId = bookId
                    coverMenu.kept = cover.kept
                    coverMenu.downloading = page.bookController.downloads.isDownloading(bookId)
                    // From the cover's middle towards the reading direction's end.
                    coverMenu.popup(cover, page.rtl ? cover.width / 2 - coverMenu.width : cover.width / 2, cover.height / 2)
                }
            }
        }
    }

    // The library as the user arranges it, with how far each book is read.
    ShelfModel {
        id: shelfModel

        objectName: "shelfModel"
        sourceModel: page.bookController ? page.bookController.bookModel : null
        userId: page.userController && page.userController.userData ? page.userController.userData.userId : 0
    }

    Connections {
        target: page.bookController

        // Books on the shelves (the kept list, or the last answer) stay while the store is
        // asked again; only empty shelves give way to the loading viewer.
        function onGettingBookList() {
            page.listBusy = true
            page.listShown = page.listShown || page.bookController.bookModel.count > 0
            if (!page.listShown)
                page.listState = Composed.OperationViewer.Processing
        }
        function onGetBookListSucceed() {
            page.listBusy = false
            page.listState = Composed.OperationViewer.Success
            page.listShown = true
        }
        function onGetBookListFailed(errCode) {
            page.listBusy = false
            if (page.listShown && errCode !== 0)
                return
            page.listErrorCode = errCode
            page.listState = Composed.OperationViewer.Fail
        }
    }

    // The welcome text, from the middle to the top centre.
    Column {
        id: welcome

        objectName: "welcomeText"
        readonly property real startY: (page.height - height) / 2 - 98 / 4 * arrivalState.grow

        anchors.horizontalCenter: parent.horizontalCenter
        // Lower when the user's name and description beside the avatar (up to 260 px wide)
        // would reach it, as in a narrow window.
        readonly property bool crowded: page.rtl
            ? avatarSection.farX + avatarSection.width + 15 + 260 > (page.width - width) / 2 - 16
            : avatarSection.farX - 15 - 260 < (page.width + width) / 2 + 16
        readonly property real endY: crowded ? 118 : 95

        y: startY + (endY - startY) * arrivalState.travel
        spacing: -4

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8

            PlainTextItem {
                text: qsTr("Welcome")
                color: Style.activePalette.bodyText
                font { family: Style.appFont; pixelSize: Style.xLargeTextSize }
            }
            PlainTextItem {
                text: qsTr("to")
                color: Style.activePalette.labelText
                font { family: Style.appFont; pixelSize: Style.xLargeTextSize }
            }
        }
        PlainTextItem {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "LUMELO"
            color: Style.activePalette.primary
            font { family: Style.appFont; pixelSize: Style.titleTextSize; weight: Font.Bold; letterSpacing: 4 }
        }
    }

    // The avatar: grows in the middle, then travels along a curve to its top corner as a tag.
    AvatarSection {
        id: avatarSection

        objectName: "avatarSection"
        readonly property real startX: (page.width - width) / 2
        readonly property real startY: page.height / 2 + 20 * arrivalState.grow - 98 / 2
        // Ends 72 px from the edge of the window controls.
        readonly property real endX: page.width - page.windowControlsWidth - 72 - width
        readonly property real farX: page.rtl ? page.width - width - endX : endX
        readonly property real t: arrivalState.travel

        x: page.curve(startX, farX, farX, t)
        y: page.curve(startY, startY, 0, t)
        scale: 0.5 + 0.5 * arrivalState.grow
        opacity: arrivalState.grow
        tag: t
        details: arrivalState.details
        rtl: page.rtl
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        source: UiUtilities.parseUserInputUrl(UiUtilities.appendPath(UiUtilities.getAppDataLocationPath()[0], "avatar.jpg"))
        remoteSource: page.userController && page.userController.userData ? page.userController.userData.avatarUrl : ""
        fullName: page.userController && page.userController.userData
                  ? (page.userController.userData.firstName + " " + page.userController.userData.lastName).trim() : ""
        description: page.userController && page.userController.userData ? page.userController.userData.description : ""
    }

    // Header: the menu, language, refresh, help and shop at the start, exit at the end.
    Item {
        id: header

        objectName: "header"
        anchors {
            left: parent.left
            right: parent.right
        }
        height: headerRow.height + 10
        y: -height + (height + 0) * arrivalState.bars
        visible: arrivalState.bars > 0

        Row {
            id: headerRow

            anchors {
                left: parent.left
                leftMargin: 5
                top: parent.top
                topMargin: 5
            }
            spacing: 0

            IconButton {
                id: menuButton

                objectName: "menuButton"
                Accessible.name: qsTr("Menu")
                KeyNavigation.backtab: bookList.visible ? bookList : searchBox
                icon: "\uf0c9"
                iconSize: 20
                horizontalPadding: 16
                verticalPadding: 14
                onClicked: drawer.open()
            }
            IconButton {
                id: settingsButton

                objectName: "settingsButton"
                Accessible.name: qsTr("Settings")
                icon: "\uf013"
                iconSize: 20
                horizontalPadding: 16
                verticalPadding: 14
                onClicked: {
                    const corner = settingsButton.mapToItem(page, page.rtl ? settingsButton.width : 0,
                                                            settingsButton.height)
                    settingsDialog.posX = page.rtl ? corner.x - settingsDialog.width : corner.x
                    settingsDialog.posY = corner.y
                    settingsDialog.open()
                }
            }
            IconButton {
                objectName: "refreshButton"
                Accessible.name: qsTr("Refresh")
                icon: "\uf021"
                iconSize: 20
                horizontalPadding: 16
                verticalPadding: 14
                onClicked: page.refresh()
            }
            IconButton {
                id: shelfOrderButton

                objectName: "shelfOrderButton"
                Accessible.name: qsTr("Sort and filter the shelves")
                Accessible.description: shelfOrderDialog.orderName(shelfModel.order) + ", " + shelfOrderDialog.formatName(shelfModel.format)
                icon: "\uf160"
                iconSize: 20
                horizontalPadding: 16
                verticalPadding: 14
                onClicked: {
                    const corner = shelfOrderButton.mapToItem(page, page.rtl ? shelfOrderButton.width : 0,
                                                              shelfOrderButton.height)
                    shelfOrderDialog.posX = page.rtl ? corner.x - shelfOrderDialog.width : corner.x
                    shelfOrderDialog.posY = corner.y
                    shelfOrderDialog.open()
                }
            }
            Composed.HelpButton {
                objectName: "helpButton"
                Accessible.name: qsTr("Help")
                iconSize: 20
                horizontalPadding: 16
                verticalPadding: 14
                rtl: page.rtl
                parentPage: page
                supportPhone: page.supportPhone
                supportAccount: "@" + page.supportAccount
                onEitaaClicked: Qt.openUrlExternally("https://eitaa.com/" + page.supportAccount)
                onBaleClicked: Qt.openUrlExternally("https://ble.ir/" + page.supportAccount)
                onTelegramClicked: Qt.openUrlExternally("https://t.me/" + page.supportAccount)
                onWhatsappClicked: Qt.openUrlExternally("https://wa.me/" + page.supportPhone.replace(/[^0-9]/g, ""))
            }
            IconButton {
                objectName: "openFileButton"
                icon: "\uf07c"
                iconSize: 20
                horizontalPadding: 16
                verticalPadding: 14
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Open a book from this computer (Ctrl+O)")
                onClicked: page.openFileClicked()
            }
            SecondaryButton {
                objectName: "shopButton"
                anchors.verticalCenter: parent.verticalCenter
                sizeType: PrimaryButton.Small
                icon: "\uf54e"
                text: qsTr("Shop")
                textColor: Style.activePalette.primary
                horizontalPadding: 35
                onClicked: {
                    if (!StoreSite.open())
                        shopMessage.open()
                }
            }
        }

        IconButton {
            id: exitButton

            objectName: "exitButton"
            Accessible.name: qsTr("Quit")
            KeyNavigation.tab: searchBox
            anchors {
                right: parent.right
                rightMargin: 5 + page.windowControlsWidth
                top: parent.top
                topMargin: 5
            }
            icon: "\uf011"
            iconSize: 20
            horizontalPadding: 16
            verticalPadding: 14
            onClicked: Qt.quit()
        }
    }

    // Footer: the version, the shelves' scroll bar and the (hidden) feedback button.
    Item {
        id: footer

        objectName: "footer"
        anchors {
            left: parent.left
            leftMargin: 15
            right: parent.right
            rightMargin: 15
        }
        height: Math.max(versionSlot.height, 40)
        y: page.height + (-height - 10) * arrivalState.bars
        visible: arrivalState.bars > 0

        Item {
            id: versionSlot

            anchors {
                left: parent.left
                verticalCenter: parent.verticalCenter
            }
            width: 200
            height: versionView.implicitHeight

            Composed.VersionView {
                id: versionView

                objectName: "versionView"
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                anchors.verticalCenter: parent.verticalCenter
                x: page.rtl ? parent.width - width : 0
                width: implicitWidth
                rtl: page.rtl
                version: page.updateController ? page.updateController.currentVersion : ""
                updateVersion: page.updateController ? page.updateController.updateVersion : ""
                checking: updateState.checking
                onPerformUpdateClicked: page.updateController.performUpdate()
            }
        }

        Item {
            anchors {
                left: versionSlot.right
                leftMargin: 20
                right: feedbackSlot.left
                rightMargin: 20
                verticalCenter: parent.verticalCenter
            }
            height: shelfScrollBar.height

            Controls.ScrollBar {
                id: shelfScrollBar

                objectName: "shelfScrollBar"
                width: parent.width
                // The bar shows where the view is on the shelves as they lie on screen.
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                orientation: Qt.Horizontal
                policy: Controls.ScrollBar.AlwaysOn
                visible: bookList.visible && bookList.contentWidth > bookList.width
                background: Rectangle {
                    implicitHeight: 8
                    radius: height / 2
                    color: Style.activePalette.bookListScrollBar.bg
                }
                contentItem: Rectangle {
                    implicitHeight: 8
                    radius: height / 2
                    color: shelfScrollBar.pressed || shelfScrollBar.hovered
                           ? Style.activePalette.bookListScrollBar.thumbActive
                           : Style.activePalette.bookListScrollBar.thumbInactive
                }
            }
        }

        Item {
            id: feedbackSlot

            anchors {
                right: parent.right
                verticalCenter: parent.verticalCenter
            }
            width: 200
            height: feedbackButton.height

            Composed.FeedbackButton {
                id: feedbackButton

                objectName: "feedbackButton"
                anchors.centerIn: parent
                rtl: page.rtl
                showAdvise: false
                visible: false
                enabled: false
            }
        }
    }

    QtObject {
        id: updateState

        property bool checking: false
    }

    Connections {
        target: page.updateController

        function onCheckingUpdate() { updateState.checking = true }
        function onUpdateCheckDone() { updateState.checking = false }
        function onUpdateCheckFailed(errCode) { updateState.checking = false }
    }

    HomeDrawer {
        id: drawer

        objectName: "drawer"
        height: page.height
        rtl: page.rtl
        onLogOutClicked: page.userController.logOut()
        onRemoveCopiesClicked: {
            drawer.close()
            page.bookController.removeKeptCopies()
        }
        onCheckForUpdateClicked: {
            drawer.close()
            page.updateController.checkForUpdate()
        }
    }

    SettingsDialog {
        id: settingsDialog

        objectName: "settingsDialog"
        parentPage: page
        appController: page.appController
        bookController: page.bookController
        rtl: page.rtl
    }

    ShelfOrderDialog {
        id: shelfOrderDialog

        objectName: "shelfOrderDialog"
        parentPage: page
        shelves: shelfModel
        rtl: page.rtl
    }

    ShopMessage {
        id: shopMessage

        objectName: "shopMessage"
        address: StoreSite.url.toString()
        rtl: page.rtl
    }

    CoverMenu {
        id: coverMenu

        objectName: "coverMenu"
        rtl: page.rtl
        onDownloadClicked: page.downloadForLater(bookId)
        onCancelClicked: page.bookController.downloads.cancel(bookId)
        onRemoveClicked: page.bookController.removeKeptBook(bookId)
    }

    BookOpeningDialog {
        id: openingDialog

        objectName: "openingDialog"
        bookController: page.bookController
        shelves: shelfModel
        book: page.selectedBook
        rtl: page.rtl
        onFormatChosen: {
            page.selectedBookFormat = product
            page.selectedFormatTitle = title
            page.readerSource = product.downloadLink
            readerArea.show()
        }
        // Closed without a format: the reader made ahead goes.
        onClosed: {
            if (!readerArea.shown)
                readerArea.hide()
        }
    }

    // The reader, over the whole page while a book is open. It is made as soon as a cover is
    // clicked, while the dialog asks for the book's details, and opens the book the moment a
    // format is chosen; it comes at once, with no fade in front of the first page.
    Loader {
        id: readerArea

        // The reader is on screen (not only made ahead).
        property bool shown: false
        readonly property bool isTransitioned: shown && status === Loader.Ready

        // Makes the reader, hidden, unless it is there.
        function prepare() {
            active = true
        }

        function show() {
            active = true
            shown = true
            item.load()
            item.forceActiveFocus()
        }

        function hide() {
            shown = false
            active = false
        }

        objectName: "readerArea"
        anchors.fill: parent
        z: 10
        active: false
        visible: shown
        focus: shown
        sourceComponent: readerComponent
    }

    Component {
        id: readerComponent

        Reader {
            objectName: "reader"
            color: "black"
            source: page.readerSource
            isUiRtl: page.rtl
            bookDirection: page.selectedBook && page.selectedBook.isRtl ? Qt.RightToLeft : Qt.LeftToRight
            title: page.selectedBook ? page.selectedBook.name : ""
            userId: page.userController ? page.userController.userData.userId : 0
            bookId: page.selectedBook ? page.selectedBook.bookId : 0
            productId: page.selectedBookFormat ? page.selectedBookFormat.productId : 0
            linkRenewer: page.renewReaderLink
            keptFolder: page.bookController ? page.bookController.keptBooksFolder() : ""
            offline: page.bookController ? page.bookController.offline : false
            onKept: page.bookController.updateKeptMarks()
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            onExit: {
                readerArea.hide()
                // After the reader has kept its place.
                Qt.callLater(shelfModel.reloadPlaces)
            }
        }
    }
}
