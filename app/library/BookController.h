#pragma once

#include "account/UserController.h"
#include "data/BookData.h"
#include "library/BookModel.h"
#include "store/NetController.h"

#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVector>

// The signed-in user's library: fetches it page by page, owns the books, feeds the model
// and a name filter, searches, fetches a book's formats on demand and looks books up by id.
// The ticket of every request is the user controller's current token.
// GUI thread only; store answers arrive through its event loop.
class BookController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(UserController* userController READ userController WRITE setUserController NOTIFY
                   userControllerChanged)
    Q_PROPERTY(QQmlListProperty<BookData> bookList READ bookList NOTIFY bookListChanged)
    Q_PROPERTY(BookModel* bookModel READ bookModel NOTIFY bookModelChanged)
    Q_PROPERTY(QSortFilterProxyModel* bookFilteredModel READ bookFilteredModel NOTIFY bookFilteredModelChanged)
    // errCode of the failure signals: 0 cancelled, 1-99 network (ServerSettings::timeoutErrorCode
    // after a stall), an HTTP status, Response::malformedAnswerCode or BookGoneCode.

public:
    static constexpr int PageSize = 10;
    // getBookExtraDataFailed code when the book left the list (a refresh) before its details
    // arrived. Outside 1-99 and the HTTP statuses.
    static constexpr int BookGoneCode = 1002;

    explicit BookController(QObject* parent = nullptr);
    ~BookController() override;

    UserController* userController() const { return m_userController; }
    void setUserController(UserController* userController);
    QQmlListProperty<BookData> bookList();
    const QVector<BookData*>& books() const { return m_books; }
    BookModel* bookModel() const { return m_model; }
    QSortFilterProxyModel* bookFilteredModel() const { return m_filteredModel; }
    QString searchText() const { return m_searchText; }

    Q_INVOKABLE void getBookList();
    Q_INVOKABLE void cancelGetBookList();
    Q_INVOKABLE void searchBook(QString text);
    Q_INVOKABLE void getBookExtraData(BookData* book);
    Q_INVOKABLE void cancelGetBookExtraData();
    Q_INVOKABLE BookData* getBookDataById(qlonglong id);

    // Development and tests point the controller at another store server.
    NetController& netController() { return m_net; }

signals:
    void gettingBookList();
    void getBookListSucceed();
    void getBookListFailed(int errCode);
    void gettingBookExtraData();
    void getBookExtraDataSucceed();
    void getBookExtraDataFailed(int errCode);
    void userControllerChanged();
    void bookListChanged();
    void bookModelChanged();
    void bookFilteredModelChanged();

private slots:
    void handleFetchMoreRequest();

private:
    QObject* replaceContext(QPointer<QObject>& slot);
    static void dropContext(QPointer<QObject>& slot);
    void requestFirstPage();
    void issueListRequest(QObject* context, int skip, NetController::SuccessCallback success,
                          NetController::FailureCallback failure);
    QString currentTicket() const;
    // A 401 ends the session through the user controller.
    void reportRejection(int code, const QString& ticket);
    QVector<BookData*> adoptBooks(const Response& resp);
    void clearBooks();
    void replaceExtraData(BookData* book, BookExtraData* extraData);
    static int bookCount(QQmlListProperty<BookData>* list);
    static BookData* bookAt(QQmlListProperty<BookData>* list, int index);

    NetController m_net;
    QPointer<UserController> m_userController; // not owned
    QVector<BookData*> m_books;                // children of this object, in store order
    BookModel* m_model;                        // child
    QSortFilterProxyModel* m_filteredModel;    // child, filters on the model's "name" role
    QString m_searchText;
    // Request contexts, children of m_net. The list slot serves first and further pages.
    QPointer<QObject> m_listContext;
    QPointer<QObject> m_detailsContext;
};
