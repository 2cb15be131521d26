/*
 * Makes, damages and serves files for the reader tests. Most work happens in one temporary folder:
 * methods that take a name create or replace a file there and return its full path, or an empty
 * string on failure, so a result can be passed on to the next call. The HTTP server is started by
 * the first serve and shared by later ones until the object is destroyed.
 */
#include "TestFiles.h"

#include <httpserver/HttpTestServer.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>

TestFiles::TestFiles(QObject* parent)
    : QObject(parent)
    , m_dir(QDir::tempPath() + QStringLiteral("/lumelo-reader-test-XXXXXX"))
{
}

TestFiles::~TestFiles()
{
    if (m_server)
        m_server->stop();
}

QString TestFiles::path(const QString& name) const
{
    return QDir(m_dir.path()).filePath(name);
}

QString TestFiles::fixture(const QString& name) const
{
    return QDir(qEnvironmentVariable("LUMELO_FIXTURES")).filePath(name);
}

QString TestFiles::fileUrl(const QString& path) const
{
    return QUrl::fromLocalFile(path).toString();
}

QString TestFiles::copy(const QString& source, const QString& name)
{
    const QString target = path(name);
    // QFile::copy refuses to overwrite, so a file left by an earlier call has to go first.
    QFile::remove(target);
    if (!QFile::copy(source, target)) {
        qWarning().noquote() << "TestFiles: cannot copy" << source;
        return QString();
    }
    // The copy takes over the source's permissions, which may be read-only; tests need to change
    // the copy afterwards.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QString TestFiles::writeText(const QString& name, const QString& text)
{
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        qWarning().noquote() << "TestFiles: cannot write" << file.fileName();
        return QString();
    }
    return file.fileName();
}

QString TestFiles::corrupt(const QString& source, const QString& name, qint64 offset, int count, int byte)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = in.readAll();
    // The range must lie inside the file, so its length never changes: with 104 bytes, offset 100
    // and count 4 is accepted, count 5 is refused. Each byte of the range gets the same value.
    if (offset < 0 || offset + count > bytes.size())
        return QString();
    bytes.replace(int(offset), count, QByteArray(count, char(byte)));
    QFile out(path(name));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return QString();
    return out.fileName();
}

QString TestFiles::pack(const QString& source, const QString& name)
{
    const QString target = path(name);
    // Removed first so that a failed run cannot leave an older package under this name.
    QFile::remove(target);
    QProcess zelpack;
    zelpack.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zelpack"), {source, target});
    // The wait ends after 60 seconds, and also fails when the program could not be started. A
    // crash is checked apart from the exit code, which means nothing after one.
    if (!zelpack.waitForFinished(60000) || zelpack.exitStatus() != QProcess::NormalExit || zelpack.exitCode() != 0) {
        qWarning().noquote() << "TestFiles: zelpack failed:" << zelpack.readAllStandardError();
        return QString();
    }
    return target;
}

bool TestFiles::truncate(const QString& file, qint64 size)
{
    return QFile::resize(file, size);
}

bool TestFiles::restore(const QString& file, const QString& original)
{
    QFile in(original);
    QFile out(file);
    // The original is opened first: if that fails, file is not yet truncated. The content is
    // written into the existing file rather than a new one, so a reader that has it open sees the
    // restored bytes.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = in.readAll();
    return out.write(bytes) == bytes.size();
}

QString TestFiles::serve(const QString& urlPath, const QString& localFile, const QVariantMap& options)
{
    if (!m_server) {
        m_server = std::make_unique<testsupport::HttpTestServer>();
        if (!m_server->start()) {
            qWarning() << "TestFiles: the file server does not start";
            // Dropping the server that failed lets the next call try again with a new one.
            m_server.reset();
            return QString();
        }
    }
    testsupport::HttpFileOptions o;
    o.bytesPerSecond = options.value(QStringLiteral("bytesPerSecond"), 0).toLongLong();
    o.faultStatus = options.value(QStringLiteral("faultStatus"), 0).toInt();
    o.headerDelayMs = options.value(QStringLiteral("headerDelayMs"), 0).toInt();
    // Ranges are on unless a test turns them off; the other options default to no limit set, no
    // fault status and no delay.
    o.ranges = options.value(QStringLiteral("ranges"), true).toBool();
    o.contentType = options.value(QStringLiteral("contentType"), QStringLiteral("application/octet-stream")).toString().toLatin1();
    m_server->serveFile(urlPath, localFile, o);
    return m_server->url(urlPath).toString();
}

QString TestFiles::offlineUrl(const QString& urlPath) const
{
    return testsupport::HttpTestServer::closedPortUrl(urlPath).toString();
}

int TestFiles::requestCount(const QString& urlPath) const
{
    // Before the first successful serve there is no server, which counts as no requests.
    return m_server ? m_server->requestCount(urlPath) : 0;
}

