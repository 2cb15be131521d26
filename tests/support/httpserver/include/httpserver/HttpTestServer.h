#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace testsupport {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// What the server received. Header names keep their case; look them up with header().
struct HttpRequest
{
    QByteArray method;
    QString path; // decoded, without the query
    QByteArray query; // raw, without "?"
    HttpHeaders headers;
    QByteArray body;

    // Case-insensitive; empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // The decoded value of one query item; empty when absent.
    QString queryItem(const QString& key) const;
};

struct HttpReply
{
    int status = 200;
    HttpHeaders headers;
    QByteArray body;
    QByteArray contentType = "text/plain";
    int delayMs = 0; // before the headers go out

    static HttpReply json(const QByteArray& jsonBytes, int status = 200);
    static HttpReply text(const QByteArray& body, int status = 200);
};

// How a served file behaves. Defaults: a well-behaved static file server.
struct HttpFileOptions
{
    bool ranges = true; // false: Range is ignored (200 with the whole body) and no "Accept-Ranges: bytes"
    qint64 bytesPerSecond = 0; // per response; 0 = as fast as possible
    qint64 dropAfterBytes = -1; // close the connection after that many body bytes of a response
    int dropResponses = 1; // how many GET responses are dropped that way (-1: all)
    bool wrongContentRange = false; // 206 whose Content-Range claims a start one byte later
    int headerDelayMs = 0; // before the headers of every response
    int changeAfterRequests = 0; // after that many requests the file changes (new bytes, ETag, Last-Modified); 0: never
    bool validators = true; // send ETag and Last-Modified
    bool changeDropsValidators = false; // the changed version comes without ETag and Last-Modified
    bool ifRange = true; // false: If-Range is ignored (a range of the changed file is served)
    int faultStatus = 0; // answer GET and HEAD with this status (no body) ...
    int faultAfterRequests = 0; // ... once that many requests were served normally ...
    int faultRequests = -1; // ... for that many requests (-1: all)
    qint64 stallAtByte = -1; // no response sends this byte: it stops there, connection open (20 s at most)
    QByteArray contentType = "application/octet-stream";
};

// A small HTTP/1.1 server on 127.0.0.1 for tests, benchmarks and local tools.
// It listens on its own threads, so a Qt test keeps its event loop free while the
// server answers. Files are served with HEAD, ranges and a set of faults; custom
// routes answer anything else (JSON APIs included).
//
// Thread use: configure routes from any thread (a mutex guards them); handlers and
// file responses run on the server's worker threads. A file request whose If-None-Match (or
// If-Modified-Since) names the served version is answered 304.
class HttpTestServer
{
public:
    using Headers = HttpHeaders;
    using Request = HttpRequest;
    using Reply = HttpReply;
    using FileOptions = HttpFileOptions;
    // Runs on a server thread.
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // Binds 127.0.0.1 (port 0: a free one) and starts listening. False when binding failed.
    bool start(quint16 port = 0);
    // Stops listening and ends running responses early; waits for the worker threads.
    void stop();
    bool isRunning() const;

    quint16 port() const;
    QUrl baseUrl() const; // "http://127.0.0.1:PORT"
    QUrl url(const QString& path) const; // path starts with "/"

    // Files: the path is the URL path ("/book.pdf"). Bytes are kept in memory; a local
    // file is read per response, so large files cost no memory.
    void serveBytes(const QString& path, const QByteArray& bytes, const FileOptions& options = FileOptions());
    void serveFile(const QString& path, const QString& localFile, const FileOptions& options = FileOptions());
    // Replaces the content of a served path: new ETag and Last-Modified.
    void replaceBytes(const QString& path, const QByteArray& bytes);
    // Every method on that path answers with status and body.
    void serveStatus(const QString& path, int status, const QByteArray& body = QByteArray());
    void serveRedirect(const QString& path, const QString& location, int status = 302);

    // Custom route; method "*" matches every method, a path ending in "*" matches the prefix.
    // A later route for the same method and path replaces the earlier one.
    void route(const QByteArray& method, const QString& path, Handler handler);
    void removeRoute(const QByteArray& method, const QString& path);

    // The record of received requests, oldest first.
    QList<Request> requests() const;
    QList<Request> requests(const QString& path) const;
    int requestCount(const QString& path) const;
    void clearRequests();

    // A URL on 127.0.0.1 whose port nobody listens on at the time of the call.
    static QUrl closedPortUrl(const QString& path = QStringLiteral("/"));

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace testsupport
