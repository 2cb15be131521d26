/*
 * Turns the store's answers and the lists kept on disk into one set of book objects, and decides
 * which of them the model shows. List answers come in through requestFirstPage or
 * handleFetchMoreRequest, are adopted as children of the controller, reach m_books and the model,
 * and are written back by keepList. A search leaves m_books alone: it shows local hits first, then
 * appends the store's others, held in m_storeHits. List and details each have one context slot,
 * and a callback whose context has left its slot does nothing. Rows leave the model before their
 * books are deleted.
 */
#include "library/BookController.h"

#include "filereader/KeptBooks.h"
#include "library/KeptDownloads.h"
#include "library/ShelfModel.h"
#include "store/StoreParsers.h"

#include <common/TextFold.h>

#include <QDebug>
#include <QDir>
#include <QRegularExpression>

BookController::BookController(QObject* parent)
    : QObject(parent)
    , m_model(new BookModel(this))
    , m_filteredModel(new QSortFilterProxyModel(this))
{
    // The folder is passed as a function, not a string, because it depends on who is signed in
    // when it is asked for.
    m_downloads = new KeptDownloads(m_model, [this] { return keptBooksFolder(); }, this);
    connect(m_downloads, &KeptDownloads::finished, this, &BookController::updateKeptMarks);
    connect(m_model, &BookModel::fetchMoreRequested, this, &BookController::handleFetchMoreRequest);
    m_filteredModel->setSourceModel(m_model);
    m_filteredModel->setFilterRole(BookModel::NameRole);
}

BookController::~BookController()
{
    // Deleted by hand: as a mere child it would go in ~QObject, after the members its folder
    // callback reads through this object are already destroyed.
    delete m_downloads;
    dropContext(m_listContext);
    dropContext(m_detailsContext);
    m_userController.clear();
    // No row may point at a deleted book, not even for the proxy's last look.
    m_model->reset({});
    qDeleteAll(m_books);
    m_books.clear();
}

void BookController::setUserController(UserController* userController)
{
    if (m_userController == userController)
        return;
    // Without this, a logout of the former user controller would still reach followUser.
    if (m_userController)
        disconnect(m_userController, nullptr, this, nullptr);
    m_userController = userController;
    if (m_userController) {
        // The shelves are the signed-in account's alone; its kept copies stay on disk.
        connect(m_userController, &UserController::loggedOut, this, &BookController::followUser);
        connect(m_userController, &UserController::userDataChanged, this, &BookController::followUser);
        // The token may come from the keychain after the first list request went without it.
        connect(m_userController, &UserController::isTokenExistChanged, this, [this] {
            // Retries only when the last failure went out without a ticket, a ticket is there now
            // and no list request is running. The flag is cleared first, so one failure leads to
            // one retry.
            if (m_listFailedWithoutTicket && !currentTicket().isEmpty() && !m_listContext) {
                m_listFailedWithoutTicket = false;
                requestFirstPage();
            }
        });
    }
    emit userControllerChanged();
}

KeptLibrary BookController::keptLibrary() const
{
    return KeptLibrary(m_userController ? m_userController->userData()->userId() : 0);
}

// Compares the signed-in id with the id the shelves were filled for. With books of user 7 shown,
// an update that still reads 7 changes nothing, while 0 or 9 empties the shelves and forgets their
// JSON and store address.
void BookController::followUser()
{
    const qint64 user = m_userController ? m_userController->userData()->userId() : 0;
    if (user == m_booksUserId || m_books.isEmpty())
        return;
    // Another account's downloads are not this one's.
    m_downloads->cancelAll();
    // An answer still under way for the former user finds its context gone from the slot and is
    // ignored.
    dropContext(m_listContext);
    clearBooks();
    m_booksJson = QJsonArray();
    m_booksStoreUrl.clear();
    setShowingKept(false);
    setOffline(false);
    emit bookListChanged();
}

bool BookController::showKeptList()
{
    // Runs first so that books of another account do not count as a list already shown.
    followUser();
    if (!m_books.isEmpty() || !m_searchText.isEmpty())
        return false;
    const KeptLibrary kept = keptLibrary();
    QString store;
    const QJsonArray json = kept.loadList(&store);
    if (json.isEmpty())
        return false;
    // Checked against the store that sent them, as when they came: the same links come back.
    installList(StoreParsers::books(json, this, store).toVector(), json, store);
    // installList does not record the owner; without this line followUser would compare against
    // the id of an earlier list.
    m_booksUserId = kept.userId();
    setShowingKept(true);
    return true;
}

bool BookController::removeKeptCopies()
{
    // Downloads stop before the copies are removed, and the marks are read again afterwards, since
    // they reflect what the folder holds at that moment.
    m_downloads->cancelAll();
    const bool removed = keptLibrary().removeAll();
    updateKeptMarks();
    return removed;
}

QObject* BookController::downloads() const
{
    return m_downloads;
}

QString BookController::keptBooksFolder() const
{
    const KeptLibrary kept = keptLibrary();
    return kept.isValid() ? kept.booksFolder() : QString();
}

void BookController::updateKeptMarks()
{
    m_model->setKeptBooks(KeptBooks(keptBooksFolder()).bookIds());
}

bool BookController::hasKeptCopy(qlonglong bookId) const
{
    return KeptBooks(keptBooksFolder()).hasBook(bookId);
}

// Asks for one format of the book, where hasKeptCopy is content with any.
bool BookController::hasKeptProduct(qlonglong bookId, qlonglong productId) const
{
    return KeptBooks(keptBooksFolder()).find(KeptBooks::key(bookId, productId)).isValid();
}

void BookController::removeKeptBook(qlonglong bookId)
{
    m_downloads->cancel(bookId);
    KeptBooks(keptBooksFolder()).removeBook(bookId);
    updateKeptMarks();
}

qlonglong BookController::keptBytes() const
{
    return KeptBooks(keptBooksFolder()).totalSize();
}

qlonglong BookController::keptLimitMiB() const
{
    return KeptBooks::limitSetting();
}

qlonglong BookController::defaultKeptLimit() const
{
    const QString folder = keptBooksFolder();
    // Before the user is known there is no book folder, so the home directory stands in for it.
    return KeptBooks::defaultLimit(folder.isEmpty() ? QDir::homePath() : folder);
}

void BookController::setKeptLimitMiB(qlonglong mib)
{
    KeptBooks(keptBooksFolder()).setLimitSetting(mib);
    // A lower limit can remove copies, so the marks may be out of date after the call.
    updateKeptMarks();
}

void BookController::setShowingKept(bool kept)
{
    if (m_showingKept == kept)
        return;
    m_showingKept = kept;
    emit showingKeptListChanged();
}

void BookController::setOffline(bool offline)
{
    if (m_offline == offline)
        return;
    m_offline = offline;
    emit offlineChanged();
}

// Takes books that are already children of this object, with the JSON elements they were built
// from. Rows, JSON and store address change together, because requestFirstPage compares the next
// answer with all of them.
void BookController::installList(const QVector<BookData*>& books, const QJsonArray& json,
                                 const QString& storeBaseUrl)
{
    // One reset: the rows leave the old books before they are deleted.
    const QVector<BookData*> old = m_books;
    m_books = books;
    m_booksJson = json;
    m_booksStoreUrl = storeBaseUrl;
    m_rows = m_books;
    m_model->reset(m_rows);
    updateKeptMarks();
    // deleteLater keeps the old objects alive until control is back in the event loop, so whatever
    // still holds one during this call, such as a binding being re-evaluated, does not read freed
    // memory.
    for (BookData* book : old)
        book->deleteLater();
    m_filteredModel->invalidate();
    emit bookListChanged();
}

void BookController::keepList() const
{
    // A search's answer is not the library.
    if (!m_searchText.isEmpty())
        return;
    const KeptLibrary kept = keptLibrary();
    if (!kept.isValid())
        return;
    kept.saveList(m_booksJson, m_booksStoreUrl);
    // The ids come from the whole of m_books, not from the page that just arrived; with a page
    // alone, details of the books before it would not be among those to keep.
    QList<qint64> ids;
    for (const BookData* book : m_books)
        ids.append(book->bookId());
    kept.keepDetailsOnly(ids);
}

QQmlListProperty<BookData> BookController::bookList()
{
    // Only count and at are given, so QML can read the list but not append to it or clear it.
    return QQmlListProperty<BookData>(this, nullptr, &BookController::bookCount, &BookController::bookAt);
}

int BookController::bookCount(QQmlListProperty<BookData>* list)
{
    return static_cast<BookController*>(list->object)->m_books.size();
}

BookData* BookController::bookAt(QQmlListProperty<BookData>* list, int index)
{
    const auto& books = static_cast<BookController*>(list->object)->m_books;
    return index >= 0 && index < books.size() ? books.at(index) : nullptr;
}

void BookController::getBookList()
{
    if (!m_userController)
        return;
    // The kept list fills empty shelves at once; the request that follows confirms or replaces it.
    showKeptList();
    requestFirstPage();
}

void BookController::requestFirstPage()
{
    QObject* context = replaceContext(m_listContext);
    emit gettingBookList();
    // Books on the shelves are confirmed, or dropped, by one answer that covers them all.
    const int top = m_searchText.isEmpty() ? std::max<int>(PageSize, m_books.size()) : PageSize;
    // Skips nothing and asks for as many books as are shown, but at least one page: 37 books on
    // the shelves ask for 37, 4 ask for 10. A search asks for 10.
    m_net.getBookList(
        context, currentTicket(), m_searchText, 0, top,
        [this, context](const Response& resp) {
            // The captured pointer is only compared, not dereferenced, so it does no harm if the
            // context has been deleted.
            if (context != m_listContext)
                return;
            dropContext(m_listContext);
            const QJsonArray json = resp.payload.toArray();
            const QVector<BookData*> fresh = adoptBooks(resp);
            // A search's answer ends here: the library, its kept copy and the kept and offline
            // flags stay as they were.
            if (!m_searchText.isEmpty()) {
                addStoreHits(fresh);
                emit getBookListSucceed();
                return;
            }
            m_booksUserId = keptLibrary().userId();
            // The address counts too, since links were checked against it. Empty shelves take the
            // other branch even for an equal empty answer, so bookListChanged is still emitted.
            if (json == m_booksJson && m_booksStoreUrl == m_net.baseUrl() && fresh.size() == m_books.size()
                && !m_books.isEmpty()) {
                // The same list: the covers on the shelves stay as they are.
                for (BookData* book : fresh)
                    book->deleteLater();
            } else {
                installList(fresh, json, m_net.baseUrl());
            }
            keepList();
            setShowingKept(false);
            setOffline(false);
            emit getBookListSucceed();
        },
        [this, context, ticket = currentTicket()](int code, const Response&) {
            if (context != m_listContext)
                return;
            dropContext(m_listContext);
            // Code 0 is a cancel and does not ask for a retry when a token turns up.
            m_listFailedWithoutTicket = ticket.isEmpty() && code != 0;
            setOffline(code != 0 && !m_books.isEmpty());
            emit getBookListFailed(code);
            // Comes last because a 401 can end the session, and the logout leads to followUser,
            // which clears the shelves.
            reportRejection(code, ticket);
        });
}

void BookController::handleFetchMoreRequest()
{
    // One slot serves all list requests. While a first page is under way, a further page would
    // count its offset from a list that may be about to be replaced.
    if (m_listContext || !m_userController)
        return;
    if (!m_searchText.isEmpty()) {
        // A search shows its hits whole: the view stops asking.
        m_model->appendMoreData(m_rows);
        return;
    }
    auto* context = new QObject(&m_net);
    m_listContext = context;
    // The number of books held is the offset: with 20 on the shelves this asks for the 10 after
    // them.
    issueListRequest(
        context, m_books.size(),
        [this, context](const Response& resp) {
            if (context != m_listContext)
                return;
            dropContext(m_listContext);
            // Books and JSON elements grow together. After pages of 10 and 10, the next refresh
            // asks for 20 and can find its answer equal to m_booksJson.
            m_books += adoptBooks(resp);
            for (const QJsonValue& element : resp.payload.toArray())
                m_booksJson.append(element);
            m_rows = m_books;
            // The model gets the whole list, not just the new page. A page that brings nothing
            // leaves the length unchanged, and that is what ends the fetching: a library of 37
            // takes one more request, at offset 37.
            m_model->appendMoreData(m_rows);
            keepList();
        },
        [this, context, ticket = currentTicket()](int code, const Response&) {
            if (context != m_listContext)
                return;
            dropContext(m_listContext);
            // Ends the view's fetch without touching the rows.
            m_model->appendMoreData({});
            reportRejection(code, ticket);
        });
}

void BookController::issueListRequest(QObject* context, int skip, NetController::SuccessCallback success,
                                      NetController::FailureCallback failure)
{
    m_net.getBookList(context, currentTicket(), m_searchText, skip, PageSize, std::move(success), std::move(failure));
}

QString BookController::currentTicket() const
{
    return m_userController ? m_userController->userData()->token() : QString();
}

void BookController::reportRejection(int code, const QString& ticket)
{
    // An expired session reads as 401 on any request with the ticket.
    if (code == 401 && m_userController)
        m_userController->ticketRejected(ticket);
}

// The new text is stored before anything else, because requestFirstPage, keepList and the answer
// callbacks read m_searchText to tell a search from the library. Going back to an empty text shows
// m_books again and refreshes it.
void BookController::searchBook(QString text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
    // At once from the books at hand; the store's answer adds what they lack.
    dropStoreHits();
    // The store's answer is appended behind these rows by addStoreHits, so they must be in the
    // model before it arrives.
    showRows(text.isEmpty() ? m_books : localHits(text));
    if (m_userController)
        requestFirstPage();
    // The user types text, not a pattern: "C++" or "(" must still find the books the
    // store returns for it.
    m_filteredModel->setFilterRegularExpression(
        QRegularExpression(QStringLiteral(".*%1.*").arg(QRegularExpression::escape(text))));
    m_filteredModel->invalidate();
}

void BookController::cancelGetBookList()
{
    // With the context gone neither callback acts, so the end of the request is signalled here,
    // with 0 for a cancel.
    dropContext(m_listContext);
    emit getBookListFailed(0);
}

// Tries three sources in order: details already on the book, kept details if its readable formats
// are all on disk, then the store. The first two answer at once, without gettingBookExtraData.
void BookController::getBookExtraData(BookData* book)
{
    if (!m_userController || !book)
        return;
    if (book->extraDataPresent() || installKeptDetailsOfKeptBook(book)) {
        emit getBookExtraDataSucceed();
        return;
    }
    QObject* context = replaceContext(m_detailsContext);
    emit gettingBookExtraData();
    // A refresh may delete the book while the request runs. The guarded pointer covers a deleted
    // book; holds() covers one that has left the lists but still waits for its deletion.
    const QPointer<BookData> target(book);
    m_net.getBook(
        context, currentTicket(), book->bookId(),
        [this, context, target](const Response& resp) {
            if (context != m_detailsContext)
                return;
            dropContext(m_detailsContext);
            // The list may have been refreshed meanwhile: a book on its way out is not touched.
            if (!target || !holds(target.data())) {
                // Not 0: that is a cancel, and the opening dialog would wait for ever.
                emit getBookExtraDataFailed(BookGoneCode);
                return;
            }
            auto* extra = resp.data.canConvert<QObject*>() ? qobject_cast<BookExtraData*>(resp.data.value<QObject*>())
                                                            : nullptr;
            if (!extra) {
                // The store client passes only answers with details; kept for safety.
                replaceExtraData(target, nullptr);
                emit getBookExtraDataFailed(Response::malformedAnswerCode);
                return;
            }
            // From here the details live and die with their book.
            extra->setParent(target);
            replaceExtraData(target, extra);
            // The raw payload is saved with the store's address, so that it can be parsed later
            // against the same store.
            keptLibrary().saveDetails(target->bookId(), resp.payload, m_net.baseUrl());
            emit getBookExtraDataSucceed();
        },
        [this, context, target, ticket = currentTicket()](int code, const Response&) {
            if (context != m_detailsContext)
                return;
            dropContext(m_detailsContext);
            // Network errors and server errors fall back to kept details: 7 or 503 does, 401 or
            // 404 does not, because there the store did answer about this request.
            const bool unreachable = (code > 0 && code < 100) || (code >= 500 && code < 600);
            if (target && holds(target.data())) {
                // Without the store, the details it last sent still tell the formats.
                if (unreachable && installKeptDetails(target)) {
                    emit getBookExtraDataSucceed();
                    return;
                }
                replaceExtraData(target, nullptr);
            }
            emit getBookExtraDataFailed(code);
            reportRejection(code, ticket);
        });
}

// All or nothing: with the PDF kept but the EPUB not, it returns false and getBookExtraData asks
// the store.
bool BookController::installKeptDetailsOfKeptBook(BookData* book)
{
    const KeptBooks books(keptBooksFolder());
    if (!books.hasBook(book->bookId()))
        return false;
    QString store;
    const QJsonValue details = keptLibrary().loadDetails(book->bookId(), &store);
    if (details.isUndefined())
        return false;
    BookExtraData* extra = StoreParsers::extraData(details, book, store);
    // Only when every format it may open is kept: another one would need a fresh link.
    bool allKept = extra != nullptr;
    for (const BookData_Product* product : extra ? extra->productList() : QList<BookData_Product*>()) {
        // Only the formats the desktop reads (PDF, EPUB and their second editions) count.
        if (ShelfModel::formatOf(product->formatId()) != ShelfModel::AllFormats && !books.find(KeptBooks::key(book->bookId(), product->productId())).isValid())
            allKept = false;
    }
    if (!allKept) {
        // Nobody else has seen these details yet, so they can be deleted at once.
        delete extra;
        return false;
    }
    qDebug() << "the book is kept on this computer: its kept details serve, no request [BC-KD]";
    replaceExtraData(book, extra);
    return true;
}

// Does not check which formats are kept, unlike installKeptDetailsOfKeptBook, so it serves only as
// the fallback when the store cannot be reached.
bool BookController::installKeptDetails(BookData* book)
{
    QString store;
    const QJsonValue details = keptLibrary().loadDetails(book->bookId(), &store);
    if (details.isUndefined())
        return false;
    BookExtraData* extra = StoreParsers::extraData(details, book, store);
    replaceExtraData(book, extra);
    return true;
}

// The book gets its new details before the old ones are scheduled for deletion, so it does not
// point at a dying object. Null removes them; passing the current object again deletes nothing.
void BookController::replaceExtraData(BookData* book, BookExtraData* extraData)
{
    BookExtraData* previous = book->extraData();
    book->setExtraData(extraData);
    if (previous && previous != extraData)
        previous->deleteLater();
}

void BookController::cancelGetBookExtraData()
{
    dropContext(m_detailsContext);
    emit getBookExtraDataFailed(0);
}

// Looks through the library first, then the store's search hits; null when neither has the id. The
// book stays owned by the controller.
BookData* BookController::getBookDataById(qlonglong id)
{
    for (const QVector<BookData*>* list : {&m_books, &m_storeHits}) {
        for (BookData* book : *list) {
            if (book->bookId() == id)
                return book;
        }
    }
    return nullptr;
}

bool BookController::holds(const BookData* book) const
{
    // Compares addresses only, so the book itself is not read; the cast just satisfies contains().
    return m_books.contains(const_cast<BookData*>(book)) || m_storeHits.contains(const_cast<BookData*>(book));
}

QVector<BookData*> BookController::localHits(const QString& text) const
{
    const QString needle = common::TextFold::key(text);
    QVector<BookData*> hits;
    for (BookData* book : m_books) {
        // Both sides are folded the same way before comparing. A text that folds to nothing
        // matches every book, and people are looked at only until one matches.
        bool hit = needle.isEmpty() || common::TextFold::key(book->name()).contains(needle);
        for (int i = 0; !hit && i < book->peopleList().size(); ++i)
            hit = common::TextFold::key(book->peopleList().at(i)->name()).contains(needle);
        if (hit)
            hits.append(book);
    }
    return hits;
}

void BookController::showRows(const QVector<BookData*>& rows)
{
    // Equal rows skip the reset, which would make the view rebuild its items.
    if (rows == m_rows)
        return;
    m_rows = rows;
    m_model->reset(m_rows);
}

// Merges by book id. With rows A and B and an answer of B, C and D, where C is in the library and
// D is not, the rows become A, B, C, D. The fresh B and C are discarded for the objects already
// held, and D joins m_storeHits.
void BookController::addStoreHits(const QVector<BookData*>& fresh)
{
    QVector<BookData*> rows = m_rows;
    for (BookData* book : fresh) {
        BookData* known = getBookDataById(book->bookId());
        if (known) {
            book->deleteLater();
            if (!rows.contains(known))
                rows.append(known);
            continue;
        }
        m_storeHits.append(book);
        rows.append(book);
    }
    // Rows are only ever added here, so an equal size means equal rows; the call then just ends
    // the view's fetch.
    if (rows.size() == m_rows.size()) {
        m_model->appendMoreData(m_rows);
        return;
    }
    // New rows after the local ones: the covers on the shelves stay.
    m_rows = rows;
    m_model->appendMoreData(m_rows);
}

void BookController::dropStoreHits()
{
    if (m_storeHits.isEmpty())
        return;
    // No row may keep a book that goes.
    QVector<BookData*> rows;
    // Library books keep their places; only the store's extra hits are taken out.
    for (BookData* book : qAsConst(m_rows)) {
        if (!m_storeHits.contains(book))
            rows.append(book);
    }
    showRows(rows);
    for (BookData* book : qAsConst(m_storeHits))
        book->deleteLater();
    m_storeHits.clear();
}

// Makes the controller the parent, after which the caller must either list the books or delete
// them. A payload of another type yields an empty list.
QVector<BookData*> BookController::adoptBooks(const Response& resp)
{
    const QList<BookData*> list = resp.data.value<QList<BookData*>>();
    for (BookData* book : list)
        book->setParent(this);
    return list.toVector();
}

// Leaves the JSON, the store address and the signals to followUser, its caller.
void BookController::clearBooks()
{
    m_rows.clear();
    m_model->reset({});
    for (BookData* book : qAsConst(m_storeHits))
        book->deleteLater();
    m_storeHits.clear();
    for (BookData* book : qAsConst(m_books))
        book->deleteLater();
    m_books.clear();
}

QObject* BookController::replaceContext(QPointer<QObject>& slot)
{
    // The old context is only scheduled for deletion, so the new one cannot get the same address
    // and the callbacks can tell the two apart.
    dropContext(slot);
    slot = new QObject(&m_net);
    return slot.data();
}

// Uses deleteLater because callbacks drop their own context while running. The slot is cleared at
// once, as it would otherwise hold the old object until the event loop deletes it.
void BookController::dropContext(QPointer<QObject>& slot)
{
    if (slot)
        slot->deleteLater();
    slot.clear();
}
