#pragma once

#include <QIODevice>
#include <QPointer>

namespace folion {

// A zip archive as the engine should see it: the original file's bytes unchanged, followed
// by an appendix that the kind of device makes (new entries and a central directory that
// supersedes the original one). Reads below the original end go to the source device and are
// as short as its reads (0: not arrived yet), so a download goes on underneath. The source is
// not owned; new bytes it announces are announced here too. Read-only.
// Lives on the source's thread.
class AppendedZipDevice : public QIODevice
{
    Q_OBJECT

public:
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_originalSize + appendixSize(); }

protected:
    AppendedZipDevice(QIODevice* source, qint64 originalSize, QObject* parent);

    virtual qint64 appendixSize() const = 0;
    // Up to maxSize bytes of the appendix from offset; 0: not there yet, -1: failed.
    virtual qint64 readAppendix(qint64 offset, char* data, qint64 maxSize) = 0;

    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

    QPointer<QIODevice> m_source;
    const qint64 m_originalSize;
};

} // namespace folion
