#pragma once

#include "account/UserController.h"
#include "data/BookData.h"
#include "library/BookModel.h"
#include "library/KeptLibrary.h"
#include "store/NetController.h"

#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QSortFilterProxyModel>

class KeptDownloads;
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
    // The shelves are the list kept on this computer, not (yet) confirmed by the store.
    Q_PROPERTY(bool showingKeptList READ showingKeptList NOTIFY showingKeptListChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    // The last list request failed while books stayed on the shelves.
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    // Books downloaded for later (KeptDownloads).
    Q_PROPERTY(QObject* downloads READ downloads CONSTANT)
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
    bool showingKeptList() const { return m_showingKept; }
    bool offline() const { return m_offline; }
    QObject* downloads() const;
    // What is kept for the signed-in user (nothing before the user is known).
    KeptLibrary keptLibrary() const;

    Q_INVOKABLE void getBookList();
    Q_INVOKABLE void cancelGetBookList();
    Q_INVOKABLE void searchBook(QString text);
    Q_INVOKABLE void getBookExtraData(BookData* book);
    Q_INVOKABLE void cancelGetBookExtraData();
    Q_INVOKABLE BookData* getBookDataById(qlonglong id);
    // Shows the user's kept list when no list is shown yet; true when it showed one.
    Q_INVOKABLE bool showKeptList();
    // Forgets the list, the details and the books kept on this computer for the user.
    // The shelves stay until the next refresh.
    Q_INVOKABLE bool removeKeptCopies();
    Q_INVOKABLE bool keptListPresent() const { return keptLibrary().hasList(); }
    // Where the user's book files are kept; empty before the user is known.
    Q_INVOKABLE QString keptBooksFolder() const;
    // The shelves' "on this computer" marks follow the book folder as it is now.
    Q_INVOKABLE void updateKeptMarks();
    Q_INVOKABLE bool hasKeptCopy(qlonglong bookId) const;
    Q_INVOKABLE bool hasKeptProduct(qlonglong bookId, qlonglong productId) const;
    // Removes every kept copy of the book (its list entry and details stay).
    Q_INVOKABLE void removeKeptBook(qlonglong bookId);
    // The space the user's kept copies take, and its limit: the setting in MiB (-1 for the
    // default) and what the default comes to now, in bytes.
    Q_INVOKABLE qlonglong keptBytes() const;
    Q_INVOKABLE qlonglong keptLimitMiB() const;
    Q_INVOKABLE qlonglong defaultKeptLimit() const;
    // Takes effect at once: the least recently read copies go until the rest fit, never
    // those of a book open now.
    Q_INVOKABLE void setKeptLimitMiB(qlonglong mib);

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
    void showingKeptListChanged();
    void offlineChanged();
    void searchTextChanged();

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
    void installList(const QVector<BookData*>& books, const QJsonArray& json, const QString& storeBaseUrl);
    void keepList() const;
    void setShowingKept(bool kept);
    void setOffline(bool offline);
    // Another account's books never stay on the shelves.
    void followUser();
    bool installKeptDetails(BookData* book);
    // A book whose every readable format is kept complete opens from its copies: its kept
    // details serve without asking the store (the copies need no fresh link).
    bool installKeptDetailsOfKeptBook(BookData* book);
    // Books of the library whose title or people hold the text, folded as a reader types.
    QVector<BookData*> localHits(const QString& text) const;
    // The model shows rows; the store's hits that are not rows of the library are kept here.
    void showRows(const QVector<BookData*>& rows);
    void dropStoreHits();
    void addStoreHits(const QVector<BookData*>& fresh);
    bool holds(const BookData* book) const;
    void replaceExtraData(BookData* book, BookExtraData* extraData);
    static int bookCount(QQmlListProperty<BookData>* list);
    static BookData* bookAt(QQmlListProperty<BookData>* list, int index);

    NetController m_net;
    QPointer<UserController> m_userController; // not owned
    QVector<BookData*> m_books;                // children of this object, in store order
    BookModel* m_model;                        // child
    KeptDownloads* m_downloads;                // child
    QSortFilterProxyModel* m_filteredModel;    // child, filters on the model's "name" role
    QString m_searchText;
    // The store's elements the books were built from, in the same order: an answer equal to
    // them changes nothing on the shelves.
    QJsonArray m_booksJson;
    // The address of the store that sent them; their links were checked against it.
    QString m_booksStoreUrl;
    QVector<BookData*> m_rows;      // what the model shows: the library, or a search's hits
    QVector<BookData*> m_storeHits; // children: the store's search hits outside the library
    qint64 m_booksUserId = 0;
    bool m_showingKept = false;
    bool m_offline = false;
    bool m_listFailedWithoutTicket = false;
    // Request contexts, children of m_net. The list slot serves first and further pages.
    QPointer<QObject> m_listContext;
    QPointer<QObject> m_detailsContext;
};
