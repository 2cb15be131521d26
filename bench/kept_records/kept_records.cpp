// Asks whether each book of a shelf of 1,000 has a kept copy, as the covers do, in a folder
// of 1,000 kept copies that this process has not read yet: through KeptBooks (and so its
// index), against the same question answered by listing the folder and reading every record,
// as each question was answered before the index (the reference, measured in the same run).
// Prints the first question (the index is cold), a question on a folder changed in the last
// seconds (listed again, no record read), a question on a settled folder, and a whole shelf's
// worth of questions each way.
#include "filereader/KeptBooks.h"
#include "filereader/KeptIndex.h"

#include <testsupport/TempFiles.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>


namespace {

constexpr int Books = 1000;
constexpr int Runs = 9;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The reference: one question answered from the folder alone.
bool hasBookByReading(const QString& folder, qint64 bookId)
{
    bool found = false;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        const QFileInfo copy(file.fileName().chopped(5) + QStringLiteral(".pdf"));
        if (copy.exists() && copy.size() == o.value(QStringLiteral("size")).toString().toLongLong()
            && o.value(QStringLiteral("key")).toString().section(QLatin1Char('-'), 0, 0).toLongLong() == bookId)
            found = true;
    }
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTemporaryDir dir;
    const QString written = dir.filePath(QStringLiteral("written"));
    const QString folder = dir.filePath(QStringLiteral("books"));
    {
        const KeptBooks books(written);
        QDir().mkpath(written);
        const QByteArray bytes(4096, 'x');
        for (int i = 0; i < Books; ++i) {
            const QString key = KeptBooks::key(i + 1, 1);
            QFile part(books.partPath(key));
            if (!part.open(QIODevice::WriteOnly) || part.write(bytes) != bytes.size())
                return 1;
            part.close();
            if (!books.promote(key, part.fileName(), bytes.size(), "\"e\"", QByteArray(), QStringLiteral("application/pdf")).isValid())
                return 1;
        }
    }
    // A folder of the same files under a name this process never looked at: as another
    // program's, or this one's at its next start.
    if (!QDir().rename(written, folder) || !testsupport::backdate(folder, 3600))
        return 1;
    const KeptBooks books(folder);

    QElapsedTimer clock;
    clock.start();
    const int readsBefore = KeptIndex::reads();
    if (!books.hasBook(Books / 2))
        return 1;
    const double coldMs = clock.nsecsElapsed() / 1e6;
    const int reads = KeptIndex::reads() - readsBefore;

    std::vector<double> reference;
    std::vector<double> settled;
    for (int run = 0; run < Runs; ++run) {
        clock.restart();
        if (!hasBookByReading(folder, run + 1))
            return 1;
        reference.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        if (!books.hasBook(run + 1))
            return 1;
        settled.push_back(clock.nsecsElapsed() / 1e6);
    }

    // A shelf of covers, each asking once.
    clock.restart();
    for (int i = 0; i < Books; ++i) {
        if (!books.hasBook(i + 1))
            return 1;
    }
    const double shelfMs = clock.nsecsElapsed() / 1e6;

    // Changed a moment ago (by a download beside it, say): every question lists the folder.
    std::vector<double> recent;
    QFile part(books.partPath(KeptBooks::key(Books + 1, 1)));
    if (!part.open(QIODevice::WriteOnly))
        return 1;
    for (int run = 0; run < Runs; ++run) {
        clock.restart();
        if (!books.hasBook(run + 1))
            return 1;
        recent.push_back(clock.nsecsElapsed() / 1e6);
    }

    const double referenceMs = median(reference);
    const double settledMs = median(settled);
    const double recentMs = median(recent);
    std::printf("kept records: %d copies, medians of %d runs\n", Books, Runs);
    std::printf("  one question, every record read (reference): %8.3f ms\n", referenceMs);
    std::printf("  first question, index cold (%d records read): %8.3f ms (%.2fx the reference)\n", reads, coldMs,
                coldMs / referenceMs);
    std::printf("  one question, folder changed just now:      %8.3f ms (%.3fx)\n", recentMs, recentMs / referenceMs);
    std::printf("  one question, settled folder:               %8.3f ms (%.4fx)\n", settledMs, settledMs / referenceMs);
    std::printf("  a shelf of %d questions: %.1f ms, against %.0f ms by reading (%.4fx)\n", Books, shelfMs,
                Books * referenceMs, shelfMs / (Books * referenceMs));
    return 0;
}
