/*
 * Opens a book from a local file, a kept copy or the network and publishes it as one QIODevice
 * that lives on a thread of its own. setUrl drops what was open, settles the type and picks the
 * source; the local and remote paths meet in publish, which sets the device and the state before
 * emitting loaded. Remote answers come back as signals carrying the serial of their load, and
 * release raises the serial so that late ones are ignored. setKept has to come before setUrl,
 * since opening uses the folder and key set at that time.
 */
#include "filereader/FileReader.h"

#include "store/ServerSettings.h"

#include "filereader/BookType.h"
#include "filereader/KeptBooks.h"
#include "filereader/KeptRefresh.h"
#include "filereader/RemoteSource.h"

#include <common/CacheDevice.h>
#include <common/DeviceThread.h>

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {
const QString ContainerType = QStringLiteral("zel");
} // namespace

FileReader::FileReader(QObject* parent)
    : QObject(parent)
{
}

FileReader::~FileReader()
{
    release();
    setKept(QString(), QString(), false);
}

void FileReader::setUseCacheForLocalFiles(bool use)
{
    if (m_useCacheForLocalFiles == use)
        return;
    // Takes effect at the next open; a file that is already published keeps the device it has.
    m_useCacheForLocalFiles = use;
    emit useCacheForLocalFilesChanged();
}

void FileReader::setKept(const QString& folder, const QString& key, bool checkKept)
{
    // The old hold is given back before the fields change, because it needs the old folder and
    // key. A folder without a key, or a key without a folder, counts as neither; the destructor
    // uses this to give back the last hold.
    if (!m_keptKey.isEmpty())
        KeptBooks(m_keptFolder).release(m_keptKey);
    m_keptFolder = key.isEmpty() ? QString() : folder;
    m_keptKey = folder.isEmpty() ? QString() : key;
    m_checkKept = checkKept;
    // Its copy is not removed for space while this reader may read it.
    if (!m_keptKey.isEmpty())
        KeptBooks(m_keptFolder).hold(m_keptKey);
}

void FileReader::setUrl(const QUrl& url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit urlChanged();
    if (url.isEmpty())
        return;
    if (!url.isValid())
        qCritical() << "the given url is not valid";

    // Comes before the new state is set, so that signals of the previous load can no longer change
    // the state, type or failure of this one.
    release();
    setFailure(NoFailure, 0);
    setState(Loading);
    setMime(QString());
    const QString name = url.fileName(QUrl::FullyDecoded);
    QString mime = ContainerType;
    // The store's container is known by the end of the name alone: "book.zel" gets the type "zel"
    // without asking the database.
    if (!name.endsWith(QLatin1String("zel"))) {
        // The database gives every HTTP URL the default type: judge remote files by their name.
        const QMimeDatabase database;
        mime = url.isLocalFile() ? database.mimeTypeForUrl(url).name()
                                 : database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
        // A local book whose name does not say what it is (no suffix, a wrong one) is known by its start.
        if (url.isLocalFile() && mime != QLatin1String("application/pdf")
            && mime != QLatin1String("application/epub+zip")) {
            // A PDF saved as "novel" is recognised here by its first 1024 bytes. If the content
            // says nothing either, or the file does not open, the database's answer stays.
            QFile file(url.toLocalFile());
            if (file.open(QIODevice::ReadOnly)) {
                const QString byContent = BookType::fromBytes(file.read(BookType::HeadBytes));
                if (!byContent.isEmpty())
                    mime = byContent;
            }
        }
    }
    // Set before opening, because openRemote passes m_mime on to the RemoteSource.
    setMime(mime);

    if (url.isLocalFile())
        openLocal(url.toLocalFile());
    else if (!openKept())
        openRemote();
}

bool FileReader::openKept()
{
    const KeptBooks books(m_keptFolder);
    m_keptDropped = false;
    const KeptBooks::Copy copy = books.find(m_keptKey, &m_keptDropped);
    // False sends setUrl on to openRemote, so a missing or unreadable copy costs a download and
    // not a failure.
    if (!copy.isValid())
        return false;
    if (!QFileInfo(copy.path).isReadable())
        return false;
    setMime(copy.mime);
    m_keptCopy = true;
    qDebug() << "the book opens from its copy on this computer [31FR20]";
    // The same identity as the remote file's, so what was worked out from it stays.
    const QUrl address = m_url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    openLocal(copy.path, QStringLiteral("remote\n%1\n%2").arg(address.toString(QUrl::FullyEncoded), copy.version()));
    // openLocal has already reported this failure through loadFailed. Returning false would start
    // a download for a load that listeners were told has ended.
    if (!m_local)
        return true; // failed as a local file does
    // Off the GUI thread: the record's write waits for the disk, and the first page should not.
    m_thread->post([folder = m_keptFolder, copy] { KeptBooks(folder).touch(copy); });
    if (m_checkKept) {
        QIODevice* local = m_local;
        // Created on the device's thread because a QObject must be made in the thread its parent
        // lives in. As a child of the device it also goes away with it. The timeout is read here,
        // on the calling thread, and passed by value.
        m_thread->post([local, url = m_url, folder = m_keptFolder, copy, timeout = ServerSettings::transferTimeoutMs()] {
            auto* refresh = new KeptRefresh(url, folder, copy, timeout, local);
            refresh->start();
        });
    }
    return true;
}

void FileReader::openLocal(const QString& path, const QString& identity)
{
    // Opened here, so that the file loads at once, then handed to a thread of its own.
    auto* file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        qDebug() << file->errorString();
        delete file;
        qCritical() << "can not open file";
        setFailure(LocalFailure, 0);
        setState(NotLoaded);
        emit loadFailed();
        return;
    }
    QIODevice* device = file;
    if (m_useCacheForLocalFiles) {
        auto* cache = new common::CacheDevice(file, LocalCacheBytes, CacheBlockBytes);
        // The cache becomes the parent of the file, so deleting the cache also deletes the file,
        // and moving it to the thread takes the file along.
        file->setParent(cache);
        if (!cache->open(QIODevice::ReadOnly)) {
            qDebug() << cache->errorString();
            delete cache;
            qCritical() << "can not open file (2)";
            setFailure(LocalFailure, 0);
            setState(NotLoaded);
            emit loadFailed();
            return;
        }
        device = cache;
    }
    // The thread is made only after everything has opened, so the failure paths above leave no
    // thread or m_local behind; openKept tests m_local for this.
    m_thread = common::DeviceThread::create(QStringLiteral("book"));
    device->moveToThread(m_thread);
    m_local = device;
    const QFileInfo info(file->fileName());
    // Size and modification time are part of the identity, so a file changed under the same path
    // counts as another one. A kept copy passes its own identity instead.
    m_identity = !identity.isEmpty() ? identity
                                     : QStringLiteral("file\n%1\n%2\n%3")
                                           .arg(info.absoluteFilePath())
                                           .arg(info.size())
                                           .arg(info.lastModified().toMSecsSinceEpoch());
    setReceived(file->size(), file->size());
    publish(device);
}

void FileReader::openRemote()
{
    m_thread = common::DeviceThread::create(QStringLiteral("book"));
    auto* remote = new RemoteSource(m_url, m_mime, ServerSettings::transferTimeoutMs(), m_keptFolder, m_keptKey);
    remote->moveToThread(m_thread);
    m_remote = remote;
    // Signals from the other thread are queued, and one already queued can still arrive after
    // release has disconnected the source. Comparing this copy with m_serial tells such a leftover
    // from the current load.
    const int serial = m_serial;
    connect(remote, &RemoteSource::published, this,
            [this, serial](QIODevice* device, const QString& mime, const QString& version) {
        if (serial != m_serial)
            return;
        setMime(mime);
        m_identity.clear();
        if (!version.isEmpty()) {
            // The query of a store link is a ticket that changes with every download.
            const QUrl address = m_url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
            // Both values go into one arg call, so an escape such as %20 in the encoded address is
            // not taken for a place marker. Without a version the identity stays empty, as the
            // address alone cannot tell whether the content changed.
            m_identity = QStringLiteral("remote\n%1\n%2").arg(address.toString(QUrl::FullyEncoded), version);
        }
        publish(device);
    });
    connect(remote, &RemoteSource::captureFailed, this, [this, serial](int failure, int status) {
        if (serial != m_serial)
            return;
        setFailure(Failure(failure), status);
        setState(NotLoaded);
        qDebug() << "capturing header failed [141847651]";
        emit loadFailed();
    });
    connect(remote, &RemoteSource::openFailed, this, [this, serial](const QString& why) {
        if (serial != m_serial)
            return;
        if (!why.isEmpty())
            qDebug() << why;
        release();
        setFailure(LocalFailure, 0);
        setState(NotLoaded);
        emit loadFailed();
    });
    connect(remote, &RemoteSource::failed, this, [this, serial](const QString& message, int failure, int status) {
        if (serial != m_serial)
            return;
        setFailure(Failure(failure), status);
        onRemoteFailed(message);
    });
    connect(remote, &RemoteSource::linkExpired, this, [this, serial](int status) {
        if (serial != m_serial)
            return;
        setFailure(LinkExpired, status);
        emit linkExpired();
    });
    connect(remote, &RemoteSource::progress, this, [this, serial](qint64 received, qint64 total) {
        if (serial == m_serial)
            setReceived(received, total);
    });
    connect(remote, &RemoteSource::kept, this, [this, serial] {
        if (serial == m_serial)
            emit kept();
    });
    // Started only after all the connections are made, so no signal is missed.
    m_thread->post([remote] { remote->start(); });
}

void FileReader::renewLink(const QUrl& url)
{
    // Accepted only while an expired link is waiting for a new one. setUrl would not do here: it
    // releases the source, while relinking keeps the device, the serial and the connections.
    if (!m_remote || m_failure != LinkExpired || url.isEmpty())
        return;
    // The same file at another address: what is open stays.
    m_url = url;
    emit urlChanged();
    setFailure(NoFailure, 0);
    RemoteSource* remote = m_remote;
    m_thread->post([remote, url] { remote->relink(url); });
}

void FileReader::setFailure(Failure failure, int status)
{
    // Stored before the comparison, so the status is right when failureChanged arrives and also
    // changes without a signal when the failure stays the same, as from 404 to 500.
    m_httpStatus = status;
    if (m_failure == failure)
        return;
    m_failure = failure;
    emit failureChanged();
}

void FileReader::onRemoteFailed(const QString& message)
{
    // A load that has already ended is not reported a second time.
    if (m_state == NotLoaded)
        return;
    qCritical().noquote() << QStringLiteral("the book file stopped downloading [31FR17]: %1").arg(message);
    // A published device stays: whoever reads it learns of the failure from its reads.
    if (m_state == Loading)
        release();
    setState(NotLoaded);
    emit loadFailed();
}

void FileReader::publish(QIODevice* device)
{
    if (m_device != device) {
        m_device = device;
        emit deviceChanged();
    }
    setState(Loaded);
    emit loaded();
}

void FileReader::release()
{
    // Raised even when nothing is open, so every release ends the validity of earlier serials.
    ++m_serial;
    m_device = nullptr;
    m_keptCopy = false;
    m_identity.clear();
    if (!m_thread)
        return;
    // Closed now on their thread; deleted there once no reader holds the thread.
    QObject* kept = nullptr;
    if (m_remote) {
        RemoteSource* remote = m_remote;
        disconnect(remote, nullptr, this, nullptr);
        // Posted because the source lives on that thread and must be closed there. The pointer is
        // copied first, since the member is cleared below, before the call may have run.
        m_thread->post([remote] { remote->close(); });
        kept = remote;
    } else if (m_local) {
        QIODevice* local = m_local;
        m_thread->post([local] { local->close(); });
        kept = local;
    }
    m_thread->release(kept);
    m_thread = nullptr;
    m_remote = nullptr;
    m_local = nullptr;
    setReceived(0, 0);
}

void FileReader::setReceived(qint64 received, qint64 total)
{
    // One signal covers both numbers, so a change of the total alone is announced too.
    if (received == m_receivedBytes && total == m_totalBytes)
        return;
    m_receivedBytes = received;
    m_totalBytes = total;
    emit receivedBytesChanged();
}

void FileReader::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void FileReader::setMime(const QString& mime)
{
    if (m_mime == mime)
        return;
    m_mime = mime;
    emit mimeChanged();
}

