#pragma once

#include <QByteArray>
#include <QIODevice>

namespace testsupport {

// A random-access device over fixed bytes of which only the first `available()` can be
// read yet, the way a download fills a file: size() is the full size from the start,
// reads past the available range are short (0 bytes if none), and grow() announces new
// bytes with readyRead. A hole keeps a range unreadable while the bytes after it are
// there, as a download with ranges fills a file. fail() makes every later read return -1.
class TrickleDevice : public QIODevice
{
    Q_OBJECT

public:
    explicit TrickleDevice(QByteArray bytes, qint64 available = 0, QObject* parent = nullptr);

    bool open(OpenMode mode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }

    qint64 available() const { return m_available; }
    void setAvailable(qint64 available);
    void grow(qint64 bytes) { setAvailable(m_available + bytes); }
    void fillAll() { setAvailable(m_bytes.size()); }
    // Bytes [from, to) cannot be read until fillHole(), which announces them.
    void setHole(qint64 from, qint64 to);
    void fillHole();
    void fail(const QString& message);

    const QByteArray& bytes() const { return m_bytes; }
    int readCalls() const { return m_readCalls; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QByteArray m_bytes;
    qint64 m_available;
    qint64 m_holeFrom = -1;
    qint64 m_holeTo = -1;
    bool m_failed = false;
    int m_readCalls = 0;
};

} // namespace testsupport
