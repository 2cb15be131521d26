#pragma once

#include "AppendedZipDevice.h"

#include <QByteArray>

namespace folion {

// A damaged zip with the appendix that mends it (new entries and a central directory),
// kept in memory.
class RescuedZipDevice : public AppendedZipDevice
{
    Q_OBJECT

public:
    RescuedZipDevice(QIODevice* source, qint64 originalSize, QByteArray appendix, QObject* parent = nullptr);

protected:
    qint64 appendixSize() const override { return m_appendix.size(); }
    qint64 readAppendix(qint64 offset, char* data, qint64 maxSize) override;

private:
    QByteArray m_appendix;
};

} // namespace folion
