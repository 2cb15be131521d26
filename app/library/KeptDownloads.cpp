/*
 * Runs one FileReader per book id, owned by this object and listed in m_running until its download
 * ends. The reader's signals carry byte counts to the model's progress role and the outcome to
 * finished or failed. Completion, failure and cancelling all go through end(), which forgets the
 * reader and then clears the model's mark.
 */
#include "library/KeptDownloads.h"

#include "filereader/FileReader.h"
#include "filereader/KeptBooks.h"
#include "library/BookModel.h"

#include <QtDebug>

KeptDownloads::KeptDownloads(BookModel* model, FolderSource folder, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_folder(std::move(folder))
{
}

KeptDownloads::~KeptDownloads()
{
    // end() still writes to m_model here, so the model must outlive this object while downloads
    // run.
    cancelAll();
}

bool KeptDownloads::start(qlonglong bookId, qlonglong productId, const QUrl& link)
{
    const QString folder = m_folder ? m_folder() : QString();
    if (m_running.contains(bookId) || folder.isEmpty() || link.isEmpty() || link.isLocalFile())
        return false;
    auto* reader = new FileReader(this);
    m_running.insert(bookId, reader);
    m_model->setDownloadProgress(bookId, 0);
    connect(reader, &FileReader::receivedBytesChanged, this, [this, bookId, reader] {
        // Without a known total there is no share to show and the mark stays as it was; 50 of 200
        // bytes gives 0.25.
        if (reader->totalBytes() > 0)
            m_model->setDownloadProgress(bookId, double(reader->receivedBytes()) / double(reader->totalBytes()));
    });
    connect(reader, &FileReader::kept, this, [this, bookId] {
        qDebug() << "a book was downloaded for later [KD-OK]" << bookId;
        end(bookId);
        emit finished(bookId);
    });
    connect(reader, &FileReader::loadFailed, this, [this, bookId] {
        qWarning() << "a book could not be downloaded for later [KD-F1]" << bookId;
        end(bookId);
        emit failed(bookId);
    });
    reader->setKept(folder, KeptBooks::key(bookId, productId), false);
    reader->setUrl(link);
    // A copy that was kept already opens from the disk: nothing to download.
    if (reader->keptCopy()) {
        end(bookId);
        emit finished(bookId);
    }
    return true;
}

void KeptDownloads::cancel(qlonglong bookId)
{
    if (m_running.contains(bookId))
        end(bookId);
}

void KeptDownloads::cancelAll()
{
    // end() removes entries from m_running, so the loop walks a copy of the keys.
    const QList<qint64> ids = m_running.keys();
    for (qint64 id : ids)
        end(id);
}

void KeptDownloads::end(qint64 bookId)
{
    FileReader* reader = m_running.take(bookId);
    if (!reader)
        return;
    // The reader lives on until the event loop deletes it; once disconnected, its late signals
    // cannot end a newer download of the same book.
    disconnect(reader, nullptr, this, nullptr);
    // Not inside the reader's own signal.
    reader->deleteLater();
    m_model->setDownloadProgress(bookId, -1);
}
