#pragma once

#include <common/CommonExport.h>

#include <QIODevice>
#include <QPointer>

namespace common {

// Read-only, seekable window [start, end) over another device: its position 0 is the
// source's `start`. Reads never block; a source that has not received some bytes yet
// gives a short read. The source is not owned and must stay open while this is read.
// GUI thread (the source's thread).
class COMMON_EXPORT MapDevice : public QIODevice
{
    Q_OBJECT

public:
    MapDevice(QIODevice* source, uint start, uint end, QObject* parent = nullptr);

    bool open(OpenMode mode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QPointer<QIODevice> m_source;
    qint64 m_start;
    qint64 m_end;
};

} // namespace common
