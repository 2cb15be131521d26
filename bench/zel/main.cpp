// bench_zel: parse time of a 200 MiB container's header next to a small one's, and
// sequential content throughput through the reader next to the inner file read directly.
#include "ContainerWriter.h"

#include <zel_reader/ZelReader.h>

#include <common/CacheDevice.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 ChunkBytes = 64 * 1024;

// Writes the inner file and its container; the content is a cheap non-repeating pattern.
bool makeFiles(const QString& inner, const QString& container, qint64 size)
{
    QFile in(inner), out(container);
    if (!in.open(QIODevice::WriteOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    // The view type is only a label here: the content written below is generated words, not a PDF.
    zelpack::ContainerContents contents;
    contents.title = QStringLiteral("Benchmark");
    contents.properties = {{QStringLiteral("view-type"), QStringLiteral("application/pdf")}};
    // The header is given the content size before any content exists, so exactly size bytes must
    // follow it in the container.
    out.write(zelpack::ContainerWriter::header(contents, size));
    QByteArray chunk(int(MiB), Qt::Uninitialized);
    // Xorshift state. It must start nonzero, since zero would map to itself; from a nonzero start
    // it runs through 2^32 - 1 values before repeating, far more than the 52,428,800 words of a
    // 200 MiB file.
    quint32 x = 2463534242u;
    for (qint64 done = 0; done < size; done += chunk.size()) {
        auto* words = reinterpret_cast<quint32*>(chunk.data());
        for (int i = 0; i < chunk.size() / 4; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            words[i] = x;
        }
        // Cuts the last chunk to what is left: for 2.5 MiB the third pass starts at 2 MiB and
        // writes 524,288 bytes. The same bytes go to both files, so the later reads compare equal
        // content.
        const int n = int(qMin<qint64>(chunk.size(), size - done));
        if (in.write(chunk.constData(), n) != n || out.write(chunk.constData(), n) != n)
            return false;
    }
    return true;
}

// Milliseconds from load() to loaded(), over a freshly opened file.
double parseMs(const QString& container, qint64* contentSize = nullptr)
{
    QFile file(container);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Declared after the file, so it is destroyed first and the device it was given outlives it.
    zel_reader::ZelReader reader;
    QEventLoop loop;
    bool ok = false;
    // Both outcomes end the loop, but success alone sets ok; a failed load would otherwise look
    // like a fast one.
    QObject::connect(&reader, &zel_reader::ZelReader::loaded, &loop, [&] { ok = true; loop.quit(); });
    QObject::connect(&reader, &zel_reader::ZelReader::loadFailed, &loop, [&] { loop.quit(); });
    QElapsedTimer timer;
    timer.start();
    common::Error error;
    reader.load(error, &file, QStringLiteral("zel"));
    // A failure reported at once returns here rather than waiting in the loop for a signal.
    if (error.code() > 0)
        return -1;
    loop.exec();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // A failed load, or one without a content device, yields -1, which can't match the expected
    // size in main().
    if (contentSize)
        *contentSize = ok && reader.extraContent() ? reader.extraContent()->size() : -1;
    return ok ? ms : -1;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; 15 values
// give index 7, the eighth smallest.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Reads until the device returns 0 or an error and gives the total either way, so callers must
// compare it with the expected size to notice a failure.
qint64 drain(QIODevice* device)
{
    QByteArray chunk(int(ChunkBytes), Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 got = device->read(chunk.data(), chunk.size());
        if (got <= 0)
            return total;
        total += got;
    }
}

// Seconds to read the whole inner file directly.
double readDirect(const QString& inner, qint64* bytes)
{
    QFile file(inner);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QElapsedTimer timer;
    timer.start();
    *bytes = drain(&file);
    return double(timer.nsecsElapsed()) / 1e9;
}

// Seconds to read the inner file through a block cache like the reader's, without the
// container: separates the cost of the cache from that of the container layer.
double readThroughCache(const QString& inner, qint64* bytes)
{
    QFile file(inner);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // 50 MiB in 64 KiB blocks makes 800 blocks, a quarter of the 200 MiB file, so the file can't
    // fit in the cache.
    common::CacheDevice cache(&file, 52428800, 65536);
    if (!cache.open(QIODevice::ReadOnly))
        return -1;
    QElapsedTimer timer;
    timer.start();
    *bytes = drain(&cache);
    return double(timer.nsecsElapsed()) / 1e9;
}

// Seconds to read the whole content through the reader's content device.
double readThroughReader(const QString& container, qint64* bytes)
{
    QFile file(container);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    zel_reader::ZelReader reader;
    QEventLoop loop;
    QObject::connect(&reader, &zel_reader::ZelReader::loaded, &loop, &QEventLoop::quit);
    QObject::connect(&reader, &zel_reader::ZelReader::loadFailed, &loop, &QEventLoop::quit);
    common::Error error;
    reader.load(error, &file, QStringLiteral("zel"));
    loop.exec();
    // Either signal ends the loop; the content device being there is what tells success from
    // failure.
    if (!reader.extraContent())
        return -1;
    // Started after loading, so the header parse is left out of the throughput.
    QElapsedTimer timer;
    timer.start();
    *bytes = drain(reader.extraContent());
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Drops Qt's log messages, so they neither mix with the results nor cost output time; printf
    // is not affected.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    const qint64 bigSize = 200 * MiB;
    const qint64 smallSize = 1 * MiB;
    const QString bigInner = dir.filePath("big.pdf"), big = dir.filePath("big.zel");
    const QString smallInner = dir.filePath("small.pdf"), small = dir.filePath("small.zel");
    std::printf("bench zel: writing a %lld MiB and a %lld MiB container in %s\n",
                bigSize / MiB, smallSize / MiB, qPrintable(dir.path()));
    if (!makeFiles(bigInner, big, bigSize) || !makeFiles(smallInner, small, smallSize)) {
        std::fprintf(stderr, "bench zel: can not write the files\n");
        return 1;
    }

    constexpr int Rounds = 15;
    std::vector<double> bigParse, smallParse;
    qint64 bigContent = 0, smallContent = 0;
    // Big and small take turns, so a change in the machine's load affects both medians alike.
    for (int i = 0; i < Rounds; ++i) {
        bigParse.push_back(parseMs(big, &bigContent));
        smallParse.push_back(parseMs(small, &smallContent));
    }
    if (bigContent != bigSize || smallContent != smallSize) {
        std::fprintf(stderr, "bench zel: the containers did not load\n");
        return 1;
    }
    const double bigMs = median(bigParse), smallMs = median(smallParse);
    std::printf("header parse, median of %d: %lld MiB content %.3f ms, %lld MiB content %.3f ms, ratio %.2f\n",
                Rounds, bigSize / MiB, bigMs, smallSize / MiB, smallMs, bigMs / smallMs);

    // Both files are in the page cache after writing; alternate and keep the best round.
    double direct = 1e9, cached = 1e9, through = 1e9;
    qint64 directBytes = 0, cachedBytes = 0, throughBytes = 0;
    // The shortest time is kept because other work on the machine can only add to it.
    for (int i = 0; i < 3; ++i) {
        direct = std::min(direct, readDirect(bigInner, &directBytes));
        cached = std::min(cached, readThroughCache(bigInner, &cachedBytes));
        through = std::min(through, readThroughReader(big, &throughBytes));
    }
    // A short read would pass for a fast one, so the speeds count only if the full size came
    // through each path.
    if (directBytes != bigSize || cachedBytes != bigSize || throughBytes != bigSize) {
        std::fprintf(stderr, "bench zel: short read (%lld direct, %lld through the reader)\n", directBytes, throughBytes);
        return 1;
    }
    const double mib = double(bigSize) / double(MiB);
    // Speeds are size over time, but the ratio is time over time, so above 1 means slower: 0.10 s
    // direct and 0.14 s through the reader print 2000 and 1429 MiB/s and 1.40.
    std::printf("sequential read of %lld MiB in %lld KiB chunks, best of 3: direct %.0f MiB/s, through the reader %.0f MiB/s, "
                "time ratio %.2f (target: at most 1.5)\n",
                bigSize / MiB, ChunkBytes / 1024, mib / direct, mib / through, through / direct);
    std::printf("reference: the inner file through a 50 MiB block cache alone %.0f MiB/s; reader against it %.2f\n",
                mib / cached, through / cached);
    // The target is printed, not enforced: a ratio above 1.5 still exits with 0.
    return 0;
}
