#pragma once

#include <zel_reader/ZelReaderExport.h>

#include <common/Error.h>

#include <QObject>
#include <QString>

class QIODevice;

namespace zel_reader {

class ZelReaderPrivate;

// Opens a Zel container from any readable, seekable device that may still be receiving
// its bytes: the header is parsed without blocking, retrying while bytes are missing,
// and the content region is then served as a device of its own (owned by the reader)
// with the inner MIME type.
// The thread of the source device: the attempts read the source directly, so the reader
// lives (or is moved before its first load) where the source lives, and so does the
// content device it makes.
class ZEL_READER_EXPORT ZelReader : public QObject
{
    Q_OBJECT

public:
    static const common::Error NotZelErr;               // 977
    static const common::Error BadDeviceErr;            // 978
    static const common::Error FileNotReachableErr;     // 979
    static const common::Error ProblemOnReadingFileErr; // 980

    static constexpr int DefaultAttempts = 100;
    static constexpr int DefaultPauseMs = 333;

    explicit ZelReader(QObject* parent = nullptr);
    ~ZelReader() override;

    // Starts a load. Synchronous refusals (977, 978) are written into `error` and emit
    // nothing; otherwise `error` stays clear and loaded() or loadFailed() follows.
    // `device` is not owned and must outlive the load and the content device.
    void load(common::Error& error, QIODevice* device, QString mime);
    // Stops a pending load without any signal and releases the content device.
    bool unload();

    // Results of the last successful parse.
    qint64 abn() const;
    QString title() const;
    int version() const;   // -1 when the magic carries no number
    QString mime() const;  // "view-type", or "" when empty
    // Owned by the reader; null without content, after a failure and after unload().
    QIODevice* extraContent() const;

    // How often and how far apart the header parse is tried; takes effect at the next
    // load. Tests shorten it; the application keeps the defaults.
    void setRetryPolicy(int attempts, int pauseMs);

signals:
    void loadFailed(common::Error err);
    void loaded();

private:
    ZelReaderPrivate* d;
    // Receives the header-parsed notification of the current load only; no parent.
    QObject* m_resultContext = nullptr;

    void retireResultContext();
};

} // namespace zel_reader
