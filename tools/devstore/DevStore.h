#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

// A local store server on 127.0.0.1 that speaks the store's API (sign-in, verify, user,
// library, details), serves the book files and covers with Range support and the release
// feed. Its data is a folder: store.json (users and books), versions.json (release feed)
// and files/ (what the links point at); the tickets it gave out are kept in tickets.json
// there, so a restarted server still knows its sessions. The README describes it.
// The server answers on its own threads; every public function may be called from any
// thread (the state is guarded by one mutex inside).
class DevStore
{
public:
    // A failure the server plays on API and feed requests whose target (path with its
    // query, as sent) contains pathPart (every such request when empty): wait delayMs, then
    // drop the connection, or answer status (when not 0), or answer the raw body when
    // hasBody (status 200 unless status is set), for broken answers. streamBytes answers 200
    // with that many bytes of filler (-1: a chunked answer that never ends), a chunk of 64 KiB
    // every streamPauseMs, for answers too large or too long. With files the fault also plays
    // on the served files (covers, avatars, books).
    struct Fault
    {
        int status = 0;
        int delayMs = 0;
        bool drop = false;
        QString pathPart;
        bool hasBody = false;
        QByteArray body;
        QByteArray contentType = "text/html";
        qint64 streamBytes = 0;
        int streamPauseMs = 0;
        bool files = false;
    };

    // One request as the server saw it; header names in lower case.
    struct Received
    {
        QString method;
        QString path;   // without the query
        QString target; // as sent, query included
        QMap<QString, QString> headers;
        QByteArray body;
    };

    explicit DevStore(const QString& dataDir);
    ~DevStore();
    DevStore(const DevStore&) = delete;
    DevStore& operator=(const DevStore&) = delete;

    // Loads the folder (writing the default library first when it has no store.json) and
    // listens on 127.0.0.1:port (0: a free port).
    bool start(quint16 port = 0, QString* error = nullptr);
    void stop();
    bool isRunning() const;

    quint16 port() const;
    QString baseUrl() const;   // http://127.0.0.1:N/fa_IR/
    QString updateUrl() const; // http://127.0.0.1:N/desktop/windows/x86/repo/
    QString filesUrl() const;  // http://127.0.0.1:N/files/
    QString dataDir() const;

    // Every sign-in then uses this code instead of a random one (empty: random again).
    void setFixedCode(const QString& code);
    // The last code handed out (also written to <data>/last-code.txt).
    QString lastCode() const;
    // Console output of codes and requests.
    void setQuiet(bool quiet);

    void setFault(const Fault& fault);
    void clearFault();

    // Every ticket given out so far stops being valid (401), as when sessions expire.
    void forgetTickets();
    // Tickets older than this are answered 401 (0: they never expire).
    void setTicketLifetimeMs(qint64 lifetimeMs);
    int ticketCount() const;

    // Without --data: "lumelo-devstore" in the user's cache folder.
    static QString defaultDataDir();

    QList<Received> received() const;
    void clearReceived();

    // Re-reads store.json and versions.json.
    bool reload(QString* error = nullptr);

    static constexpr int CodeLength = 6;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};
