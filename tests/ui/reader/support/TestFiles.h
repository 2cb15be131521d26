#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

namespace testsupport {
class HttpTestServer;
}

// Book files for the reader's screen tests: the fixtures, copies of them in a temporary
// folder, containers packed from them, and a local HTTP server that serves them as
// asked. GUI thread; the server answers on its own threads.
class TestFiles : public QObject
{
    Q_OBJECT

public:
    explicit TestFiles(QObject* parent = nullptr);
    ~TestFiles() override;

    // The path of a fixture in the build tree.
    Q_INVOKABLE QString fixture(const QString& name) const;
    Q_INVOKABLE QString fileUrl(const QString& path) const;
    // Copies a file into the temporary folder under name; returns its path (empty on failure).
    Q_INVOKABLE QString copy(const QString& path, const QString& name);
    // Writes bytes (text as UTF-8, or a replaced copy of a file, below) into the temporary folder.
    Q_INVOKABLE QString writeText(const QString& name, const QString& text);
    // A copy of path with `count` bytes from `offset` replaced by `byte`.
    Q_INVOKABLE QString corrupt(const QString& path, const QString& name, qint64 offset, int count, int byte);
    // Packs a PDF or EPUB into a container with the program zelpack beside the test.
    Q_INVOKABLE QString pack(const QString& path, const QString& name);
    // Cuts the file to size bytes; restore() puts the bytes of original back.
    Q_INVOKABLE bool truncate(const QString& path, qint64 size);
    Q_INVOKABLE bool restore(const QString& path, const QString& original);

    // Serves a local file under urlPath ("/book.pdf") and returns its URL. Options:
    // "bytesPerSecond", "faultStatus", "contentType", "headerDelayMs", "ranges".
    Q_INVOKABLE QString serve(const QString& urlPath, const QString& localFile, const QVariantMap& options = {});
    // A URL on 127.0.0.1 where nothing listens: an offline open.
    Q_INVOKABLE QString offlineUrl(const QString& urlPath) const;
    Q_INVOKABLE int requestCount(const QString& urlPath) const;

private:
    QString path(const QString& name) const;

    QTemporaryDir m_dir;
    std::unique_ptr<testsupport::HttpTestServer> m_server;
};
