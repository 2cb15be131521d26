#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>

#include <functional>

class BookModel;
class FileReader;

// Downloads a book into the user's book folder without opening it, for reading later without
// the network: the file reader's own road (the part, its resume and lock, the copy made once
// whole), with no reader of its bytes. The shelves show each download's share on its cover
// (BookModel's downloadProgress role). Cancel stops it and keeps the part, which a later
// download or open goes on from.
// GUI thread.
class KeptDownloads : public QObject
{
    Q_OBJECT

public:
    using FolderSource = std::function<QString()>;

    KeptDownloads(BookModel* model, FolderSource folder, QObject* parent = nullptr);
    ~KeptDownloads() override;

    // False when the book is downloading already, or there is no user's folder.
    Q_INVOKABLE bool start(qlonglong bookId, qlonglong productId, const QUrl& link);
    Q_INVOKABLE void cancel(qlonglong bookId);
    // Every download ends (as at sign-out).
    void cancelAll();
    Q_INVOKABLE bool isDownloading(qlonglong bookId) const { return m_running.contains(bookId); }

signals:
    void finished(qlonglong bookId);
    void failed(qlonglong bookId);

private:
    void end(qint64 bookId);

    BookModel* m_model; // not owned
    FolderSource m_folder;
    QHash<qint64, FileReader*> m_running; // children
};
