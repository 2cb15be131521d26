#pragma once

#include <folion/Folion.h>
#include <folion/Page.h>

#include "HeavyPdf.h"

#include <testsupport/TempFiles.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <memory>

// Shared by the engine tests: open a fixture and wait for the outcome; load a page.
namespace enginetest {

// A complete file with trouble: the byte range [holeStart, holeEnd) has not arrived yet
// (reads there give nothing: "try later"), and from `failFrom` on reads fail for good (a
// transfer given up, a file changed on the server), until the trouble is over.
class TroubledDevice : public QIODevice
{
public:
    explicit TroubledDevice(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }
    void holdBack(qint64 start, qint64 end)
    {
        m_holeStart = start;
        m_holeEnd = end;
    }
    void failFrom(qint64 offset) { m_failFrom = offset; }
    void recover()
    {
        m_holeStart = m_holeEnd = 0;
        m_failFrom = -1;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 at = pos();
        qint64 end = qMin<qint64>(at + maxSize, m_bytes.size());
        if (m_failFrom >= 0 && at >= m_failFrom) {
            setErrorString(QStringLiteral("the transfer was given up"));
            return -1;
        }
        if (at >= m_holeStart && at < m_holeEnd)
            return 0;
        for (qint64 stop : {m_failFrom, m_holeStart})
            if (stop > at && end > stop)
                end = stop;
        std::memcpy(data, m_bytes.constData() + at, size_t(end - at));
        return end - at;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_holeStart = 0;
    qint64 m_holeEnd = 0;
    qint64 m_failFrom = -1;
};

struct Opened
{
    bool loaded = false;
    common::Error error;
};

inline Opened waitForOpen(folion::Folion& doc, int timeoutMs = 20000)
{
    QSignalSpy loaded(&doc, &folion::Folion::documentLoaded);
    QSignalSpy failed(&doc, &folion::Folion::loadingDocumentFailed);
    Opened result;
    if (!QTest::qWaitFor([&] { return !loaded.isEmpty() || !failed.isEmpty(); }, timeoutMs)) {
        result.error.set(-1, QStringLiteral("timed out"));
        return result;
    }
    result.loaded = !loaded.isEmpty();
    if (!failed.isEmpty())
        result.error = failed.first().at(1).value<common::Error>();
    return result;
}

// The file stays open as long as the returned object.
inline std::unique_ptr<QFile> openFixture(folion::Folion& doc, const QString& name, Opened* outcome,
                                          const QString& mime = QString(), const QString& password = QString())
{
    auto file = std::make_unique<QFile>(testsupport::fixturePath(name));
    if (!file->open(QIODevice::ReadOnly)) {
        outcome->error.set(-2, QStringLiteral("missing fixture ") + name);
        return file;
    }
    common::Error error;
    const QString type = !mime.isEmpty() ? mime
        : name.endsWith(QLatin1String(".epub")) ? QStringLiteral("application/epub+zip")
                                                : QStringLiteral("application/pdf");
    doc.loadDoc(error, file.get(), type, name, password);
    if (error.isError()) {
        outcome->error = error;
        return file;
    }
    *outcome = waitForOpen(doc);
    return file;
}

inline bool loadPage(folion::Page* page, common::Error* failure = nullptr, int timeoutMs = 20000)
{
    QSignalSpy loaded(page, &folion::Page::pageLoaded);
    QSignalSpy failed(page, &folion::Page::loadingPageFailed);
    page->loadPage();
    (void)QTest::qWaitFor([&] { return !loaded.isEmpty() || !failed.isEmpty(); }, timeoutMs);
    if (failure && !failed.isEmpty())
        *failure = failed.first().at(0).value<common::Error>();
    return !loaded.isEmpty();
}

} // namespace enginetest
