/*
 * Stores the device, rewinds it and connects its readyRead to dataIsAvailable; a null device is
 * only stored.
 */
#include <folion/Stream.h>

#include <QIODevice>

namespace folion {

Stream::Stream(QIODevice* device, QObject* parent)
    : QObject(parent)
    , m_device(device)
{
    if (!device)
        return;
    device->reset();
    connect(device, &QIODevice::readyRead, this, &Stream::dataIsAvailable);
}

Stream::~Stream() = default;

} // namespace folion
