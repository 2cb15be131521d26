// Sequential and random 4 KiB reads through CacheDevice over a 64 MiB local file,
// against the same reads on QFile, in one run.
#include <common/CacheDevice.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr qint64 FileBytes = 64LL * 1024 * 1024;
constexpr qint64 ReadBytes = 4096;

// The first and last byte of each read go into a sum that main prints, so the data read is really
// used.
quint64 sequential(QIODevice& device)
{
    quint64 sum = 0;
    char buffer[ReadBytes];
    // Rewinds first so that one device can serve several runs.
    device.seek(0);
    for (;;) {
        const qint64 n = device.read(buffer, ReadBytes);
        // 0 is the end of the file, a negative value an error; both end the pass.
        if (n <= 0)
            break;
        sum += quint8(buffer[0]) + quint8(buffer[n - 1]);
    }
    return sum;
}

quint64 random(QIODevice& device, const std::vector<qint64>& offsets)
{
    quint64 sum = 0;
    char buffer[ReadBytes];
    for (const qint64 at : offsets) {
        device.seek(at);
        const qint64 n = device.read(buffer, ReadBytes);
        if (n > 0)
            sum += quint8(buffer[0]) + quint8(buffer[n - 1]);
    }
    return sum;
}

// Best of a few runs, in milliseconds.
template <typename Fn>
double best(int runs, Fn fn)
{
    // Higher than any real run, so the first one replaces it.
    double result = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        result = qMin(result, t.nsecsElapsed() / 1e6);
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath("data.bin");
    {
        // The inner scope closes the file, which flushes it, before the readers open the same
        // path.
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        // A fixed seed gives the same bytes each time the program runs.
        QRandomGenerator rng(1);
        for (qint64 i = 0; i < FileBytes / chunk.size(); ++i) {
            rng.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
            out.write(chunk);
        }
    }

    // 16384 reads of 4 KiB are 64 MiB, as much as one sequential pass.
    std::vector<qint64> offsets(16384);
    QRandomGenerator rng(2);
    // An offset stays below FileBytes - ReadBytes, so a read of 4096 bytes does not reach past the
    // end.
    for (auto& at : offsets)
        at = qint64(rng.bounded(quint32(FileBytes - ReadBytes)));

    QFile plain(path);
    plain.open(QIODevice::ReadOnly);
    QFile source(path);
    source.open(QIODevice::ReadOnly);
    // The application's local-file cache: 2 MiB in 64 KiB blocks.
    common::CacheDevice cache(&source, 2 * 1024 * 1024, 64 * 1024);
    cache.open(QIODevice::ReadOnly);

    quint64 check = 0;
    const double seqFile = best(5, [&] { check += sequential(plain); });
    // The cache holds 2 of the 64 MiB, so a pass has to fetch nearly all of the file from the
    // source again.
    const double seqCache = best(5, [&] { check += sequential(cache); });

    // Warm random reads: a cache that holds the whole file, filled once.
    QFile source2(path);
    source2.open(QIODevice::ReadOnly);
    common::CacheDevice warm(&source2, uint(FileBytes), 64 * 1024);
    warm.open(QIODevice::ReadOnly);
    // Two passes outside the timing: this one fills the cache, the next lets QFile start warm as
    // well.
    sequential(warm);
    random(plain, offsets);
    const double rndFile = best(5, [&] { check += random(plain, offsets); });
    const double rndCache = best(5, [&] { check += random(warm, offsets); });

    // For example, 64 MiB in 32 ms is 64 / 0.032 = 2000 MiB/s.
    const double mib = double(FileBytes) / (1024 * 1024);
    std::printf("file: 64 MiB, reads of 4 KiB (best of 5)\n");
    std::printf("sequential  QFile       %8.2f ms  (%.0f MiB/s)\n", seqFile, mib / (seqFile / 1000));
    std::printf("sequential  CacheDevice %8.2f ms  (%.0f MiB/s)\n", seqCache, mib / (seqCache / 1000));
    std::printf("sequential  ratio CacheDevice/QFile: %.2f (target <= 1.5)\n", seqCache / seqFile);
    std::printf("random      QFile       %8.2f ms  (%zu reads)\n", rndFile, offsets.size());
    std::printf("random      CacheDevice %8.2f ms  (warm cache)\n", rndCache);
    std::printf("random      ratio CacheDevice/QFile: %.2f (target <= 1.0)\n", rndCache / rndFile);
    std::printf("(checksum %llu)\n", static_cast<unsigned long long>(check));
    return 0;
}
