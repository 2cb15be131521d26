#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QPointer>

namespace folion {

// A zip archive as the engine should see it: the original file's bytes unchanged, followed
// by an appendix (new entries and a central directory that supersedes the original one).
// Reads below the original end go to the source device and are as short as its reads (0:
// not arrived yet), so a download goes on underneath; the appendix is in memory. The source
// is not owned; new bytes it announces are announced here too.
// Lives on the source's thread.
class RescuedZipDevice : public QIODevice
{
    Q_OBJECT

public:
    RescuedZipDevice(QIODevice* source, qint64 originalSize, QByteArray appendix, QObject* parent = nullptr);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_originalSize + m_appendix.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QPointer<QIODevice> m_source;
    qint64 m_originalSize;
    QByteArray m_appendix;
};

} // namespace folion
