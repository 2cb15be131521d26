#include "DevStore.h"

#include "DemoLibrary.h"

#include <httplib.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <chrono>
#include <thread>

namespace {

// Ends with a slash: the routes append "2/login" and the like straight to it, and preRoute uses it
// to tell API calls from other paths.
const std::string ApiPrefix = "/fa_IR/";
// updateUrl() spells out the same path without its last part, so the two must change together.
const std::string FeedPath = "/desktop/windows/x86/repo/versions";

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

void answer(httplib::Response& res, int status, const QString& msg, const QJsonValue& data = QJsonValue())
{
    QJsonObject body{{QStringLiteral("msg"), msg}};
    // A default QJsonValue is null, not undefined, so an answer without data still carries "data":
    // null. Only an undefined value leaves the key out.
    if (!data.isUndefined())
        body.insert(QStringLiteral("data"), data);
    res.status = status;
    res.set_content(json(body), "application/json");
}

// Accepts eight or more characters, all digits except for an optional leading plus, which counts
// towards the eight: "+9812345" passes, "+981234" does not.
bool looksLikeMobile(const QString& name)
{
    if (name.size() < 8)
        return false;
    for (int i = 0; i < name.size(); ++i) {
        if (!(name.at(i).isDigit() || (i == 0 && name.at(i) == QLatin1Char('+'))))
            return false;
    }
    return true;
}

// Closes the server side of a connection before anything is written. A response cut short
// after its headers is taken as complete by some clients, so a drop must come earlier.
// The server does not hand out its sockets: find ours by its two ports.
void dropConnection(int remotePort, int localPort)
{
    // Descriptors 0 to 2 are the standard streams. Numbers that are closed, plain files or
    // listening sockets fail getpeername and are passed over.
    for (int fd = 3; fd < 65536; ++fd) {
        sockaddr_in peer{};
        socklen_t length = sizeof(peer);
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET)
            continue;
        sockaddr_in self{};
        length = sizeof(self);
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &length) != 0)
            continue;
        // Both ports must match, in this direction. With the client in the same process, its own
        // end of the connection has them swapped: for remote 50000 and local 8080, only the
        // server's end has peer 50000 and self 8080. shutdown ends the traffic but leaves the
        // descriptor open, for the server library to close.
        if (ntohs(peer.sin_port) == remotePort && ntohs(self.sin_port) == localPort) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

// Codes and tickets are secrets of the sessions: readable by the user only.
void writePrivate(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // The permissions are narrowed before the bytes go in, so the content is not written while the
    // file still has the default ones.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
}

// Kilobytes are rounded up, so a file of 1 byte shows as "1 KB" and only an empty one as "0 KB".
// From 1048576 bytes on it is megabytes with one decimal: 1572864 gives "1.5 MB".
QString sizeText(qint64 bytes)
{
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
    return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
}

} // namespace

// Locking rule: user() and content() take the mutex and then call ticketUser(), which relies on it
// being held. The mutex is not recursive, so code that holds it must not call say(), which locks
// it too.
class DevStore::Impl
{
public:
    // The path is made absolute once, so a later change of the working directory does not move the
    // library.
    explicit Impl(const QString& dir)
        : dataDir(QDir(dir).absolutePath())
    {
    }

    // Holds the real port only after start() has bound one; before that the link has port 0.
    QString host() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    QString filesUrl() const { return host() + QStringLiteral("/files/"); }

    bool load(QString* error);
    void routes();
    void say(const QString& line);
    // Runs on the server's threads; returns true when it answered (fault or recorded).
    bool preRoute(const httplib::Request& req, httplib::Response& res);
    // A book file's validators (from its size and time), as a file server sends them; false
    // when the request is for no served file.
    bool fileValidators(const httplib::Request& req, std::string& etag, std::string& lastModified) const;
    // Conditional requests for a served file: 304 for the version the client has, the whole
    // file for an If-Range of another version. False when the static server answers.
    bool conditionalFile(const httplib::Request& req, httplib::Response& res);
    // A long filler answer, sent while the client takes it; ends when the server stops.
    void stream(httplib::Response& res, const Fault& f);
    void login(const httplib::Request& req, httplib::Response& res);
    void verify(const httplib::Request& req, httplib::Response& res);
    void user(const httplib::Request& req, httplib::Response& res);
    void content(const httplib::Request& req, httplib::Response& res);
    void feed(httplib::Response& res);
    // The user of the request's ticket, or an empty object (then 401 was answered).
    QJsonObject ticketUser(const httplib::Request& req, httplib::Response& res);
    QJsonObject bookEntry(const QJsonObject& book) const;
    QJsonObject userEntry(const QJsonObject& user) const;
    QString fileLink(const QString& relative) const;
    QString ticketsPath() const { return dataDir + QStringLiteral("/tickets.json"); }
    // Caller holds the mutex.
    void saveTickets() const;
    // Needs the mutex as well; load() calls it with the lock held.
    void loadTickets();

    // Constant after construction, so the server's threads read it without the mutex.
    const QString dataDir;
    httplib::Server server;
    std::thread thread;
    // Not guarded: start() writes it before it creates the server thread, and the handlers only
    // read it.
    quint16 port = 0;

    mutable std::mutex mutex; // guards everything below
    // Fault delays and stream pauses wait on this, so that stop() can cut them short.
    std::condition_variable wake;
    bool stopping = false;
    bool quiet = false;
    QJsonArray users;
    QJsonArray books;
    QJsonObject versions;
    // Empty means that login draws a random code.
    QString fixedCode;
    // The newest code given to any user, not one per user.
    QString lastCode;
    // Keys are lower-cased, so an e-mail address typed with other capitals finds its code.
    QMap<QString, QString> pendingCodes; // username -> code
    // Goes back to nothing for a name when verify succeeds; it is kept in memory only.
    QMap<QString, int> codesSent;        // username -> count, for the limit
    struct Ticket
    {
        qint64 userId = 0;
        qint64 issuedMs = 0; // since the epoch
    };
    QMap<QString, Ticket> tickets; // the sessions given out, kept in tickets.json
    // Zero or less means that tickets do not expire.
    qint64 ticketLifetimeMs = 0;
    // Stays in force for every matching request until it is replaced; a hit does not use it up.
    Fault fault;
    // Grows with each request until clearReceived().
    QList<Received> received;
};

// Serves both start() and reload(). The files are read and checked before any member changes, so a
// failed reload keeps the library that was being served.
bool DevStore::Impl::load(QString* error)
{
    const QString storePath = dataDir + QStringLiteral("/store.json");
    // The default library is written only when store.json is missing; an unreadable or broken one
    // is an error and is left as it is.
    if (!QFile::exists(storePath) && !DemoLibrary::writeDefault(dataDir, error))
        return false;
    QFile file(storePath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(storePath);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(storePath, parseError.errorString());
        return false;
    }
    // versions.json is optional: when it is missing or does not parse, the object stays empty and
    // the feed has empty data.
    QJsonObject feedObject;
    QFile feedFile(dataDir + QStringLiteral("/versions.json"));
    if (feedFile.open(QIODevice::ReadOnly))
        feedObject = QJsonDocument::fromJson(feedFile.readAll()).object();

    // Locked only after the slow reading, and then for the whole swap, so a request sees either
    // the old library or the new one, never users of one with books of the other.
    std::lock_guard<std::mutex> lock(mutex);
    users = doc.object().value(QStringLiteral("users")).toArray();
    books = doc.object().value(QStringLiteral("books")).toArray();
    versions = feedObject;
    loadTickets();
    return true;
}

void DevStore::Impl::loadTickets()
{
    // Cleared before the file is opened, so a missing tickets.json means no sessions instead of
    // keeping those in memory.
    tickets.clear();
    QFile file(ticketsPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QJsonObject entry = it.value().toObject();
        // Going through QVariant reads a number as well as the strings that saveTickets() writes.
        tickets.insert(it.key(), Ticket{entry.value(QStringLiteral("user_id")).toVariant().toLongLong(),
                                        entry.value(QStringLiteral("issued_ms")).toVariant().toLongLong()});
    }
}

void DevStore::Impl::saveTickets() const
{
    // The 64-bit values are stored as strings, because a JSON number handled as a double is exact
    // only up to 2^53.
    QJsonObject object;
    for (auto it = tickets.constBegin(); it != tickets.constEnd(); ++it)
        object.insert(it.key(), QJsonObject{{QStringLiteral("user_id"), QString::number(it->userId)},
                                            {QStringLiteral("issued_ms"), QString::number(it->issuedMs)}});
    writePrivate(ticketsPath(), QJsonDocument(object).toJson());
}

void DevStore::Impl::say(const QString& line)
{
    // Also held while printing, so lines from several server threads do not mix. The caller must
    // not hold it already.
    std::lock_guard<std::mutex> lock(mutex);
    if (quiet)
        return;
    std::cout << line.toStdString() << std::endl;
}

// Turns a path below files/ into a full link, and leaves empty values and links with a scheme as
// they are. Slashes are kept while other special characters are encoded: "covers/a b.png" ends in
// "/files/covers/a%20b.png".
QString DevStore::Impl::fileLink(const QString& relative) const
{
    if (relative.isEmpty() || relative.contains(QLatin1String("://")))
        return relative;
    return filesUrl() + QString::fromLatin1(QUrl::toPercentEncoding(relative, "/"));
}

bool DevStore::Impl::preRoute(const httplib::Request& req, httplib::Response& res)
{
    Received r;
    r.method = qs(req.method);
    r.path = qs(req.path);
    r.target = qs(req.target);
    // Names are lower-cased so that a lookup does not depend on how the client wrote them.
    for (const auto& header : req.headers)
        r.headers.insert(qs(header.first).toLower(), qs(header.second));
    r.body = QByteArray::fromStdString(req.body);

    Fault f;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Recorded before the fault is looked at, so requests that are then dropped or failed are
        // in the list too. The fault is copied under the same lock, and a later setFault() does
        // not change a request already under way.
        received.append(r);
        f = fault;
    }
    // Faults hit the API and the feed; the files flag widens them to every path, book files
    // included. An empty pathPart is contained in any target, so it selects all of these.
    const bool api = req.path.rfind(ApiPrefix, 0) == 0 || req.path == FeedPath || f.files;
    // The target keeps the query, so a fault can hit the details ("my_content?id=") alone.
    if (!api || (f.status == 0 && f.delayMs == 0 && !f.drop && !f.hasBody && f.streamBytes == 0)
        || !r.target.contains(f.pathPart))
        return false;

    // Waiting on the condition variable releases the mutex, so other requests go on meanwhile, and
    // stop() can end the delay early. The delay comes first and combines with whichever effect
    // follows.
    if (f.delayMs > 0) {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait_for(lock, std::chrono::milliseconds(f.delayMs), [this] { return stopping; });
    }
    // When several effects are set the first one here wins: drop, then stream, then body, then
    // plain status.
    if (f.drop) {
        dropConnection(req.remote_port, req.local_port);
        // The status is for the server library, which still finishes the request; the shut
        // connection no longer carries it to the client.
        res.status = 500;
        return true;
    }
    if (f.streamBytes != 0) {
        stream(res, f);
        return true;
    }
    if (f.hasBody) {
        // A body without a status goes out as 200, which lets a test send odd content as a
        // success.
        res.status = f.status != 0 ? f.status : 200;
        res.set_content(f.body.toStdString(), f.contentType.toStdString());
        return true;
    }
    if (f.status != 0) {
        answer(res, f.status, QStringLiteral("fault %1").arg(f.status));
        return true;
    }
    // Reached when the fault was only a delay: the request is then handled as usual, just later.
    return false;
}

bool DevStore::Impl::fileValidators(const httplib::Request& req, std::string& etag, std::string& lastModified) const
{
    // The prefix has seven characters, the count that substr(7) removes here and in
    // conditionalFile.
    if (req.path.rfind("/files/", 0) != 0)
        return false;
    const QString relative = QUrl::fromPercentEncoding(QByteArray::fromStdString(req.path.substr(7)));
    // Any ".." is refused, so the joined path cannot climb out of files/.
    if (relative.contains(QLatin1String("..")))
        return false;
    const QFileInfo info(dataDir + QStringLiteral("/files/") + relative);
    if (!info.isFile())
        return false;
    const QDateTime modified = info.lastModified().toUTC();
    // Size and change time in hexadecimal, with the quotes as part of the value: a file of 4096
    // bytes changed 1000 ms after the epoch gets "1000-3e8". Replacing a file by one of equal size
    // still changes the tag through its time.
    etag = QStringLiteral("\"%1-%2\"").arg(info.size(), 0, 16).arg(modified.toMSecsSinceEpoch(), 0, 16).toStdString();
    // HTTP dates need English day and month names, so the C locale is used whatever the system's
    // is. conditionalFile compares this text as it is, so sent and expected dates must both come
    // from here.
    lastModified = QLocale::c().toString(modified, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toStdString();
    return true;
}

bool DevStore::Impl::conditionalFile(const httplib::Request& req, httplib::Response& res)
{
    std::string etag, lastModified;
    if ((req.method != "GET" && req.method != "HEAD") || !fileValidators(req, etag, lastModified))
        return false;
    const std::string none = req.get_header_value("If-None-Match");
    // A tag from the client takes precedence, and the date counts only without one. Both are
    // compared as whole text, so any other date, even a later one, gets the file. With neither
    // header the empty string equals no date and the request goes on.
    if ((!none.empty() && none == etag) || (none.empty() && req.get_header_value("If-Modified-Since") == lastModified)) {
        res.status = 304;
        res.set_header("ETag", etag);
        res.set_header("Last-Modified", lastModified);
        return true;
    }
    // The static server can answer a range when the validator still matches. This handles the
    // other case: a client with the first 1000 bytes of an old version asks for the rest, and
    // joining new bytes to old ones would spoil the file.
    const std::string ifRange = req.get_header_value("If-Range");
    if (ifRange.empty() || ifRange == etag || ifRange == lastModified || !req.has_header("Range"))
        return false;
    QFile file(dataDir + QStringLiteral("/files/") + QUrl::fromPercentEncoding(QByteArray::fromStdString(req.path.substr(7))));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // 200 instead of 206 tells the client that the body starts at byte 0 and replaces the part it
    // kept.
    res.status = 200;
    res.set_header("ETag", etag);
    res.set_header("Last-Modified", lastModified);
    res.set_content(file.readAll().toStdString(), "application/octet-stream");
    return true;
}

void DevStore::Impl::stream(httplib::Response& res, const Fault& f)
{
    res.status = 200;
    // About 64 KB that begin like a success answer and never close the JSON; each write repeats
    // them from the start. The provider runs after this function has returned, so it shares
    // ownership of the chunk and copies the two numbers instead of keeping a reference to the
    // fault.
    auto chunk = std::make_shared<std::string>(std::string("{\"msg\":\"success\",\"data\":[\"") + std::string(65536 - 25, 'x'));
    const qint64 total = f.streamBytes;
    const int pause = f.streamPauseMs;
    const auto provide = [this, chunk, total, pause](size_t offset, httplib::DataSink& sink) {
        // The pause comes before each write, the first included: 200000 bytes take four writes, so
        // a pause of 100 ms makes the answer last at least 0.4 s.
        if (pause > 0) {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait_for(lock, std::chrono::milliseconds(pause), [this] { return stopping; });
        }
        {
            // Checked again on its own because without a pause the block above is skipped.
            // Returning false makes the library give up the answer, so stop() need not wait for
            // the rest.
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping)
                return false;
        }
        size_t n = chunk->size();
        // The last write is cut to what remains, so that the bytes add up to the announced length.
        // A negative total has no end and is not cut.
        if (total > 0)
            n = std::min<size_t>(n, size_t(total) - offset);
        // A sized answer ends by its length: the server library gives such a sink no done().
        return sink.write(chunk->data(), n);
    };
    // A negative size means an answer without end, which has no length to announce and so goes out
    // chunked. The sized provider takes an extra length argument, hence the wrapper.
    if (total < 0)
        res.set_chunked_content_provider("application/json", provide);
    else
        res.set_content_provider(size_t(total), "application/json",
                                 [provide](size_t offset, size_t, httplib::DataSink& sink) { return provide(offset, sink); });
}

void DevStore::Impl::login(const httplib::Request& req, httplib::Response& res)
{
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
    const QString username = body.value(QStringLiteral("username")).toString().trimmed();
    // The flags are the string "1"; the number 1 does not count. A body that is not a JSON object
    // reads as an empty one and ends here with 406.
    if (body.value(QStringLiteral("terms_accepted")).toString() != QLatin1String("1")) {
        answer(res, 406, QStringLiteral("terms not accepted"));
        return;
    }
    const bool sms = body.value(QStringLiteral("send_code_via_sms")).toString() == QLatin1String("1");
    const bool fallback = body.value(QStringLiteral("get_code_to_be_sent_by_user")).toString() == QLatin1String("1");
    const bool email = body.value(QStringLiteral("send_code_via_email")).toString() == QLatin1String("1");
    // Exactly one way of sending must be chosen: none gives 0 and two give 2, and both are
    // refused.
    if (int(sms) + int(fallback) + int(email) != 1) {
        answer(res, 400, QStringLiteral("no sign-in method"));
        return;
    }
    const bool byMail = username.contains(QLatin1Char('@'));
    // E-mail needs an address, while both phone methods need something like a number. An empty
    // name passes neither test, so below it cannot match a user who lacks one of the two fields.
    if ((email && !byMail) || ((sms || fallback) && !looksLikeMobile(username))) {
        answer(res, 406, QStringLiteral("invalid username"));
        return;
    }

    QString code;
    {
        std::lock_guard<std::mutex> lock(mutex);
        bool known = false;
        for (const QJsonValue& u : qAsConst(users)) {
            const QJsonObject o = u.toObject();
            known = known || o.value(QStringLiteral("mobile")).toString() == username
                    || o.value(QStringLiteral("email")).toString().compare(username, Qt::CaseInsensitive) == 0;
        }
        if (!known) {
            answer(res, 406, QStringLiteral("invalid username"));
            return;
        }
        // Counted before the comparison, so five codes are given and the sixth request gets 403.
        // Lower-casing keeps one count for all spellings of an address.
        if (++codesSent[username.toLower()] > 5) {
            answer(res, 403, QStringLiteral("limit of sent codes reached"));
            return;
        }
        code = fixedCode;
        if (code.isEmpty()) {
            // The number is padded with zeros on the left up to CodeLength, so a small draw such
            // as 42 still has the full length.
            code = QString::number(QRandomGenerator::system()->bounded(1000000)).rightJustified(CodeLength, '0');
        }
        // Replaces an earlier code of the same name: only the newest one signs in.
        pendingCodes.insert(username.toLower(), code);
        lastCode = code;
    }
    // No message is really sent; the code is found in this file, on the console or through
    // lastCode(). This and say() come after the lock is released, which say() needs.
    writePrivate(dataDir + QStringLiteral("/last-code.txt"), code.toUtf8() + '\n');

    // Here the user is the one who texts the code, so the answer must contain it. The other two
    // methods tell the client only its length.
    if (fallback) {
        say(QStringLiteral("code for %1 (the user texts it to 3000): %2").arg(username, code));
        answer(res, 200, QStringLiteral("success"),
               QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("sms_number"), QStringLiteral("3000")}});
        return;
    }
    say(QStringLiteral("code for %1 (by %2): %3").arg(username, email ? QStringLiteral("e-mail") : QStringLiteral("SMS"),
                                                      code));
    answer(res, 200, QStringLiteral("success"), QJsonObject{{QStringLiteral("code_length"), CodeLength}});
}

void DevStore::Impl::verify(const httplib::Request& req, httplib::Response& res)
{
    const QString username = qs(req.get_param_value("username")).trimmed();
    const QString code = qs(req.get_param_value("activation_code"));
    std::lock_guard<std::mutex> lock(mutex);
    QJsonObject user;
    for (const QJsonValue& u : qAsConst(users)) {
        const QJsonObject o = u.toObject();
        if (o.value(QStringLiteral("mobile")).toString() == username
            || o.value(QStringLiteral("email")).toString().compare(username, Qt::CaseInsensitive) == 0)
            user = o;
    }
    // An empty name equals the missing mobile or e-mail of a stored user in the loop above, so it
    // is refused separately.
    if (user.isEmpty() || username.isEmpty()) {
        answer(res, 401, QStringLiteral("invalid username"));
        return;
    }
    const auto pending = pendingCodes.find(username.toLower());
    // A wrong code leaves the pending one in place, so the user can try again.
    if (pending == pendingCodes.end() || code.isEmpty() || pending.value() != code) {
        answer(res, 400, QStringLiteral("invalid verify code"));
        return;
    }
    // A code works once, and a successful sign-in gives the name its full number of codes back.
    pendingCodes.erase(pending);
    codesSent.remove(username.toLower());
    // The 16 bytes need no initial value because four 32-bit draws fill them all; the ticket is
    // their 32 hexadecimal digits.
    QByteArray raw(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), 4);
    const QString ticket = QString::fromLatin1(raw.toHex());
    const qint64 userId = user.value(QStringLiteral("id")).toVariant().toLongLong();
    tickets.insert(ticket, Ticket{userId, QDateTime::currentMSecsSinceEpoch()});
    // Written at once, while the mutex is held, so the session outlives a restart of the store.
    saveTickets();
    answer(res, 200, QStringLiteral("success"),
           QJsonObject{{QStringLiteral("avatar_url"), fileLink(user.value(QStringLiteral("logo_url")).toString())},
                       {QStringLiteral("ticket"), ticket},
                       {QStringLiteral("type"), 1},
                       {QStringLiteral("user_id"), userId},
                       {QStringLiteral("username"), username}});
}

QJsonObject DevStore::Impl::ticketUser(const httplib::Request& req, httplib::Response& res)
{
    const QString ticket = qs(req.get_header_value("ticket"));
    const auto it = tickets.constFind(ticket);
    if (ticket.isEmpty() || it == tickets.constEnd()) {
        answer(res, 401, QStringLiteral("invalid ticket"));
        return QJsonObject();
    }
    // The age is worked out per request and an old ticket is not removed, so a longer lifetime set
    // later makes it valid again. With 1000 ms, a ticket aged exactly 1000 still passes.
    if (ticketLifetimeMs > 0 && QDateTime::currentMSecsSinceEpoch() - it->issuedMs > ticketLifetimeMs) {
        answer(res, 401, QStringLiteral("ticket expired"));
        return QJsonObject();
    }
    for (const QJsonValue& u : qAsConst(users)) {
        const QJsonObject o = u.toObject();
        if (o.value(QStringLiteral("id")).toVariant().toLongLong() == it->userId)
            return o;
    }
    // The ticket is known but its user is no longer in the library, as can happen after a reload.
    answer(res, 401, QStringLiteral("invalid ticket"));
    return QJsonObject();
}

QJsonObject DevStore::Impl::userEntry(const QJsonObject& user) const
{
    QJsonObject entry = user;
    entry.insert(QStringLiteral("logo_url"), fileLink(user.value(QStringLiteral("logo_url")).toString()));
    return entry;
}

void DevStore::Impl::user(const httplib::Request& req, httplib::Response& res)
{
    // Taken before ticketUser(), which reads the tickets and users without locking.
    std::lock_guard<std::mutex> lock(mutex);
    const QJsonObject u = ticketUser(req, res);
    if (u.isEmpty())
        return;
    answer(res, 200, QStringLiteral("success"), userEntry(u));
}

QJsonObject DevStore::Impl::bookEntry(const QJsonObject& book) const
{
    QJsonObject entry = book;
    // The list names the formats a book has; their products come with its details.
    if (!entry.contains(QStringLiteral("product_format_ids"))) {
        // Products with formats 1 and 3 give "1,3". A value already in store.json is kept, so a
        // library can state its own.
        QStringList ids;
        for (const QJsonValue& p : book.value(QStringLiteral("products")).toArray())
            ids.append(QString::number(p.toObject().value(QStringLiteral("format_id")).toInt()));
        entry.insert(QStringLiteral("product_format_ids"), ids.join(QLatin1Char(',')));
    }
    // These two belong to the details: content() sends them when asked for one id.
    entry.remove(QStringLiteral("products"));
    entry.remove(QStringLiteral("my_rate"));
    for (const char* key : {"cover_link", "back_cover_link", "large_cover_link", "large_back_cover_link",
                            "xlarge_cover_link", "xlarge_back_cover_link", "small_group_cover_link",
                            "large_group_cover_link", "content_demo_image_link"}) {
        const QString name = QLatin1String(key);
        // A missing or null cover stays as it is instead of turning into an empty link.
        if (entry.value(name).isString())
            entry.insert(name, fileLink(entry.value(name).toString()));
    }
    return entry;
}

// Answers two requests on one path: with an id the products and rating of that book, without one a
// page of the list.
void DevStore::Impl::content(const httplib::Request& req, httplib::Response& res)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (ticketUser(req, res).isEmpty())
        return;

    if (req.has_param("id")) {
        bool ok = false;
        const qint64 id = qs(req.get_param_value("id")).toLongLong(&ok);
        for (const QJsonValue& b : qAsConst(books)) {
            const QJsonObject book = b.toObject();
            // An id that is not a number skips every book, so it ends in the same 404 as an
            // unknown one.
            if (!ok || book.value(QStringLiteral("id")).toVariant().toLongLong() != id)
                continue;
            QJsonArray products;
            for (const QJsonValue& p : book.value(QStringLiteral("products")).toArray()) {
                QJsonObject product = p.toObject();
                // Taken out of the product, so the client gets a download link and not the path
                // inside the library.
                const QString file = product.take(QStringLiteral("file")).toString();
                if (!file.isEmpty()) {
                    const QFileInfo info(dataDir + QStringLiteral("/files/") + file);
                    product.insert(QStringLiteral("download_link"), fileLink(file));
                    // Sizes given in store.json win over the measured ones.
                    if (!product.contains(QStringLiteral("file_size")))
                        product.insert(QStringLiteral("file_size"), info.size());
                    if (!product.contains(QStringLiteral("size")))
                        product.insert(QStringLiteral("size"), sizeText(info.size()));
                }
                products.append(product);
            }
            QJsonObject data{{QStringLiteral("products"), products}};
            // Stored as my_rate but sent as rate, with the string "0" for a book not rated.
            data.insert(QStringLiteral("rate"), book.contains(QStringLiteral("my_rate"))
                                                    ? book.value(QStringLiteral("my_rate"))
                                                    : QJsonValue(QStringLiteral("0")));
            answer(res, 200, QStringLiteral("success"), data);
            return;
        }
        answer(res, 404, QStringLiteral("book not found"));
        return;
    }

    bool skipOk = true;
    bool topOk = true;
    // Missing values mean the first ten books; text that is no number and negative values are
    // refused below. A top of 0 is allowed and gives an empty page.
    const int skip = req.has_param("skip") ? qs(req.get_param_value("skip")).toInt(&skipOk) : 0;
    const int top = req.has_param("top") ? qs(req.get_param_value("top")).toInt(&topOk) : 10;
    if (!skipOk || !topOk || skip < 0 || top < 0) {
        answer(res, 400, QStringLiteral("bad paging"));
        return;
    }
    const QString search = qs(req.get_param_value("search")).trimmed();
    // "product_format||not_in||8,9": a book is listed when one of its formats is not excluded.
    QList<int> excluded;
    // A filter of any other form is ignored and excludes nothing.
    const QStringList filter = qs(req.get_param_value("filter")).split(QStringLiteral("||"));
    if (filter.size() == 3 && filter.at(0) == QLatin1String("product_format") && filter.at(1) == QLatin1String("not_in"))
        for (const QString& n : filter.at(2).split(QLatin1Char(',')))
            excluded << n.toInt();

    QJsonArray matching;
    for (const QJsonValue& b : qAsConst(books)) {
        const QJsonObject book = b.toObject();
        if (!search.isEmpty() && !book.value(QStringLiteral("name")).toString().contains(search, Qt::CaseInsensitive))
            continue;
        const QJsonArray products = book.value(QStringLiteral("products")).toArray();
        // A book without products is listed under any filter. With 8 and 9 excluded, a book with
        // formats 1 and 8 stays because of 1, and one with only 8 is left out.
        bool listed = products.isEmpty() || excluded.isEmpty();
        for (const QJsonValue& p : products)
            listed = listed || !excluded.contains(p.toObject().value(QStringLiteral("format_id")).toInt());
        if (listed)
            matching.append(bookEntry(book));
    }
    QJsonArray page;
    // The sum is done in 64 bits because a large skip plus top could overflow an int. With 25
    // matches, skip 20 and top 10 give the last five; a skip past the end gives an empty page.
    for (int i = skip; i < matching.size() && i < qint64(skip) + top; ++i)
        page.append(matching.at(i));
    QJsonObject body{{QStringLiteral("msg"), QStringLiteral("success")}, {QStringLiteral("data"), page}};
    // The paging is a string holding JSON, not a nested object, so a client parses it separately.
    // Its total counts all matches, not just this page.
    body.insert(QStringLiteral("paging"), QString::fromUtf8(QJsonDocument(QJsonObject{
        {QStringLiteral("skip"), skip}, {QStringLiteral("top"), top}, {QStringLiteral("total"), matching.size()}})
                                                                   .toJson(QJsonDocument::Compact)));
    res.status = 200;
    res.set_content(json(body), "application/json");
}

void DevStore::Impl::feed(httplib::Response& res)
{
    // reload() can replace the versions while the server runs. The feed asks for no ticket.
    std::lock_guard<std::mutex> lock(mutex);
    res.status = 200;
    // A versions.json with its own envelope is served as it is, so tests can shape failures.
    if (versions.contains(QStringLiteral("success")))
        res.set_content(json(versions), "application/json");
    else
        res.set_content(json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), versions}}),
                        "application/json");
}

void DevStore::Impl::routes()
{
    // The order matters: preRoute comes first, so requests that end in a 304 are recorded and can
    // be made to fail too. conditionalFile runs only if preRoute has not answered.
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        return preRoute(req, res) || conditionalFile(req, res) ? httplib::Server::HandlerResponse::Handled
                                                                : httplib::Server::HandlerResponse::Unhandled;
    });
    // Book files carry validators, so that kept copies can be checked and parts resumed.
    server.set_file_request_handler([this](const httplib::Request& req, httplib::Response& res) {
        // The same function makes the values sent here and those conditionalFile compares, so a
        // tag that a client returns matches as long as the file is unchanged.
        std::string etag, lastModified;
        if (fileValidators(req, etag, lastModified)) {
            res.set_header("ETag", etag);
            res.set_header("Last-Modified", lastModified);
        }
    });
    // One path with two methods: POST asks for a code, GET checks it.
    server.Post(ApiPrefix + "2/login", [this](const httplib::Request& req, httplib::Response& res) { login(req, res); });
    server.Get(ApiPrefix + "2/login", [this](const httplib::Request& req, httplib::Response& res) { verify(req, res); });
    server.Get(ApiPrefix + "3/user", [this](const httplib::Request& req, httplib::Response& res) { user(req, res); });
    server.Get(ApiPrefix + "1/my_content",
               [this](const httplib::Request& req, httplib::Response& res) { content(req, res); });
    server.Get(FeedPath, [this](const httplib::Request&, httplib::Response& res) { feed(res); });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // Errors that already have a body, such as those of answer() or a fault, pass unchanged.
        // Others, like an unknown path, get the usual JSON form.
        if (res.body.empty())
            answer(res, res.status, QStringLiteral("error %1").arg(res.status));
    });
}

DevStore::DevStore(const QString& dataDir)
    : d(std::make_unique<Impl>(dataDir))
{
    // Only registers the handlers, once for the object's life; nothing is read or bound before
    // start().
    d->routes();
}

DevStore::~DevStore()
{
    // The thread must be joined before the members go: its handlers use them, and destroying a
    // joinable std::thread ends the program.
    stop();
}

bool DevStore::start(quint16 port, QString* error)
{
    if (isRunning())
        return true;
    QDir().mkpath(d->dataDir + QStringLiteral("/files"));
    // Loaded before binding, so a broken library takes no port.
    if (!d->load(error))
        return false;
    // Port 0 lets the system choose a free one, which port() and the links then report. Binding
    // here, apart from listening, lets a taken port be reported to the caller instead of failing
    // on the thread.
    int bound = -1;
    if (port == 0)
        bound = d->server.bind_to_any_port("127.0.0.1");
    else if (d->server.bind_to_port("127.0.0.1", port))
        bound = port;
    if (bound <= 0) {
        if (error)
            *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port);
        return false;
    }
    d->port = quint16(bound);
    // One request per connection: the server library mixes up the answers of pipelined
    // requests on a kept-alive connection (Qt Quick's image loader pipelines), and covers came
    // back with another book's picture.
    d->server.set_keep_alive_max_count(1);
    // The folder must exist before it can be mounted.
    d->server.set_mount_point("/files", (d->dataDir + QStringLiteral("/files")).toStdString());
    {
        // Reset so that a stopped store can start again; otherwise delays and streams would end at
        // once.
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = false;
    }
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // The server's stop() does nothing until its loop runs, so a stop right after start would
    // leave the thread listening for ever: return only once it accepts.
    for (int i = 0; i < 5000 && !d->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Sets the flag, wakes the waiting handlers, stops the loop and joins, in that order: a handler
// still in a long delay would hold up the join. The mutex is released before joining because
// handlers need it to finish. Without a started thread there is nothing to join, so it can be
// called twice.
void DevStore::stop()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = true;
    }
    d->wake.notify_all();
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
}

bool DevStore::isRunning() const
{
    return d->thread.joinable() && d->server.is_running();
}

quint16 DevStore::port() const
{
    // Keeps its last value after stop().
    return d->port;
}

QString DevStore::baseUrl() const
{
    return d->host() + QString::fromStdString(ApiPrefix);
}

QString DevStore::updateUrl() const
{
    // FeedPath without "versions", which the client adds.
    return d->host() + QStringLiteral("/desktop/windows/x86/repo/");
}

QString DevStore::filesUrl() const
{
    return d->filesUrl();
}

QString DevStore::dataDir() const
{
    return d->dataDir;
}

void DevStore::setFixedCode(const QString& code)
{
    // An empty code brings random ones back. Codes already pending stay as they were given.
    std::lock_guard<std::mutex> lock(d->mutex);
    d->fixedCode = code;
}

QString DevStore::lastCode() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->lastCode;
}

void DevStore::setQuiet(bool quiet)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->quiet = quiet;
}

void DevStore::setFault(const Fault& fault)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // Applies from the next request; one already waiting or streaming keeps the copy it took.
    d->fault = fault;
}

void DevStore::clearFault()
{
    setFault(Fault());
}

void DevStore::forgetTickets()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->tickets.clear();
    // The empty set is saved as well, or a restart or reload() would bring the old sessions back.
    d->saveTickets();
}

void DevStore::setTicketLifetimeMs(qint64 lifetimeMs)
{
    // Also applies to tickets given out earlier, since their age is checked when they are used.
    std::lock_guard<std::mutex> lock(d->mutex);
    d->ticketLifetimeMs = lifetimeMs;
}

int DevStore::ticketCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->tickets.size();
}

QString DevStore::defaultDataDir()
{
    // The generic cache folder does not depend on the application's name, so different programs of
    // one user get the same library.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/lumelo-devstore");
}

QList<DevStore::Received> DevStore::received() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // Returns a copy, so the caller can walk through it while server threads add more.
    return d->received;
}

void DevStore::clearReceived()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->received.clear();
}

bool DevStore::reload(QString* error)
{
    // Works while the server runs. It also reads tickets.json again, but pending codes, their
    // counts, the fault and the recorded requests stay.
    return d->load(error);
}
