#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>

// A raw HTTP/1.1 server on 127.0.0.1 in the test's own event loop: records every request
// byte for byte and answers with canned responses by path.
class RecordingServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // as sent, query included
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct Reply
    {
        int status = 200;
        QByteArray body = "{}";
        bool hold = false; // never answer
    };

    explicit RecordingServer(QObject* parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString& path) const;
    void setReply(const QByteArray& path, const Reply& reply) { m_replies.insert(path, reply); }

    QList<Request> requests;

signals:
    void requestReceived();

private:
    void onConnection();

    QTcpServer m_server;
    QHash<QByteArray, Reply> m_replies;
};
