#pragma once

#include <folion/FolionExport.h>

#include <QObject>
#include <QPointer>

#include <QIODevice>

namespace folion {

struct StreamState;

// Adapter of a non-blocking QIODevice for the engine: the engine's stream over it raises
// "try later" when bytes have not arrived instead of waiting. The device is not owned.
// Lives on the device's thread.
class FOLION_EXPORT Stream : public QObject
{
    Q_OBJECT

public:
    // Bytes asked of the device per refill.
    static const unsigned BufferSize = 256;

    // Rewinds the device to position 0.
    Stream(QIODevice* device, QObject* parent = nullptr);
    ~Stream() override;

    QIODevice* device() const { return m_device; }

signals:
    // Device thread: the device announced new bytes.
    void dataIsAvailable();

private:
    QPointer<QIODevice> m_device;
};

} // namespace folion
