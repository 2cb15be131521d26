/*
 * Fetches the store's book list page by page, owns the loaded books and shows them through a model
 * with a name filter on top. A request carries a context object; one is held for the list and one
 * for details, and an answer whose context is no longer the held one is ignored. This is how a new
 * search or a cancel overrides a request under way. A first page replaces the books, a further
 * page adds to them, and details are attached to a book still in the list.
 */
#include "library/BookController.h"

#include <QDebug>
#include <QRegularExpression>

BookController::BookController(QObject* parent)
    : QObject(parent)
    , m_model(new BookModel(this))
    , m_filteredModel(new QSortFilterProxyModel(this))
{
    connect(m_model, &BookModel::fetchMoreRequested, this, &BookController::handleFetchMoreRequest);
    m_filteredModel->setSourceModel(m_model);
    m_filteredModel->setFilterRole(BookModel::NameRole);
}

BookController::~BookController()
{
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
    m_userController = userController;
    emit userControllerChanged();
}

QQmlListProperty<BookData> BookController::bookList()
{
    // QML can read this list but not change it, as just the count and at callbacks are supplied.
    // They find this controller again through list->object.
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
    requestFirstPage();
}

// Starts over from skip 0 with the current search text. Replacing the context also gives up a
// running fetch of more rows, whose page would belong to the old list.
void BookController::requestFirstPage()
{
    QObject* context = replaceContext(m_listContext);
    emit gettingBookList();
    issueListRequest(
        context, 0,
        [this, context](const Response& resp) {
            if (context != m_listContext)
                return;
            // Freed before the steps below, so that a fetch for more rows started by the model
            // reset is not turned away.
            dropContext(m_listContext);
            const QVector<BookData*> fresh = adoptBooks(resp);
            clearBooks();
            m_books = fresh;
            m_model->reset(m_books);
            m_filteredModel->invalidate();
            emit bookListChanged();
            emit getBookListSucceed();
        },
        [this, context, ticket = currentTicket()](int code, const Response&) {
            if (context != m_listContext)
                return;
            dropContext(m_listContext);
            emit getBookListFailed(code);
            reportRejection(code, ticket);
        });
}

void BookController::handleFetchMoreRequest()
{
    // A list request under way bars another: two fetches would skip the same number of books and
    // load a page twice.
    if (m_listContext || !m_userController)
        return;
    auto* context = new QObject(&m_net);
    m_listContext = context;
    // With 40 books held the store is asked to skip 40; the loaded books count, not the rows the
    // filter shows.
    issueListRequest(
        context, m_books.size(),
        [this, context](const Response& resp) {
            if (context != m_listContext)
                return;
            dropContext(m_listContext);
            m_books += adoptBooks(resp);
            m_model->appendMoreData(m_books);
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

// Empty without a user controller. The failure callbacks keep a copy made at sending, so a late
// 401 names the ticket it was about, not a newer one.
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

// Filters the loaded rows without waiting for the store's answer. "C++" becomes the pattern
// .*C\+\+.*, and an empty text gives .*.*, which matches every name. Without a user controller the
// text is kept for the next getBookList().
void BookController::searchBook(QString text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    if (m_userController)
        requestFirstPage();
    // The user types text, not a pattern: "C++" or "(" must still find the books the
    // store returns for it.
    m_filteredModel->setFilterRegularExpression(
        QRegularExpression(QStringLiteral(".*%1.*").arg(QRegularExpression::escape(text))));
    m_filteredModel->invalidate();
}

// Code 0 tells listeners of a cancel; it is emitted even when nothing was under way.
void BookController::cancelGetBookList()
{
    dropContext(m_listContext);
    emit getBookListFailed(0);
}

void BookController::getBookExtraData(BookData* book)
{
    if (!m_userController || !book)
        return;
    if (book->extraDataPresent()) {
        emit getBookExtraDataSucceed();
        return;
    }
    QObject* context = replaceContext(m_detailsContext);
    emit gettingBookExtraData();
    // Turns null if the book is deleted meanwhile; a book merely awaiting deletion is caught by
    // the m_books check.
    const QPointer<BookData> target(book);
    m_net.getBook(
        context, currentTicket(), book->bookId(),
        [this, context, target](const Response& resp) {
            if (context != m_detailsContext)
                return;
            dropContext(m_detailsContext);
            // The list may have been refreshed meanwhile: a book on its way out is not touched.
            if (!target || !m_books.contains(target.data())) {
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
            extra->setParent(target);
            replaceExtraData(target, extra);
            emit getBookExtraDataSucceed();
        },
        [this, context, target, ticket = currentTicket()](int code, const Response&) {
            if (context != m_detailsContext)
                return;
            dropContext(m_detailsContext);
            if (target && m_books.contains(target.data()))
                replaceExtraData(target, nullptr);
            emit getBookExtraDataFailed(code);
            reportRejection(code, ticket);
        });
}

// The book is switched to the new details before the old ones are released, and deleteLater()
// keeps those valid for code still running on them.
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

BookData* BookController::getBookDataById(qlonglong id)
{
    for (BookData* book : qAsConst(m_books)) {
        if (book->bookId() == id)
            return book;
    }
    return nullptr;
}

// Takes ownership by becoming the parent. A payload of another type yields an empty list.
QVector<BookData*> BookController::adoptBooks(const Response& resp)
{
    const QList<BookData*> list = resp.data.value<QList<BookData*>>();
    for (BookData* book : list)
        book->setParent(this);
    return list.toVector();
}

// The rows go first, so that the model holds no book awaiting deletion. deleteLater() lets
// handlers still using a book finish.
void BookController::clearBooks()
{
    m_model->reset({});
    for (BookData* book : qAsConst(m_books))
        book->deleteLater();
    m_books.clear();
}

QObject* BookController::replaceContext(QPointer<QObject>& slot)
{
    dropContext(slot);
    slot = new QObject(&m_net);
    return slot.data();
}

// The slot is null at once, while the object lives until the event loop deletes it; the comparison
// in the callbacks covers that gap.
void BookController::dropContext(QPointer<QObject>& slot)
{
    if (slot)
        slot->deleteLater();
    slot.clear();
}
