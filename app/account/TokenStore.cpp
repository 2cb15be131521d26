/*
 * Keeps one token in the system keychain or in a file, and checks which of them to use at the
 * first operation. A keychain read is asynchronous: loadAsync queues its callbacks and starts one
 * read with a timer beside it, and finishRead takes whichever reports first, settles the cache and
 * answers the queue. After that, load answers from the cache, while save and remove change the
 * cache at once and leave the keychain to background jobs. A failed or unanswered read switches
 * the object to the file, and nothing here switches it back.
 */
#include "account/TokenStore.h"

#include <qt5keychain/keychain.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const char* const kKey = "token";
// Longest wait for the keychain's first answer; a stuck service must not freeze the start.
const int kReadTimeoutMs = 5000;

// Part of the key under which the entry is found, so both application names must be set before the
// first use and stay the same. Organization "A" with application "B" gives "A/B"; without an
// organization it is just "B".
QString serviceName()
{
    const QString org = QCoreApplication::organizationName();
    const QString app = QCoreApplication::applicationName();
    return org.isEmpty() ? app : org + QLatin1Char('/') + app;
}

} // namespace

TokenStore::TokenStore(Backend backend)
    : m_useKeychain(backend == Backend::Automatic)
{
}

// Marked as probed, so the session bus is not asked and the given read is used directly. Writes
// and deletes still go through the system keychain's jobs.
TokenStore::TokenStore(KeychainRead read)
    : m_useKeychain(true)
    , m_probed(true)
    , m_read(std::move(read))
{
}

TokenStore::Backend TokenStore::backendFromEnvironment()
{
    // The match is exact and case-sensitive; an unset variable or another value means Automatic.
    return qgetenv("LUMELO_TOKEN_STORE") == "file" ? Backend::File : Backend::Automatic;
}

QString TokenStore::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/token");
}

TokenStore::~TokenStore() = default;

void TokenStore::probe()
{
    if (m_useKeychain && !m_probed) {
        m_probed = true;
        if (!keychainReachable())
            fallBackToFile(QStringLiteral("no keychain service on the session bus"));
    }
}

QString TokenStore::load()
{
    probe();
    if (!m_useKeychain)
        return readFile();
    // Empty can mean "no token" or "not read yet"; isLoading tells a read still under way.
    return m_cacheValid ? m_cache : QString();
}

void TokenStore::loadAsync(std::function<void(const QString& token)> done)
{
    probe();
    if (!m_useKeychain || m_cacheValid) {
        // Here done runs before loadAsync returns, so the caller must be ready for it.
        done(load());
        return;
    }
    m_waiting.push_back(std::move(done));
    // The read under way answers everyone in the queue, so a second job is not needed.
    if (m_reading)
        return;
    m_reading = true;
    const int readId = ++m_readId;
    // Context of the timer and of the job's connection: it dies with the store, and Qt then drops
    // both, so no lambda runs on a destroyed store. Creating it only now keeps a store movable
    // until its first read.
    if (!m_guard)
        m_guard = std::make_unique<QObject>();
    QTimer::singleShot(kReadTimeoutMs, m_guard.get(),
                       [this, readId] { finishRead(readId, false, QKeychain::NoError, QString(), QString()); });
    auto answer = [this, readId](int error, const QString& errorString, const QString& token) {
        finishRead(readId, true, error, errorString, token);
    };
    if (m_read) {
        m_read(m_guard.get(), answer);
        return;
    }
    // The job deletes itself when it ends; after a time-out it may end later, and its answer
    // is then ignored.
    auto* job = new QKeychain::ReadPasswordJob(serviceName());
    job->setKey(QLatin1String(kKey));
    QObject::connect(job, &QKeychain::Job::finished, m_guard.get(), [answer](QKeychain::Job* finished) {
        answer(finished->error(), finished->errorString(), static_cast<QKeychain::ReadPasswordJob*>(finished)->textData());
    });
    job->start();
}

void TokenStore::finishRead(int readId, bool answered, int error, const QString& errorString, const QString& token)
{
    // The answer and the time-out both end up here and the first one wins. If read 1 timed out and
    // read 2 is running, a late answer carrying 1 does not match m_readId 2 and is dropped.
    if (!m_reading || readId != m_readId)
        return;
    m_reading = false;
    if (!answered) {
        fallBackToFile(QStringLiteral("the keychain did not answer"));
    } else if (error != QKeychain::NoError && error != QKeychain::EntryNotFound) {
        // A missing entry is a normal "no token"; other errors mean that the keychain cannot be
        // used.
        fallBackToFile(errorString);
    } else if (m_useKeychain && !m_cacheValid) {
        QString stored = error == QKeychain::NoError ? token : QString();
        if (stored.isEmpty()) {
            // A token kept in the file while no keychain answered moves into the keychain.
            const QString fromFile = readFile();
            if (!fromFile.isEmpty()) {
                // The write finishes later; should it fail, its handler writes the token to the
                // file again.
                writeKeychain(fromFile);
                removeFile();
                stored = fromFile;
            }
        }
        m_cache = stored;
        m_cacheValid = true;
    }
    const QString result = load();
    // Taken out of the member first, because a callback may call loadAsync and add to m_waiting
    // while this loop runs.
    const auto waiting = std::move(m_waiting);
    m_waiting.clear();
    for (const auto& done : waiting)
        done(result);
}

void TokenStore::save(const QString& token)
{
    if (token.isEmpty()) {
        remove();
        return;
    }
    probe();
    if (!m_useKeychain) {
        if (!writeFile(token))
            qWarning().noquote() << "can't keep the sign-in token [52815TKN]:" << filePath();
        return;
    }
    // Saving the account passes the same token again and again; this spares the keychain a job
    // each time.
    if (m_cacheValid && m_cache == token)
        return;
    // Set before the job starts, so load returns the new token at once and a read still under way
    // cannot overwrite it.
    m_cache = token;
    m_cacheValid = true;
    writeKeychain(token);
}

void TokenStore::remove()
{
    // Done with either backend, since a failed keychain write may have left a copy in the file.
    removeFile();
    probe();
    if (!m_useKeychain)
        return;
    if (m_cacheValid && m_cache.isEmpty())
        return;
    m_cache.clear();
    // An empty cache is still a valid one: it records that the token is gone, so a pending read
    // does not bring it back.
    m_cacheValid = true;
    deleteKeychain();
}

bool TokenStore::keychainReachable() const
{
#ifdef Q_OS_UNIX
    // Without a session bus D-Bus would try to launch one; do not even ask.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        // The usual place of the user's bus socket: with XDG_RUNTIME_DIR=/run/user/1000 this looks
        // for /run/user/1000/bus.
        if (runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/bus")))
            return false;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    QDBusConnectionInterface* iface = bus.interface();
    const QStringList names{QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd5"),
                            QStringLiteral("org.kde.kwalletd")};
    for (const QString& name : names) {
        if (iface->isServiceRegistered(name))
            return true;
    }
    // A service that is not running yet also counts when D-Bus can start it on demand.
    const QDBusReply<QStringList> activatable = iface->activatableServiceNames();
    if (activatable.isValid()) {
        for (const QString& name : names) {
            if (activatable.value().contains(name))
                return true;
        }
    }
    return false;
#else
    return true;
#endif
}

void TokenStore::fallBackToFile(const QString& reason)
{
    if (!m_useKeychain)
        return;
    m_useKeychain = false;
    // From here on load reads the file instead of the cache.
    m_cacheValid = false;
    qWarning().noquote() << "the system keychain is not available, the sign-in token is kept in a private file "
                            "[52814TKN]:"
                         << reason;
}

void TokenStore::writeKeychain(const QString& token)
{
    // The keychain runs its jobs one after another, so a later delete cannot overtake this.
    auto* job = new QKeychain::WritePasswordJob(serviceName());
    job->setKey(QLatin1String(kKey));
    job->setTextData(token);
    // Captures the token but not the store, because the job may outlive it; writeFile is static
    // for the same reason.
    QObject::connect(job, &QKeychain::Job::finished, job, [token](QKeychain::Job* finished) {
        if (finished->error() == QKeychain::NoError)
            return;
        qWarning().noquote() << "can't keep the sign-in token in the keychain [52816TKN]:" << finished->errorString();
        // Better a private file than losing the session.
        writeFile(token);
    });
    job->start();
}

void TokenStore::deleteKeychain()
{
    auto* job = new QKeychain::DeletePasswordJob(serviceName());
    job->setKey(QLatin1String(kKey));
    QObject::connect(job, &QKeychain::Job::finished, job, [](QKeychain::Job* finished) {
        // An entry that was not there is already the wanted result.
        if (finished->error() != QKeychain::NoError && finished->error() != QKeychain::EntryNotFound)
            qWarning().noquote() << "can't remove the sign-in token from the keychain [52817TKN]:"
                                 << finished->errorString();
    });
    job->start();
}

QString TokenStore::readFile()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool TokenStore::writeFile(const QString& token)
{
    const QString path = filePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const QByteArray bytes = token.toUtf8();
#ifdef Q_OS_UNIX
    // Created with the final mode, so the token is never readable by others, not even briefly.
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW makes the call fail when the path itself is a symbolic link, and O_CLOEXEC keeps
    // the descriptor out of programs started later.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    // The mode given to open counts only for a new file; an existing one is narrowed here, before
    // the token is written.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    qint64 written = 0;
    // write may take only part of the data: if 60 of 100 bytes went out, the next round starts at
    // byte 60 with 40 left. An interrupted call is repeated.
    while (ok && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            written += n;
    }
    // Some write errors are reported only on close, so its result counts too.
    if (::close(fd) != 0)
        ok = false;
    return ok;
#else
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file.write(bytes) == bytes.size();
#endif
}

void TokenStore::removeFile()
{
    QFile::remove(filePath());
}
