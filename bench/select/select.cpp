// A whole page selected in reading order (Page::select, what every move of a drag asks for)
// against a search of one word on the same page (Page::searchHits, which reads the page's
// text in the same order), measured in the same run on the fixtures' large PDF and the
// Persian one: time per page, best of a few runs, and the ratio. Then the highlights of a
// page drawn again, as at every render (Page::rangeRects for Marks ranges, the page's text
// read at the first drawing and kept), against the same search.
#include <folion/Folion.h>
#include <folion/Page.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const int Runs = 5;
const int MaxPages = 60;
const int Marks = 30;

template <typename Done>
bool waitFor(Done done, int ms = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

void measure(const QString& file, const QString& word)
{
    folion::Folion doc;
    common::Error error;
    bool loaded = false, failed = false;
    QObject::connect(&doc, &folion::Folion::documentLoaded, [&] { loaded = true; });
    QObject::connect(&doc, &folion::Folion::loadingDocumentFailed, [&] { failed = true; });
    doc.loadLocalDoc(error, file);
    if (error.isError() || !waitFor([&] { return loaded || failed; }) || failed) {
        std::printf("  %s: did not open\n", qPrintable(file));
        return;
    }
    std::vector<std::unique_ptr<folion::Page>> pages;
    for (int n = 0; n < qMin(MaxPages, doc.pageCount()); ++n) {
        std::unique_ptr<folion::Page> page(doc.createPage(error, n));
        if (!page)
            break;
        bool done = false;
        QObject::connect(page.get(), &folion::Page::pageLoaded, [&] { done = true; });
        QObject::connect(page.get(), &folion::Page::loadingPageFailed, [&] { done = true; });
        page->loadPage();
        if (!waitFor([&] { return done; }) || !page->isLoaded())
            break;
        pages.push_back(std::move(page));
    }
    double bestSelect = -1, bestSearch = -1;
    qint64 characters = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        qint64 chars = 0;
        for (const auto& page : pages) {
            const QSize size = page->defaultSize();
            chars += page->select(QPointF(0, 0), QPointF(size.width(), size.height()), nullptr).text.size();
        }
        const double select = clock.nsecsElapsed() / 1e6;
        clock.restart();
        for (const auto& page : pages)
            page->searchHits(word, nullptr);
        const double search = clock.nsecsElapsed() / 1e6;
        bestSelect = bestSelect < 0 ? select : qMin(bestSelect, select);
        bestSearch = bestSearch < 0 ? search : qMin(bestSearch, search);
        characters = chars;
    }
    // The first drawing of the highlights reads each page's text; the later ones find it kept.
    double firstMarks = -1, bestMarks = -1;
    for (int run = 0; run <= Runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        for (const auto& page : pages) {
            for (int m = 0; m < Marks; ++m)
                page->rangeRects(m * 20, m * 20 + 12, nullptr);
        }
        const double marks = clock.nsecsElapsed() / 1e6;
        if (run == 0)
            firstMarks = marks;
        else
            bestMarks = bestMarks < 0 ? marks : qMin(bestMarks, marks);
    }
    const double n = qMax<size_t>(1, pages.size());
    std::printf("  %s, %zu pages, %lld characters selected\n", qPrintable(file.section(QLatin1Char('/'), -1)),
                pages.size(), static_cast<long long>(characters));
    std::printf("    whole page selected:  %7.2f ms a page\n", bestSelect / n);
    std::printf("    one word searched:    %7.2f ms a page\n", bestSearch / n);
    if (bestSearch > 0)
        std::printf("    ratio select / search: %.2f\n", bestSelect / bestSearch);
    std::printf("    %d highlights, first drawing: %7.2f ms a page\n", Marks, firstMarks / n);
    std::printf("    %d highlights, drawn again:   %7.2f ms a page\n", Marks, bestMarks / n);
    if (bestSearch > 0 && bestMarks > 0)
        std::printf("    ratio highlights drawn again / search: %.3f\n", bestMarks / bestSearch);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString fixtures = QCoreApplication::applicationDirPath() + QStringLiteral("/../fixtures/");
    std::printf("selection in reading order against a search of the same pages, best of %d runs\n", Runs);
    measure(fixtures + QStringLiteral("large.pdf"), QStringLiteral("network"));
    measure(fixtures + QStringLiteral("persian.pdf"), QStringLiteral("\u0645\u062a\u0646"));
    return 0;
}
