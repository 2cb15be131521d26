/*
 * Lets a later start of the program pass its URLs to the one that runs already, over a local
 * socket. The later start calls handOver() with the path from socketPath(), blocks until it is
 * answered and ends on true; on false it goes on and calls listen(). The listening side works from
 * the event loop: onConnection() gathers a request, answers it and emits received().
 */
#include "shell/SingleInstance.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// A request no longer than this; more is not a start of ours.
const qint64 MaxRequestBytes = 1024 * 1024;
} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath(const QString& runtimeDir)
{
    const QString dir = runtimeDir.isEmpty() ? qEnvironmentVariable("XDG_RUNTIME_DIR") : runtimeDir;
    if (dir.isEmpty())
        return QString();
    struct stat info;
    // The mask 077 picks the rights of group and others: 0700 gives 0 and passes, 0755 leaves 055
    // and is refused. The empty path returned then makes both handOver() and listen() give up at
    // once.
    if (::stat(QFile::encodeName(dir).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::getuid() || (info.st_mode & 077) != 0) {
        qWarning().noquote() << QStringLiteral("the runtime folder %1 is not the user's own; no single program [52SI01]").arg(dir);
        return QString();
    }
    return QDir(dir).filePath(QStringLiteral("lumelo.socket"));
}

bool SingleInstance::handOver(const QString& path, const QList<QUrl>& urls)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(HandOverTimeoutMs))
        return false;
    // Two URLs are sent as "u1\nu2\n\n", none as a single "\n"; the empty line tells the receiver
    // that the request is complete.
    QByteArray request;
    for (const QUrl& url : urls)
        request += url.toString(QUrl::FullyEncoded).toUtf8() + '\n';
    request += '\n';
    socket.write(request);
    if (!socket.waitForBytesWritten(HandOverTimeoutMs))
        return false;
    // The answer may arrive in pieces, so this waits for a whole line. The time limit applies to
    // each wait, not to the sum.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(HandOverTimeoutMs))
            return false;
    }
    return socket.readLine() == "ok\n";
}

bool SingleInstance::listen(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path)) {
        // Another program may have started at the same moment and be listening already.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(HandOverTimeoutMs)) {
            qWarning().noquote() << QStringLiteral("another program listens at %1 [52SI03]").arg(path);
            return false;
        }
        // Nobody answers there: a crashed program's socket.
        qInfo().noquote() << QStringLiteral("taking over the socket a program left behind: %1").arg(path);
        QLocalServer::removeServer(path);
    }
    // A repeated call replaces the earlier server; deleting the null pointer of a first call does
    // nothing.
    delete m_server;
    m_server = new QLocalServer(this);
    // The option takes effect when the socket is created, so it has to come before listen().
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        qWarning().noquote() << QStringLiteral("can't listen at %1 [52SI02]: %2").arg(path, m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    // Said once the event loop runs, when later starts get their answer.
    QTimer::singleShot(0, this, [path] { qInfo().noquote() << QStringLiteral("listening for later starts at %1").arg(path); });
    return true;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::onConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > MaxRequestBytes) {
                socket->abort();
                return;
            }
            // The request ends with an empty line.
            const QByteArray all = socket->peek(socket->bytesAvailable());
            // The bytes were only peeked at, so an unfinished request stays in the socket and is
            // looked at again, longer, on the next readyRead. A lone "\n" is the request without
            // books.
            if (!all.endsWith("\n\n") && all != "\n")
                return;
            socket->readAll();
            QList<QUrl> urls;
            for (const QByteArray& line : all.split('\n')) {
                if (line.isEmpty())
                    continue;
                // A line that is not a strictly valid URL is left out; the others still count, and
                // the answer is "ok" either way.
                const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
                if (url.isValid())
                    urls.append(url);
            }
            // The answer goes out before the signal, so the later start need not wait while the
            // books are opened.
            socket->write("ok\n");
            socket->flush();
            emit received(urls);
        });
    }
}
