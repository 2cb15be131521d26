/*
 * Runs an HTTP server on the loopback address that serves files and custom routes, with faults
 * that can be switched on per file. Each request enters through dispatch(), which records it and
 * picks a file or a route handler under the mutex, then answers with the mutex released. File
 * responses work from a snapshot taken at their start, so replacing a file does not disturb a
 * download in progress. The body is produced in chunks by a callback that applies rate limit,
 * drop, stall and byte change. A shared stopping flag cuts waits and bodies short, so that stop()
 * can join the threads.
 */
#include <httpserver/HttpTestServer.h>

#include <httplib.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

namespace testsupport {

namespace {

// One served path. The counters change only under the server's mutex, and replaceBytes() puts a
// changed copy in the map instead of editing the entry in place.
struct FileEntry
{
    QByteArray bytes; // used when localFile is empty
    QString localFile;
    qint64 size = 0;
    HttpTestServer::FileOptions options;
    int version = 1; // bumped by replaceBytes
    // GET and HEAD requests seen so far, including those answered with a fault or 304. The change
    // and fault options count by it.
    int requests = 0;
    int dropped = 0;
};

// A route as route() stores it: the method in upper case, the path without its trailing "*". The
// path "*" alone becomes an empty prefix, which matches every path.
struct Route
{
    QByteArray method;
    QString path;
    bool prefix = false;
    HttpTestServer::Handler handler;
};

// What one file response serves, fixed when its headers go out.
struct FileSnapshot
{
    QByteArray bytes;
    QString localFile;
    qint64 size = 0;
    bool flipped = false; // the automatic change: every byte inverted
    HttpTestServer::FileOptions options;
    QByteArray etag;
    QByteArray lastModified;
    // The option combined with the change state: false also when the changed version is to come
    // without validators.
    bool validators = true;
    bool drop = false;
    int fault = 0; // status to answer instead of the file
};

QByteArray toQt(const std::string& s)
{
    return QByteArray(s.data(), int(s.size()));
}

std::string toStd(const QByteArray& b)
{
    return std::string(b.constData(), size_t(b.size()));
}

// Parses a single "bytes=a-b", "bytes=a-" or "bytes=-n"; false for anything else.
bool parseRange(const QByteArray& header, qint64 size, qint64& first, qint64& last, bool& unsatisfiable)
{
    // The result says whether a range was understood, not whether it can be served: the caller
    // must check unsatisfiable before it uses first and last.
    unsatisfiable = false;
    const QByteArray value = header.trimmed();
    if (!value.startsWith("bytes="))
        return false;
    QByteArray range = value.mid(6);
    // Of a list only the first range counts: "bytes=0-9,20-29" is read as 0-9.
    const int comma = range.indexOf(',');
    if (comma >= 0)
        range = range.left(comma);
    const int dash = range.indexOf('-');
    if (dash < 0)
        return false;
    const QByteArray a = range.left(dash).trimmed();
    const QByteArray b = range.mid(dash + 1).trimmed();
    bool ok = true;
    // The suffix form asks for the last n bytes: "bytes=-500" of 2000 bytes gives 1500 to 1999. An
    // n larger than the file starts at 0.
    if (a.isEmpty()) {
        const qint64 n = b.toLongLong(&ok);
        if (!ok || n <= 0)
            return false;
        first = qMax<qint64>(0, size - n);
        last = size - 1;
    } else {
        first = a.toLongLong(&ok);
        if (!ok || first < 0)
            return false;
        last = size - 1;
        if (!b.isEmpty()) {
            last = b.toLongLong(&ok);
            // A reversed range such as "bytes=9-5" counts as not understood, and serveFile() then
            // sends the whole file with 200.
            if (!ok || last < first)
                return false;
            // An end past the file is cut to the last byte: "bytes=900-5000" of 1000 bytes gives
            // 900 to 999.
            last = qMin(last, size - 1);
        }
    }
    // In an empty file every start is past the end, so even a suffix range ends up here.
    if (first >= size) {
        unsatisfiable = true;
        return true;
    }
    return true;
}

bool pathMatches(const Route& route, const QString& path)
{
    return route.prefix ? path.startsWith(route.path) : path == route.path;
}

} // namespace

struct HttpTestServer::Private
{
    // Set only between a successful start() and stop(); isRunning() tests just this pointer.
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    // Atomic, because worker threads poll it without holding the mutex.
    std::atomic<bool> stopping{false};
    quint16 port = 0;

    // Mutable so that the const getters of the record can lock it.
    mutable QMutex mutex;
    // Guarded by mutex:
    std::map<QString, std::shared_ptr<FileEntry>> files;
    std::vector<Route> routes;
    QList<Request> record;

    void dispatch(const httplib::Request& req, httplib::Response& res);
    void serveFile(const Request& request, const std::shared_ptr<FileEntry>& entry, httplib::Response& res);
    // Sleeps in short steps so that stop() is not held up. Server threads.
    bool pause(std::chrono::steady_clock::duration d) const;
};

// True when the full time has passed, false when the server is stopping. Callers give up their
// response on false.
bool HttpTestServer::Private::pause(std::chrono::steady_clock::duration d) const
{
    const auto until = std::chrono::steady_clock::now() + d;
    while (!stopping) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until)
            return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now, std::chrono::milliseconds(20)));
    }
    return false;
}

// Only the choice of file or handler is made under the mutex. A slow response therefore does not
// block other requests, and a handler may itself call route() or requests() without deadlock.
void HttpTestServer::Private::dispatch(const httplib::Request& req, httplib::Response& res)
{
    Request request;
    request.method = toQt(req.method);
    request.path = QString::fromStdString(req.path);
    // The path arrives decoded and without the query, so the raw query is cut from the request
    // target.
    const auto q = req.target.find('?');
    if (q != std::string::npos)
        request.query = toQt(req.target.substr(q + 1));
    for (const auto& h : req.headers)
        request.headers.append({toQt(h.first), toQt(h.second)});
    request.body = toQt(req.body);

    std::shared_ptr<FileEntry> file;
    Handler handler;
    {
        QMutexLocker lock(&mutex);
        record.append(request);
        const auto it = files.find(request.path);
        // For GET and HEAD a served file comes before any route. Other methods on the same path
        // still go to the routes.
        if (it != files.end() && (request.method == "GET" || request.method == "HEAD")) {
            file = it->second;
        } else {
            // A HEAD is looked up as a GET, so it finds the GET and "*" routes.
            const QByteArray method = request.method == "HEAD" ? QByteArray("GET") : request.method;
            // Points into routes and is valid only while the lock is held, hence the handler is
            // copied out below. For "/api/v1/x" the prefix "/api/v1/" beats "/api/". The method
            // plays no part in the ranking: between equal paths the route registered first stays.
            const Route* best = nullptr;
            for (const Route& route : routes) {
                if ((route.method != "*" && route.method != method) || !pathMatches(route, request.path))
                    continue;
                // An exact path wins over a prefix, a longer prefix over a shorter one.
                if (!best || (best->prefix && !route.prefix)
                    || (best->prefix && route.prefix && route.path.size() > best->path.size()))
                    best = &route;
            }
            if (best)
                handler = best->handler;
        }
    }

    if (file) {
        serveFile(request, file, res);
        return;
    }
    if (!handler) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
    }
    const Reply reply = handler(request);
    if (reply.delayMs > 0 && !pause(std::chrono::milliseconds(reply.delayMs)))
        return;
    res.status = reply.status;
    for (const auto& h : reply.headers)
        res.set_header(toStd(h.first), toStd(h.second));
    res.set_content(toStd(reply.body), toStd(reply.contentType));
}

// Takes one locked look at the entry, counting the request and copying all that the response
// needs, then works from that copy alone. The checks run in a fixed order: delay, fault, 304,
// range, body.
void HttpTestServer::Private::serveFile(const Request& request, const std::shared_ptr<FileEntry>& entry, httplib::Response& res)
{
    auto snap = std::make_shared<FileSnapshot>();
    {
        QMutexLocker lock(&mutex);
        // Numbers start at 1, so with changeAfterRequests = 2 the third request is the first to
        // get changed bytes.
        const int number = ++entry->requests;
        snap->bytes = entry->bytes;
        snap->localFile = entry->localFile;
        snap->size = entry->size;
        snap->options = entry->options;
        snap->flipped = entry->options.changeAfterRequests > 0 && number > entry->options.changeAfterRequests;
        // The offset gives the changed content its own ETag and Last-Modified, apart from the
        // small steps of replaceBytes().
        const int version = entry->version + (snap->flipped ? 1000 : 0);
        const uint tag = qHash(request.path) ^ uint(entry->size);
        snap->etag = "\"" + QByteArray::number(tag, 16) + "-" + QByteArray::number(version) + "\"";
        // A fixed date plus one second per version makes the value repeatable: version 1 gives
        // 12:00:01, its changed form 1001 gives 12:16:41.
        const QDateTime modified = QDateTime(QDate(2023, 5, 1), QTime(12, 0), Qt::UTC).addSecs(version);
        // The C locale keeps the day and month names English, as HTTP dates require, whatever the
        // system language.
        snap->lastModified = QLocale::c().toString(modified, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
        const FileOptions& o = entry->options;
        snap->validators = o.validators && !(snap->flipped && o.changeDropsValidators);
        // With faultAfterRequests = 2 and faultRequests = 3, requests 3, 4 and 5 get the fault
        // status and request 6 is served normally.
        if (o.faultStatus > 0 && number > o.faultAfterRequests
            && (o.faultRequests < 0 || number <= o.faultAfterRequests + o.faultRequests))
            snap->fault = o.faultStatus;
        // The drop is counted here, under the lock and before the status is known, so parallel
        // GETs cannot both take the last one. HEAD requests do not use up drops.
        if (request.method == "GET" && o.dropAfterBytes >= 0 && (o.dropResponses < 0 || entry->dropped < o.dropResponses)) {
            snap->drop = true;
            ++entry->dropped;
        }
    }
    const FileOptions& o = snap->options;
    // Waits after the lock is released, so that a delayed file does not hold up the others.
    if (o.headerDelayMs > 0 && !pause(std::chrono::milliseconds(o.headerDelayMs)))
        return;

    if (snap->fault > 0) {
        res.status = snap->fault;
        res.set_content("fault", "text/plain");
        return;
    }
    if (snap->validators) {
        res.set_header("ETag", toStd(snap->etag));
        res.set_header("Last-Modified", toStd(snap->lastModified));
    }
    res.set_header("Accept-Ranges", o.ranges ? "bytes" : "none");
    // A client that holds this version learns so without a body.
    const QByteArray ifNoneMatch = request.header("If-None-Match");
    const QByteArray ifModifiedSince = request.header("If-Modified-Since");
    // If-Modified-Since counts only when If-None-Match is absent. Both are compared as exact text
    // with the values sent before; dates are not ordered.
    if (snap->validators && ((!ifNoneMatch.isEmpty() && ifNoneMatch == snap->etag)
                             || (ifNoneMatch.isEmpty() && !ifModifiedSince.isEmpty() && ifModifiedSince == snap->lastModified))) {
        res.status = 304;
        return;
    }

    qint64 first = 0;
    qint64 length = snap->size;
    res.status = 200;
    const QByteArray range = request.header("Range");
    // A range of another version than the client holds is no use to it: the whole file instead.
    const QByteArray ifRange = request.header("If-Range");
    // Without If-Range the range is taken as it is. With it, either validator of the served
    // version will do; when validators are off nothing can match, and the whole file goes out.
    const bool sameVersion = ifRange.isEmpty() || !o.ifRange
        || (snap->validators && (ifRange == snap->etag || ifRange == snap->lastModified));
    qint64 a = 0, b = 0;
    bool unsatisfiable = false;
    if (o.ranges && sameVersion && !range.isEmpty() && parseRange(range, snap->size, a, b, unsatisfiable)) {
        if (unsatisfiable) {
            res.status = 416;
            // The 416 answer names the real size, so the client can correct its range.
            res.set_header("Content-Range", "bytes */" + std::to_string(snap->size));
            res.set_content("", "text/plain");
            return;
        }
        // "bytes=100-199" of 1000 bytes gives first = 100, length = 100 and "bytes 100-199/1000".
        // With wrongContentRange the header says 101-199, while the body still starts at byte 100.
        first = a;
        length = b - a + 1;
        res.status = 206;
        const qint64 claimed = o.wrongContentRange ? a + 1 : a;
        res.set_header("Content-Range",
                       "bytes " + std::to_string(claimed) + "-" + std::to_string(b) + "/" + std::to_string(snap->size));
    }
    if (length == 0) {
        res.set_content("", toStd(o.contentType));
        return;
    }

    // The callback runs after this function has returned and may be copied, so its state lives in
    // shared pointers. Each response has its own QFile, and seeks of parallel downloads do not
    // disturb each other.
    auto file = std::make_shared<QFile>(snap->localFile);
    auto sent = std::make_shared<qint64>(0);
    const auto started = std::make_shared<std::chrono::steady_clock::time_point>();
    // Plain pointers are enough here: stop() waits for the server's threads before the object that
    // holds them goes away.
    const std::atomic<bool>* stopping = &this->stopping;
    const Private* self = this;
    res.set_content_provider(size_t(length), toStd(o.contentType),
        [snap, file, sent, started, stopping, first, self](size_t offset, size_t remaining, httplib::DataSink& sink) {
            const FileOptions& o = snap->options;
            if (*stopping)
                return false;
            // The rate clock starts with the first body chunk, so a header delay does not count as
            // time in which bytes could have been sent.
            if (*sent == 0)
                *started = std::chrono::steady_clock::now();
            qint64 chunk = qMin<qint64>(qint64(remaining), 64 * 1024);
            // About a fiftieth of a second's worth per chunk: 100000 bytes per second go out as
            // 2000 bytes every 20 ms. The floor of 1024 avoids tiny chunks at low rates.
            if (o.bytesPerSecond > 0)
                chunk = qMin(chunk, qMax<qint64>(1024, o.bytesPerSecond / 50));
            if (snap->drop) {
                // Counts body bytes of this response, wherever its range starts; 0 closes before
                // the first one. The cut below makes the last chunk end exactly at the limit.
                if (*sent >= o.dropAfterBytes)
                    return false; // closes the connection mid-body
                chunk = qMin(chunk, o.dropAfterBytes - *sent);
            }
            // offset counts within the body, at within the file. The stall uses file positions:
            // with a range from 100 and stallAtByte = 150, 50 bytes still go out.
            const qint64 at = first + qint64(offset);
            if (o.stallAtByte >= 0) {
                if (at >= o.stallAtByte) {
                    // Silence with the connection open; a bound, so a worker thread comes back.
                    self->pause(std::chrono::seconds(20));
                    return false;
                }
                chunk = qMin(chunk, o.stallAtByte - at);
            }
            QByteArray data;
            if (snap->localFile.isEmpty()) {
                data = snap->bytes.mid(int(at), int(chunk));
            } else {
                if (!file->isOpen() && !file->open(QIODevice::ReadOnly))
                    return false;
                if (!file->seek(at))
                    return false;
                data = file->read(chunk);
            }
            // The promised length can no longer be kept, for example when the local file has
            // shrunk, so the response is broken off.
            if (data.size() != chunk)
                return false;
            // Inverts the response's own copy; the stored bytes stay as they are and the size does
            // not change.
            if (snap->flipped) {
                for (char& c : data)
                    c = char(~c);
            }
            // Due times are measured from the start of the body, so late wake-ups do not add up.
            // At 100000 bytes per second with 2000 sent, the next 2000 leave 40 ms after the
            // start.
            if (o.bytesPerSecond > 0) {
                // A chunk leaves when the rate allows all bytes up to its end.
                const auto due = *started + std::chrono::microseconds((*sent + chunk) * 1000000 / o.bytesPerSecond);
                while (!*stopping && std::chrono::steady_clock::now() < due)
                    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                        due - std::chrono::steady_clock::now(), std::chrono::milliseconds(20)));
                if (*stopping)
                    return false;
            }
            if (!sink.write(data.constData(), size_t(data.size())))
                return false;
            *sent += chunk;
            return true;
        });
}

QByteArray HttpRequest::header(const QByteArray& name) const
{
    // With repeated headers the first one wins. An empty value looks the same as an absent header
    // here; hasHeader() tells them apart.
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

bool HttpRequest::hasHeader(const QByteArray& name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QString HttpRequest::queryItem(const QString& key) const
{
    // "a%20b" comes back as "a b", but a "+" stays a plus sign. For a repeated key the first value
    // is returned.
    return QUrlQuery(QString::fromUtf8(query)).queryItemValue(key, QUrl::FullyDecoded);
}

HttpReply HttpReply::json(const QByteArray& jsonBytes, int status)
{
    HttpReply r;
    r.status = status;
    r.body = jsonBytes;
    r.contentType = "application/json";
    return r;
}

HttpReply HttpReply::text(const QByteArray& body, int status)
{
    HttpReply r;
    r.status = status;
    r.body = body;
    return r;
}

HttpTestServer::HttpTestServer()
    : d(std::make_unique<Private>())
{
}

HttpTestServer::~HttpTestServer()
{
    stop();
}

// A server that already runs keeps its port, whatever port is asked for, and the call returns
// true. The new server stays local until it is bound, so a failed bind leaves the object stopped
// and ready for another try.
bool HttpTestServer::start(quint16 port)
{
    if (d->server)
        return true;
    // Still true from an earlier stop(); left so, it would end each delay and file body at once.
    d->stopping = false;
    auto server = std::make_unique<httplib::Server>();
    // Several throttled downloads and idle keep-alive connections at once.
    server->new_task_queue = [] { return new httplib::ThreadPool(24); };
    server->set_keep_alive_timeout(2);
    Private* p = d.get();
    // Ranges are ours to answer (and to answer wrongly on purpose): the library must not apply them.
    server->set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        // The library passes the request as const, yet the parsed ranges must go before it builds
        // the response. The Range header itself stays and is read in serveFile().
        const_cast<httplib::Request&>(req).ranges.clear();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    const auto handler = [p](const httplib::Request& req, httplib::Response& res) { p->dispatch(req, res); };
    // The library also sends HEAD requests to the Get handlers, so HEAD needs no registration of
    // its own.
    server->Get(".*", handler);
    server->Post(".*", handler);
    server->Put(".*", handler);
    server->Patch(".*", handler);
    server->Delete(".*", handler);
    server->Options(".*", handler);
    int bound = -1;
    if (port == 0)
        bound = server->bind_to_any_port("127.0.0.1");
    else if (server->bind_to_port("127.0.0.1", port))
        bound = port;
    if (bound <= 0)
        return false;
    d->port = quint16(bound);
    // The thread may use this plain pointer because stop() joins it before the server is
    // destroyed.
    httplib::Server* raw = server.get();
    d->server = std::move(server);
    d->thread = std::thread([raw] { raw->listen_after_bind(); });
    return true;
}

// The order matters: the flag first, so that sleeping workers give up, then the library's stop,
// then the join, and only then the deletion. Files, routes and the record survive, and a later
// start() serves them again.
void HttpTestServer::stop()
{
    if (!d->server)
        return;
    d->stopping = true;
    d->server->stop();
    if (d->thread.joinable())
        d->thread.join();
    d->server.reset();
}

bool HttpTestServer::isRunning() const
{
    return d->server != nullptr;
}

quint16 HttpTestServer::port() const
{
    // Keeps its last value after stop(), so start(port()) can bring the server back at the same
    // address.
    return d->port;
}

QUrl HttpTestServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(d->port));
}

QUrl HttpTestServer::url(const QString& path) const
{
    QUrl u = baseUrl();
    // Path and query are set apart, because setPath() would encode a "?" as part of the path.
    const int q = path.indexOf(QLatin1Char('?'));
    u.setPath(q < 0 ? path : path.left(q));
    if (q >= 0)
        u.setQuery(path.mid(q + 1));
    return u;
}

// Serving a path again replaces its entry, which sets version and counters back to their start.
void HttpTestServer::serveBytes(const QString& path, const QByteArray& bytes, const FileOptions& options)
{
    auto entry = std::make_shared<FileEntry>();
    entry->bytes = bytes;
    entry->size = bytes.size();
    entry->options = options;
    QMutexLocker lock(&d->mutex);
    d->files[path] = entry;
}

void HttpTestServer::serveFile(const QString& path, const QString& localFile, const FileOptions& options)
{
    auto entry = std::make_shared<FileEntry>();
    entry->localFile = localFile;
    // The size is taken once, now, and used for lengths and ranges of all later responses, while
    // the content is read anew for each. A file that does not exist counts as 0 bytes.
    entry->size = QFileInfo(localFile).size();
    entry->options = options;
    QMutexLocker lock(&d->mutex);
    d->files[path] = entry;
}

// Options and counters are carried over, so faults and changes go on counting from where they
// were. A path that is not served is left alone.
void HttpTestServer::replaceBytes(const QString& path, const QByteArray& bytes)
{
    QMutexLocker lock(&d->mutex);
    auto it = d->files.find(path);
    if (it == d->files.end())
        return;
    // Running responses keep their snapshot; the next ones see the new version.
    auto entry = std::make_shared<FileEntry>(*it->second);
    entry->bytes = bytes;
    // An empty local path is what makes the body come from the bytes in memory.
    entry->localFile.clear();
    entry->size = bytes.size();
    entry->version += 1;
    it->second = entry;
}

// A file served on the same path still answers GET and HEAD, since dispatch() looks at files
// first.
void HttpTestServer::serveStatus(const QString& path, int status, const QByteArray& body)
{
    route("*", path, [status, body](const Request&) { return Reply::text(body, status); });
}

void HttpTestServer::serveRedirect(const QString& path, const QString& location, int status)
{
    const QByteArray target = location.toUtf8();
    route("*", path, [status, target](const Request&) {
        Reply r = Reply::text(QByteArray(), status);
        r.headers.append({"Location", target});
        return r;
    });
}

void HttpTestServer::route(const QByteArray& method, const QString& path, Handler handler)
{
    // Method, path and prefix flag together identify a route, so "/a" and "/a*" exist side by
    // side. The name is normalized before the lock, and removeRoute() must do it the same way to
    // find the route again.
    Route r;
    r.method = method.toUpper();
    r.prefix = path.endsWith(QLatin1Char('*'));
    r.path = r.prefix ? path.chopped(1) : path;
    r.handler = std::move(handler);
    QMutexLocker lock(&d->mutex);
    d->routes.erase(std::remove_if(d->routes.begin(), d->routes.end(),
                                   [&](const Route& o) { return o.method == r.method && o.path == r.path && o.prefix == r.prefix; }),
                    d->routes.end());
    d->routes.push_back(std::move(r));
}

void HttpTestServer::removeRoute(const QByteArray& method, const QString& path)
{
    const bool prefix = path.endsWith(QLatin1Char('*'));
    const QString p = prefix ? path.chopped(1) : path;
    const QByteArray m = method.toUpper();
    QMutexLocker lock(&d->mutex);
    d->routes.erase(std::remove_if(d->routes.begin(), d->routes.end(),
                                   [&](const Route& o) { return o.method == m && o.path == p && o.prefix == prefix; }),
                    d->routes.end());
}

QList<HttpTestServer::Request> HttpTestServer::requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->record;
}

QList<HttpTestServer::Request> HttpTestServer::requests(const QString& path) const
{
    QList<Request> out;
    QMutexLocker lock(&d->mutex);
    for (const Request& r : d->record) {
        // Compares with the decoded path, so the argument carries neither a query nor percent
        // signs for encoded characters.
        if (r.path == path)
            out.append(r);
    }
    return out;
}

int HttpTestServer::requestCount(const QString& path) const
{
    return requests(path).size();
}

void HttpTestServer::clearRequests()
{
    // Clears only the record. The request counters of the files go on, and with them the points at
    // which faults and changes begin.
    QMutexLocker lock(&d->mutex);
    d->record.clear();
}

QUrl HttpTestServer::closedPortUrl(const QString& path)
{
    quint16 port = 9; // discard: nothing listens there on a test machine
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd >= 0) {
        // The zeroed port asks the system to choose a free one; getsockname() then reports which
        // it was, in network byte order.
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        // A port the system just handed out and that we release without listening.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
        ::close(fd);
    }
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

} // namespace testsupport
