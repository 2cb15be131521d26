/*
 * Accepts connections in the event loop it lives in, gathers bytes until a request's headers and
 * body are complete, and appends the parsed result to requests. The reply is then looked up by
 * path and written, and the connection closes; a held reply leaves it open and silent. Nothing
 * moves unless that event loop runs.
 */
#include "RecordingServer.h"

#include <QTcpSocket>

RecordingServer::RecordingServer(QObject* parent)
    : QObject(parent)
{
    // Port 0 lets the system pick a free port, which url() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &RecordingServer::onConnection);
}

QString RecordingServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void RecordingServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // One buffer per connection, kept alive by the lambda, since a request can arrive in
        // pieces.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer]() {
            *buffer += socket->readAll();
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request request;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            request.path = request.target.split('?').value(0);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines.at(i).indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
            }
            const int length = request.headers.value("content-length", "0").toInt();
            // Each readyRead parses afresh until all is in: 100 bytes of headers with a length of
            // 20 need 124.
            if (buffer->size() < end + 4 + length)
                return;
            request.body = buffer->mid(end + 4, length);
            buffer->clear();
            requests.append(request);
            // A path without a reply set gets the default one, 200 with {}.
            const Reply reply = m_replies.value(request.path);
            emit requestReceived();
            if (reply.hold)
                return;
            QByteArray answer = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
            answer += "Content-Type: application/json\r\nConnection: close\r\n";
            answer += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
            if (request.method != "HEAD")
                answer += reply.body;
            socket->write(answer);
            socket->disconnectFromHost();
        });
    }
}
