// How soon the end of a large remote file is readable through NetFile compared with a
// plain sequential download of it, what a whole download costs in memory, and how
// close it gets to the server's rate. Prints figures; no pass/fail.
#include <common/NetFile.h>

#include <httpserver/HttpTestServer.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// At the rate below one connection needs 100 / 20 = 5 s for the whole file, so the printed target
// of 50 x asks for the tail within about 100 ms.
constexpr qint64 FileBytes = 100 * 1024 * 1024;
constexpr qint64 Rate = 20 * 1024 * 1024;
constexpr qint64 Tail = 64 * 1024;
constexpr int GiveUpMs = 30000;

// Peak resident memory since the last reset, in KiB (VmHWM).
qint64 peakRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmHWM:   51234 kB" loses its first six characters, then its outer blanks,
    // and the first word left is 51234. Without that line or the /proc file the result is -1.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

void resetPeakRss()
{
    // On Linux, writing 5 to clear_refs sets the peak back to the current resident size. Where the
    // file cannot be opened nothing happens, and later peaks cover the whole life of the process.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Runs the event loop until done() or the give-up time; false on give-up.
template <typename Done>
bool runUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so work completed in the last turn still counts as
    // success.
    while (!done()) {
        if (clock.elapsed() > GiveUpMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

bool writeBigFile(const QString& path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QRandomGenerator random(1);
    QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    // A hundred chunks of 1 MiB; a short write fails the whole function, so main does not measure
    // a truncated file.
    for (qint64 done = 0; done < FileBytes; done += chunk.size()) {
        random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        if (out.write(chunk) != chunk.size())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    if (!dir.isValid() || !writeBigFile(path)) {
        std::fprintf(stderr, "bench_netfile: can not write the test file\n");
        return 1;
    }
    testsupport::HttpTestServer server;
    testsupport::HttpFileOptions options;
    options.bytesPerSecond = Rate;
    server.serveFile(QStringLiteral("/big.bin"), path, options);
    if (!server.start()) {
        std::fprintf(stderr, "bench_netfile: can not start the server\n");
        return 1;
    }
    const QUrl url = server.url(QStringLiteral("/big.bin"));
    std::printf("file %lld MiB served at %lld MiB/s per connection from %s\n",
                FileBytes >> 20, Rate >> 20, qPrintable(url.toString()));

    // 1. The last 64 KiB through NetFile.
    double randomMs = -1;
    {
        QElapsedTimer clock;
        clock.start();
        common::NetFile file(url);
        file.open(QIODevice::ReadOnly);
        QByteArray tail(int(Tail), Qt::Uninitialized);
        qint64 got = 0;
        // The condition does the reading itself: each turn of the loop tries for the bytes still
        // lacking. The size is needed for the seek, so until the head is captured it only looks
        // for failure. With 16384 bytes in hand the next seek goes to 104857600 - 65536 + 16384 =
        // 104808448.
        const bool ok = runUntil([&] {
            if (!file.isHeadCaptured())
                return file.hasFailed();
            file.seek(file.size() - Tail + got);
            const qint64 n = file.read(tail.data() + got, Tail - got);
            // An error ends the wait with true as well; the count checked below tells it from
            // success.
            if (n < 0)
                return true;
            got += n;
            return got == Tail;
        });
        if (ok && got == Tail)
            randomMs = clock.nsecsElapsed() / 1e6;
    }

    // 2. A plain sequential download until it has the same bytes.
    double sequentialMs = -1;
    {
        QNetworkAccessManager manager;
        QElapsedTimer clock;
        clock.start();
        QNetworkRequest request(url);
        // Asks for the bytes uncompressed and keeps Qt from unpacking them, so received counts
        // file bytes.
        request.setRawHeader("Accept-Encoding", "identity");
        QNetworkReply* reply = manager.get(request);
        qint64 received = 0;
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] { received += reply->readAll().size(); });
        if (runUntil([&] { return received >= FileBytes || reply->isFinished(); }) && received >= FileBytes)
            sequentialMs = clock.nsecsElapsed() / 1e6;
        // The reply goes here, while the counter its lambda writes to still exists; left to the
        // manager it would outlive that counter.
        reply->abort();
        delete reply;
    }

    // 3. The whole file through NetFile: memory and throughput.
    double wholeMs = -1;
    // Read before the reset, which wipes this figure. The value after the reset is the baseline
    // for the download.
    const qint64 rssBefore = peakRssKiB();
    resetPeakRss();
    const qint64 rssBase = peakRssKiB();
    {
        QElapsedTimer clock;
        clock.start();
        common::NetFile file(url);
        bool finished = false;
        // Connected before open so that the signal cannot be missed.
        QObject::connect(&file, &common::NetFile::finished, &file, [&] { finished = true; });
        file.open(QIODevice::ReadOnly);
        if (runUntil([&] { return finished || file.hasFailed(); }) && finished)
            wholeMs = clock.nsecsElapsed() / 1e6;
    }
    const qint64 rssPeak = peakRssKiB();
    server.stop();

    std::printf("last 64 KiB readable, NetFile:          %10.1f ms\n", randomMs);
    std::printf("last 64 KiB readable, plain download:   %10.1f ms\n", sequentialMs);
    // A time of -1 marks a step that did not complete; the ratio is then left out. 5000 ms against
    // 100 ms gives 50 x.
    if (randomMs > 0 && sequentialMs > 0)
        std::printf("ratio plain / NetFile:                  %10.1f x   (target >= 50 x)\n", sequentialMs / randomMs);
    std::printf("whole file through NetFile:             %10.1f ms\n", wholeMs);
    if (wholeMs > 0) {
        // 100 MiB in 5200 ms is 19.23 MiB/s, or 96.2 % of the throttle.
        const double rate = FileBytes / (wholeMs / 1000.0);
        std::printf("throughput:                             %10.2f MiB/s = %.1f %% of the throttle   (target >= 90 %%)\n",
                    rate / (1024 * 1024), 100.0 * rate / Rate);
    }
    std::printf("peak resident memory while downloading: %10.1f MiB (process at %.1f MiB before, peak so far %.1f MiB; target < 64 MiB)\n",
                rssPeak / 1024.0, rssBase / 1024.0, rssBefore / 1024.0);
    return 0;
}
