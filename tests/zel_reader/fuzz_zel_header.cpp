// libFuzzer target: the container header parser over untrusted bytes, fully there and
// half downloaded, then the content window it yields read to its end.
#include "HeaderParser.h"

#include <common/CacheDevice.h>
#include <common/MapDevice.h>
#include <common/Utilities.h>
#include <testsupport/TrickleDevice.h>

#include <QBuffer>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

namespace {

void silence(QtMsgType, const QMessageLogContext&, const QString&) {}

void readContent(QIODevice* source, const zel_reader::ContainerHeader& h)
{
    if (h.contentLength == 0)
        return;
    common::MapDevice window(source, uint(h.contentStart), uint(h.contentStart + h.contentLength));
    if (!window.open(QIODevice::ReadOnly))
        std::abort();
    common::CacheDevice content(&window, 1 << 20, 4096);
    if (!content.open(QIODevice::ReadOnly) || content.size() != h.contentLength)
        std::abort();
    char chunk[8192];
    while (content.read(chunk, sizeof(chunk)) > 0) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(silence);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Short inputs are padded with zeros: the parser reads nothing before the minimum.
    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    if (bytes.size() < zel_reader::HeaderParser::MinimumFileBytes)
        bytes.append(QByteArray(int(zel_reader::HeaderParser::MinimumFileBytes - bytes.size()), '\0'));

    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        zel_reader::ContainerHeader h;
        common::Error e;
        zel_reader::HeaderParser::parse(&buffer, h, e);
        // With every byte there, waiting can not help: a parse either succeeds or fails.
        if (e == common::Utilities::TryLaterError)
            std::abort();
        if (e.code() <= 0)
            readContent(&buffer, h);
    }
    {
        const qint64 available = size > 0 ? qint64(data[0]) * bytes.size() / 255 : 0;
        testsupport::TrickleDevice device(bytes, available);
        device.open(QIODevice::ReadOnly);
        zel_reader::ContainerHeader h;
        common::Error e;
        zel_reader::HeaderParser::parse(&device, h, e);
        if (e.code() <= 0)
            readContent(&device, h);
    }
    return 0;
}
