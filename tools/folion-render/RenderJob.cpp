/*
 * Opens a document, applies an optional stylesheet and layout, then prints search hits or renders
 * images for a range of pages, one line of output a page. Control moves by signals: start() leads
 * to opened(), each loaded page to pageLoaded(), and each finished render to taskDone(). m_pending
 * counts the pages still unanswered, and m_done makes sure that finished() is emitted once, by
 * either fail() or finishIfDone(). The exit code is 2 for trouble with the document, stylesheet or
 * layout, 1 for a bad range or output folder and 3 for a page.
 */
#include "RenderJob.h"

#include <QDir>
#include <QImage>
#include <QMimeDatabase>
#include <QTextStream>
#include <QThreadPool>
#include <QtConcurrent>

#include <cstdio>

namespace {

// Flushes after each line, so progress shows at once even when stdout is a pipe or a file.
void out(const QString& line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The most this process has held in memory (VmHWM), 0 where the system does not say.
long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Reads the whole file at once, because files under /proc report a size of 0 and a loop up to
    // atEnd() would stop too early.
    for (const QByteArray& line : status.readAll().split('\n')) {
        // From "VmHWM:   5120 kB" the cut at 6 drops the label, trimming drops the padding, and
        // the first field gives 5120.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

} // namespace

RenderJob::RenderJob(const RenderOptions& options, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_file(options.file)
{
}

// The order matters: running renders hold plain page pointers, so they must end before the pages
// go, and the pages go before their document. m_file, whose address the document was given, is a
// member and so outlives all of them.
RenderJob::~RenderJob()
{
    for (auto* watcher : qAsConst(m_watchers))
        watcher->waitForFinished();
    qDeleteAll(m_watchers);
    qDeleteAll(m_pages);
    delete m_document;
}

// Only the first failure is reported. m_done is set at once, so pages that load later start no
// work, but finished() is emitted from the event loop, which lets fail() be called before the loop
// runs.
void RenderJob::fail(int exitCode, const QString& message)
{
    if (m_done)
        return;
    m_failed = true;
    m_done = true;
    std::fprintf(stderr, "folion-render: %s\n", message.toLocal8Bit().constData());
    // Renders already queued still finish before the job is deleted.
    QMetaObject::invokeMethod(this, [this, exitCode] { emit finished(exitCode); }, Qt::QueuedConnection);
}

void RenderJob::start()
{
    if (!m_file.open(QIODevice::ReadOnly))
        return fail(2, QStringLiteral("can not open %1: %2").arg(m_options.file, m_file.errorString()));
    try {
        m_document = new folion::Folion;
    } catch (const common::Error& error) {
        return fail(2, error.message());
    }
    // -2 is this tool's own value and is turned into a number here: with 4 threads the engine is
    // given 4. 0 and -1 are passed on as they are.
    m_document->setWorkerCount(m_options.workers == -2 ? qMax(1, m_options.threads) : m_options.workers);
    connect(m_document, &folion::Folion::documentLoaded, this, &RenderJob::opened);
    connect(m_document, &folion::Folion::loadingDocumentFailed, this,
            [this](const QString&, const common::Error& error) {
                fail(2, QStringLiteral("can not open %1: %2 (code %3)")
                            .arg(m_options.file, error.message()).arg(error.code()));
            });
    common::Error error;
    const QString mime = QMimeDatabase().mimeTypeForFile(m_options.file).name();
    // Both signals are connected before this call, so one emitted during it is not lost. A failure
    // may come through the error argument or through the signal; if both come, fail() ignores the
    // second.
    m_document->loadDoc(error, &m_file, mime, m_options.file);
    if (error.isError())
        fail(2, QStringLiteral("can not open %1: %2").arg(m_options.file, error.message()));
}

void RenderJob::opened()
{
    common::Error error;
    if (!m_options.css.isEmpty()) {
        QFile cssFile(m_options.css);
        if (!cssFile.open(QIODevice::ReadOnly))
            return fail(2, QStringLiteral("can not read %1").arg(m_options.css));
        QString css = QString::fromUtf8(cssFile.readAll());
        m_document->setStylesheet(error, css);
        if (error.isError())
            return fail(2, QStringLiteral("stylesheet: %1").arg(error.message()));
    }
    if (m_options.layout) {
        m_document->layoutDoc(error, m_options.layoutWidth, m_options.layoutHeight, m_options.layoutEm);
        if (error.isError())
            return fail(2, QStringLiteral("layout: %1").arg(error.message()));
    }
    // Read after the stylesheet and the layout, since both can change how many pages a reflowable
    // book has.
    const int count = m_document->pageCount();
    out(QStringLiteral("pages: %1").arg(count));
    out(QStringLiteral("title: %1").arg(m_document->title()));

    // Pages count from 0: in a book of 12, a last of -1 becomes 11. An empty book is refused
    // whatever the range.
    const int last = m_options.last < 0 ? count - 1 : m_options.last;
    if (count == 0 || m_options.first < 0 || m_options.first > last || last >= count)
        return fail(1, QStringLiteral("pages %1-%2 are not in a book of %3 pages")
                           .arg(m_options.first).arg(last).arg(count));
    if (!m_options.outDir.isEmpty() && !QDir().mkpath(m_options.outDir))
        return fail(1, QStringLiteral("can not create %1").arg(m_options.outDir));

    QThreadPool::globalInstance()->setMaxThreadCount(qMax(1, m_options.threads));
    m_clock.start();
    // All pages are created and counted before the first one loads. Were they loaded in this loop,
    // a page answered at once could bring m_pending to 0 and end the job with pages still to come.
    for (int n = m_options.first; n <= last; ++n) {
        folion::Page* page = m_document->createPage(error, n);
        if (!page)
            return fail(3, QStringLiteral("page %1: %2").arg(n).arg(error.message()));
        // A position in m_pages, not a page number: for pages 5-7, page 5 has index 0.
        const int index = m_pages.size();
        m_pages.append(page);
        ++m_pending;
        connect(page, &folion::Page::pageLoaded, this, [this, index] { pageLoaded(index); });
        connect(page, &folion::Page::loadingPageFailed, this, [this, n](const common::Error& e) {
            fail(3, QStringLiteral("page %1: %2").arg(n).arg(e.message()));
        });
    }
    // Loads run one after another on this thread; each loaded page renders at once.
    for (auto* page : qAsConst(m_pages))
        page->loadPage();
}

void RenderJob::pageLoaded(int index)
{
    if (m_done)
        return;
    folion::Page* page = m_pages.at(index);
    // The render task captures this copy, so the worker thread reads no member of the job.
    const RenderOptions o = m_options;

    // A search is answered right here without a render, so it lowers m_pending itself instead of
    // leaving that to taskDone().
    if (!o.search.isEmpty()) {
        // One bracket a hit, with the rectangles of its letters.
        const QVector<QVector<QRectF>> hits = page->searchHits(o.search, nullptr);
        QStringList parts;
        for (const QVector<QRectF>& hit : hits) {
            QStringList rects;
            for (const QRectF& r : hit)
                rects << QStringLiteral("%1,%2 %3x%4").arg(r.x(), 0, 'f', 2).arg(r.y(), 0, 'f', 2)
                             .arg(r.width(), 0, 'f', 2).arg(r.height(), 0, 'f', 2);
            parts << QStringLiteral("[") + rects.join(QStringLiteral("; ")) + QStringLiteral("]");
        }
        out(QStringLiteral("page %1: %2 hits%3%4").arg(page->number()).arg(hits.size())
                .arg(parts.isEmpty() ? QString() : QStringLiteral(": ")).arg(parts.join(QLatin1Char(' '))));
        --m_pending;
        finishIfDone();
        return;
    }

    auto* watcher = new QFutureWatcher<QString>;
    m_watchers.append(watcher);
    // Connected before setFuture(), or a task that ends quickly could finish unnoticed and
    // m_pending would never reach 0.
    connect(watcher, &QFutureWatcher<QString>::finished, this, &RenderJob::taskDone);
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [page, o]() -> QString {
        QElapsedTimer clock;
        clock.start();
        // The huge height leaves the width as the limiting side; the scale is then fixed at 1.
        // Without a width the size stays empty and o.scale decides.
        const QSize size = o.width > 0 ? QSize(o.width, 1 << 24) : QSize();
        QSharedPointer<folion::RenderResult> result;
        try {
            result = page->render(size, o.width > 0 ? 1.0f : o.scale, o.dpr, folion::Page::Raster);
        } catch (const common::Error& error) {
            // The task can return only a string, so a leading '!' marks a failure; taskDone()
            // strips it.
            return QStringLiteral("!page %1: %2").arg(page->number()).arg(error.message());
        }
        // Taken before the image is saved, so the printed time leaves out the PNG writing.
        const qint64 ms = clock.elapsed();
        if (!result || !result->image)
            return QStringLiteral("!page %1: no image").arg(page->number());
        const QImage& image = *result->image;
        if (!o.outDir.isEmpty()) {
            const QString path = QDir(o.outDir).filePath(QStringLiteral("page-%1.png").arg(page->number()));
            if (!image.save(path, "PNG"))
                return QStringLiteral("!page %1: can not write %2").arg(page->number()).arg(path);
        }
        return QStringLiteral("page %1: %2 x %3, %4 ms").arg(page->number()).arg(image.width())
            .arg(image.height()).arg(ms);
    }));
}

// Runs on the job's thread. sender() is valid because this is only reached through a watcher's
// signal, and result() does not block as the task has ended. The watcher stays in m_watchers for
// the destructor to delete.
void RenderJob::taskDone()
{
    auto* watcher = static_cast<QFutureWatcher<QString>*>(sender());
    const QString line = watcher->result();
    --m_pending;
    if (line.startsWith(QLatin1Char('!')))
        return fail(3, line.mid(1));
    out(line);
    finishIfDone();
}

void RenderJob::finishIfDone()
{
    if (m_pending > 0 || m_done)
        return;
    m_done = true;
    out(QStringLiteral("total: %1 ms").arg(m_clock.elapsed()));
    out(QStringLiteral("peak rss: %1 KiB").arg(peakResidentKiB()));
    emit finished(0);
}
