#include <folion/Page.h>
#include <folion/Folion.h>

#include "DataRetry.h"
#include "EngineContext.h"
#include "FolionData.h"
#include "InternalFzData.h"
#include "PageWorker.h"

#include <folion/Folion.h>

#include <common/Utilities.h>

#include <QDebug>
#include <QPainter>
#include <QSvgRenderer>

#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace folion {

// Negative sides mean that no page has supplied a size yet; being static, the value is shared by
// the pages of all documents.
QSize Page::m_defaultDocumentOverallPageSize(-1, -1);

namespace {
QMutex defaultSizeMutex; // guards Page::m_defaultDocumentOverallPageSize
}

namespace {

const int ExtractError = 7638193;

// The page's links, relative to its top left corner. A page whose links cannot be read
// still shows: it has none.
QVector<PageLink> readLinks(fz_context* ctx, fz_page* page, const fz_rect& bounds)
{
    QVector<PageLink> result;
    fz_link* links = nullptr;
    fz_var(links);
    fz_try(ctx)
    {
        links = fz_load_links(ctx, page);
        for (fz_link* l = links; l; l = l->next) {
            if (!l->uri)
                continue;
            PageLink link;
            link.rect = QRectF(QPointF(l->rect.x0 - bounds.x0, l->rect.y0 - bounds.y0),
                               QPointF(l->rect.x1 - bounds.x0, l->rect.y1 - bounds.y0));
            link.uri = QString::fromUtf8(l->uri);
            link.external = fz_is_external_link(ctx, l->uri) != 0;
            result.append(link);
        }
    }
    fz_always(ctx)
    {
        fz_drop_link(ctx, links);
    }
    fz_catch(ctx)
    {
        qDebug() << "the links of a page could not be read [52817LK]:" << fz_caught_message(ctx);
        result.clear();
    }
    return result;
}

// 0 done, 2 try later, ExtractError otherwise (with the engine's message in *err).
// Caller holds the data mutex. With `boundsOnly` (a book with workers, which draw and read
// the page themselves) the page is measured and not interpreted.
int extractFzData(fz_context* ctx, InternalFzData* d, bool boundsOnly, CaughtError* err)
{
    fz_page* page = nullptr;
    fz_device* dev = nullptr;
    fz_display_list* list = nullptr;
    int code = 0;
    fz_var(code);
    fz_var(page);
    fz_var(dev);
    fz_var(list);
    fz_try(ctx)
    {
        page = fz_load_page(ctx, d->document, d->number);
        d->bounds = fz_bound_page(ctx, page);
        if (!boundsOnly) {
            list = fz_new_display_list(ctx, d->bounds);
            dev = fz_new_list_device(ctx, list);
            fz_run_page(ctx, page, dev, fz_identity, asFz(d->loadCookie));
            if (d->loadCookie->incomplete) {
                d->loadCookie->incomplete = 0;
                fz_throw(ctx, FZ_ERROR_TRYLATER, "incomplete load");
            }
            fz_close_device(ctx, dev);
        }
        // Read on either road: the reader follows them.
        d->links = readLinks(ctx, page, d->bounds);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, dev);
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx)
    {
        err->take(ctx);
        code = err->code == FZ_ERROR_TRYLATER ? 2 : ExtractError;
        fz_drop_display_list(ctx, list);
        list = nullptr;
    }
    if (code == 0) {
        fz_drop_display_list(ctx, d->displayList);
        d->displayList = list;
        d->glyphs.clear();
    }
    return code;
}

// Fill colour as stored in the pixmap: samples with alpha are premultiplied.
void fillPixmap(fz_pixmap* pix, const unsigned char rgba[4])
{
    const int n = pix->n;
    const int alpha = pix->alpha;
    unsigned char px[4];
    // Premultiplies with rounding: a red of 200 at alpha 128 gives (25600 + 127) / 255 = 100. At
    // alpha 255 the colour is unchanged.
    if (alpha) {
        for (int i = 0; i < 3; ++i)
            px[i] = (unsigned char)((rgba[i] * rgba[3] + 127) / 255);
        px[3] = rgba[3];
    } else {
        std::memcpy(px, rgba, 3);
    }
    const ptrdiff_t stride = pix->stride;
    const size_t rowBytes = size_t(pix->w) * size_t(n);
    if (pix->h <= 0 || rowBytes == 0)
        return;
    bool uniform = true;
    for (int i = 1; i < n; ++i)
        uniform = uniform && px[i] == px[0];
    // When all components are equal, as for opaque white or full transparency, memset can fill
    // whole rows. Other colours are written pixel by pixel into the first row, which is then
    // copied down.
    if (uniform) {
        for (int y = 0; y < pix->h; ++y)
            std::memset(pix->samples + y * stride, px[0], rowBytes);
        return;
    }
    unsigned char* first = pix->samples;
    for (int x = 0; x < pix->w; ++x)
        std::memcpy(first + x * n, px, size_t(n));
    for (int y = 1; y < pix->h; ++y)
        std::memcpy(pix->samples + y * stride, first, rowBytes);
}

// What a render draws, taken from the page data under its mutex; the list is kept
// (fz_keep_display_list) for the time of the render.
struct Drawing
{
    fz_display_list* list = nullptr;
    fz_page* page = nullptr; // instead of the list, on a worker of its own
    bool alpha = true;
    fz_cookie* cookie = nullptr;
};

fz_page* loadOn(fz_context* ctx, fz_document* doc, int n, CaughtError* err)
{
    return caught<fz_page*>(ctx, err, nullptr, [&] { return fz_load_page(ctx, doc, n); });
}

// Draws into samples (w * n bytes per row, owned by the caller).
fz_pixmap* rasterize(fz_context* ctx, const Drawing* d, fz_matrix ctm, fz_rect area, fz_irect box,
                     const unsigned char rgba[4], unsigned char* samples, CaughtError* err)
{
    fz_pixmap* pix = nullptr;
    fz_device* dev = nullptr;
    fz_var(pix);
    fz_var(dev);
    fz_try(ctx)
    {
        pix = fz_new_pixmap_with_bbox_and_data(ctx, fz_device_rgb(ctx), box, nullptr, d->alpha ? 1 : 0, samples);
        fillPixmap(pix, rgba);
        dev = fz_new_draw_device(ctx, fz_identity, pix);
        if (d->list)
            fz_run_display_list(ctx, d->list, dev, ctm, area, d->cookie);
        else
            fz_run_page(ctx, d->page, dev, ctm, d->cookie);
        fz_close_device(ctx, dev);
    }
    fz_always(ctx)
        fz_drop_device(ctx, dev);
    fz_catch(ctx)
    {
        err->take(ctx);
        fz_drop_pixmap(ctx, pix);
        pix = nullptr;
    }
    return pix;
}

// The finished SVG document in *buf (the caller drops it), or null with err filled.
fz_buffer* writeSvg(fz_context* ctx, const Drawing* d, fz_matrix ctm, fz_rect area, float width, float height,
                    CaughtError* err)
{
    fz_buffer* buf = nullptr;
    fz_output* out = nullptr;
    fz_device* dev = nullptr;
    fz_var(buf);
    fz_var(out);
    fz_var(dev);
    fz_try(ctx)
    {
        buf = fz_new_buffer(ctx, 1024);
        out = fz_new_output_with_buffer(ctx, buf);
        dev = fz_new_svg_device(ctx, out, width, height, FZ_SVG_TEXT_AS_PATH, 1);
        if (d->list)
            fz_run_display_list(ctx, d->list, dev, ctm, area, d->cookie);
        else
            fz_run_page(ctx, d->page, dev, ctm, d->cookie);
        fz_close_device(ctx, dev);
        fz_close_output(ctx, out);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, dev);
        fz_drop_output(ctx, out);
    }
    fz_catch(ctx)
    {
        err->take(ctx);
        fz_drop_buffer(ctx, buf);
        buf = nullptr;
    }
    return buf;
}

unsigned char* allocSamples(size_t bytes)
{
    return new (std::nothrow) unsigned char[bytes];
}

void freeSamples(void* data)
{
    delete[] static_cast<unsigned char*>(data);
}

} // namespace

Page::Page(InternalFzData* data, QObject* parent)
    : QObject(parent)
    , m_data(data)
    , m_background(new QColor(Qt::transparent))
{
    // The engine registered the error types when it was made; a page is made by the
    // thousand at each new layout, and a registration takes the type registry's lock.
    m_data->background = new QColor(*m_background);
    m_data->alpha = m_transparency;
    m_data->loadCookie = new my_cookie{0, 0, 0, 0, 0};
}

Page::~Page()
{
    {
        // Renders that already entered finish first; later ones return at once. The abort
        // flag stops a running one at the engine's next check.
        QMutexLocker gate(&m_usersMutex);
        m_closing = true;
        // The flag is written without the data mutex while a render may be reading it. The cookie
        // cannot vanish meanwhile, since it is deleted only further down, after the user count has
        // reached zero.
        if (m_data && m_data->cookie)
            reinterpret_cast<volatile int&>(m_data->cookie->abort) = 1;
        // wait() releases the mutex while sleeping, which lets a finishing render lower the count;
        // the loop rechecks the count after every wake-up.
        while (m_users > 0)
            m_usersDone.wait(&m_usersMutex);
    }
    {
        // In the documented order, so that no render still holds either mutex.
        QMutexLocker renderLock(&m_renderMutex);
        QMutexLocker lock(&m_dataMutex);
        // A context is borrowed only when there is an engine object to drop.
        if (m_data->displayList || m_data->document) {
            ContextLease ctx(m_data->pool);
            fz_drop_display_list(ctx.get(), m_data->displayList);
            fz_drop_document(ctx.get(), m_data->document);
        }
        delete m_data->cookie;
        delete m_data->loadCookie;
        delete m_data->background;
        delete m_data;
        m_data = nullptr;
    }
    delete m_background;
}

// Raises the abort flags without waiting for the work to stop. m_closing stays set, so later
// renders return null and loadPage no longer lowers the load cookie's flag.
void Page::abortWork()
{
    QMutexLocker gate(&m_usersMutex);
    m_closing = true;
    if (m_data && m_data->cookie)
        reinterpret_cast<volatile int&>(m_data->cookie->abort) = 1;
    if (m_data && m_data->loadCookie)
        reinterpret_cast<volatile int&>(m_data->loadCookie->abort) = 1;
}

// Takes only the users mutex: a running attempt holds the data mutex to its end, so waiting for
// that one would delay the cancel until the load was over. m_loadCancelled also ends a load that
// is pausing between attempts.
void Page::cancelLoad()
{
    QMutexLocker gate(&m_usersMutex);
    m_loadCancelled = true;
    if (m_data && m_data->loadCookie)
        reinterpret_cast<volatile int&>(m_data->loadCookie->abort) = 1;
}

void Page::loadPage()
{
    if (m_loadState == Loading)
        return;
    if (m_loadState == PageLoaded) {
        emit pageLoaded();
        return;
    }
    m_loadState = Loading;
    qDebug() << "try to load page" << number();
    {
        QMutexLocker gate(&m_usersMutex);
        m_loadCancelled = false;
        if (!m_closing)
            reinterpret_cast<volatile int&>(m_data->loadCookie->abort) = 0;
    }

    // Why the last attempt failed, for the failure's message.
    auto reason = std::make_shared<QString>();
    auto attempt = [this, reason]() -> common::SteadyRun::Data {
        QMutexLocker lock(&m_dataMutex);
        if (m_loadCancelled) {
            *reason = QStringLiteral("cancelled");
            return {common::SteadyRun::Failed, LoadCancelled, false};
        }
        if (!m_data->document) {
            *reason = QStringLiteral("the document was unloaded");
            return {common::SteadyRun::Failed, 1, false};
        }
        ContextLease lease(m_data->pool);
        fz_context* ctx = lease.get();
        if (!ctx) {
            *reason = QStringLiteral("no engine context");
            return {common::SteadyRun::Failed, 1, false};
        }
        // Pages of the current open load from the document as it is now: the book may have
        // been opened again since this page was made.
        Folion* owner = m_data->owner.data();
        const bool current = owner && owner->d->generation == m_data->openGeneration;
        if (current) {
            switch (owner->reopenSpoiled(reason.get())) {
            case Folion::Refresh::Again:
                return {common::SteadyRun::Again, 2, false};
            case Folion::Refresh::Failed:
                return {common::SteadyRun::Failed, 1, false};
            case Folion::Refresh::Ready:
                break;
            }
            if (owner->d->document && owner->d->document != m_data->document) {
                fz_drop_document(ctx, m_data->document);
                m_data->document = fz_keep_document(ctx, owner->d->document);
            }
        }
        StreamState* stream = current ? owner->d->streamState : nullptr;
        resetDeviceFailure(stream);
        m_data->loadCookie->errors = 0;
        CaughtError err;
        const bool boundsOnly = m_data->workers && m_data->workers->get();
        const int code = extractFzData(ctx, m_data, boundsOnly, &err);
        if (m_loadCancelled) {
            // What an aborted run left is not the page.
            fz_drop_display_list(ctx, m_data->displayList);
            m_data->displayList = nullptr;
            m_data->glyphs.clear();
            *reason = QStringLiteral("cancelled");
            return {common::SteadyRun::Failed, LoadCancelled, false};
        }
        // The engine takes a failed read for the end of the file and draws what it got: a
        // page with missing ink would pass for a loaded one.
        QString deviceMessage;
        if (deviceFailure(stream, &deviceMessage)) {
            owner->d->spoiled = true;
            fz_drop_display_list(ctx, m_data->displayList);
            m_data->displayList = nullptr;
            m_data->glyphs.clear();
            *reason = QStringLiteral("the file could not be read: %1").arg(deviceMessage);
            qDebug().noquote() << "loading page" << m_data->number << ">" << *reason
                               << "engine errors:" << m_data->loadCookie->errors;
            return {common::SteadyRun::Failed, 1, false};
        }
        if (code == 0) {
            if (m_data->loadCookie->errors > 0)
                qDebug() << "loading page" << m_data->number << "> engine errors:" << m_data->loadCookie->errors;
            return {common::SteadyRun::Succeeded, 0, false};
        }
        if (code == 2) {
            qDebug() << "loading page" << m_data->number << "> try later";
            return {common::SteadyRun::Again, 2, false};
        }
        *reason = err.text();
        return {common::SteadyRun::Failed, 1, false};
    };
    auto success = [this](const common::SteadyRun::Data&) {
        {
            QMutexLocker lock(&m_dataMutex);
            ContextLease ctx(m_data->pool);
            m_data->laidOut = m_data->document && isReflowable(ctx.get(), m_data->document);
            fz_drop_document(ctx.get(), m_data->document);
            m_data->document = nullptr;
        }
        m_sized = true;
        m_loadState = PageLoaded;
        const QSize size = defaultSize();
        {
            QMutexLocker lock(&defaultSizeMutex);
            const QSize fallback = m_defaultDocumentOverallPageSize;
            if (fallback.width() <= 0 || fallback.height() <= 0)
                m_defaultDocumentOverallPageSize = size;
        }
        const QPointer<Folion> owner = m_data->owner;
        const int n = number();
        emit pageLoaded();
        qDebug() << "loading page" << n << "> done";
        if (owner)
            owner->pageLoadEnded();
    };
    auto failure = [this, reason](const common::SteadyRun::Data& data) {
        m_loadState = NotLoaded;
        QString message = data.limitReached ? QStringLiteral("retry limit reached")
                                            : QStringLiteral("unexpected error occurred");
        if (!data.limitReached && !reason->isEmpty())
            message += QStringLiteral(": ") + *reason;
        const common::Error error(data.code == LoadCancelled ? LoadCancelled : 1, message);
        const QPointer<Folion> owner = m_data->owner;
        const int n = number();
        emit loadingPageFailed(error);
        qDebug() << "loading page" << n << "> failed";
        if (owner)
            owner->pageLoadEnded();
    };
    // Retried as soon as the bytes this page waits for arrive on the document's stream.
    const DataRetry::Watch watch = m_data->owner ? DataRetry::watch(m_data->owner.data()) : DataRetry::Watch();
    DataRetry::start(this, watch, m_loadAttempts, m_loadPauseMs, attempt, success, failure);
}

void Page::unloadPage()
{
    if (m_loadState != PageLoaded)
        return;
    QMutexLocker lock(&m_dataMutex);
    ContextLease ctx(m_data->pool);
    fz_drop_display_list(ctx.get(), m_data->displayList);
    m_data->displayList = nullptr;
    m_data->glyphs.clear();
    // The next load reads the document of the current open.
    Folion* owner = m_data->owner.data();
    if (!m_data->document && owner && owner->d->generation == m_data->openGeneration && owner->d->document)
        m_data->document = fz_keep_document(ctx.get(), owner->d->document);
    m_loadState = NotLoaded;
}

bool Page::isLoaded() const
{
    return m_loadState == PageLoaded;
}

Page::PageLoadState Page::loadState() const
{
    return m_loadState;
}

int Page::number() const
{
    QMutexLocker lock(&m_dataMutex);
    return m_data->number;
}

QSize Page::defaultSize() const
{
    if (!isLoaded() && !m_sized)
        return defaultDocumentOverallPageSize();
    QMutexLocker lock(&m_dataMutex);
    const fz_rect& b = m_data->bounds;
    return QSize(int(b.x1 - b.x0), int(b.y1 - b.y0));
}

QVector<PageLink> Page::links() const
{
    if (!isLoaded())
        return {};
    QMutexLocker lock(&m_dataMutex);
    return m_data->links;
}

QSize Page::defaultDocumentOverallPageSize()
{
    QMutexLocker lock(&defaultSizeMutex);
    return m_defaultDocumentOverallPageSize;
}

QSharedPointer<RenderResult> Page::render(QSize size, float scale, float devicePixelRatio, OutputFormat format,
                                          common::Error* error)
{
    {
        QMutexLocker gate(&m_usersMutex);
        if (m_closing)
            return QSharedPointer<RenderResult>();
        ++m_users;
    }
    struct Leave
    {
        Page* page;
        ~Leave()
        {
            QMutexLocker gate(&page->m_usersMutex);
            if (--page->m_users == 0)
                page->m_usersDone.wakeAll();
        }
    } leave{this};
    if (error)
        error->clear();
    return renderLocked(size, scale, devicePixelRatio, format, error);
}

QSharedPointer<RenderResult> Page::renderLocked(QSize size, float scale, float devicePixelRatio, OutputFormat format,
                                                common::Error* error)
{
    QMutexLocker renderLock(&m_renderMutex);
    // A fixed-layout book may have workers of its own: the page is drawn there, sharing no
    // cache and no lock with the other renders. A render never holds the page's data lock
    // while it holds a worker: text operations wait for a worker under that lock.
    std::shared_ptr<PageWorkers> workers;
    // This thread's for the time of the render (the road without workers).
    std::optional<ContextLease> lease;
    Drawing drawing;
    int number = 0;
    fz_rect bounds;
    QColor colour(Qt::transparent);
    fz_matrix ctm = fz_identity;
    // Takes the display list on the pool's road; false when there is none.
    auto takeList = [&](InternalFzData* d) {
        if (!d->displayList) {
            qCritical() << "null data! can not render page";
            return false;
        }
        lease.emplace(d->pool);
        if (!lease->get()) {
            qCritical() << "no engine context for the render (8946802765)";
            return false;
        }
        drawing.list = fz_keep_display_list(lease->get(), d->displayList);
        return true;
    };
    {
        // Held only to take what the render draws: search, selection and the page's
        // number and size never wait for a render's drawing.
        QMutexLocker dataLock(&m_dataMutex);
        InternalFzData* d = m_data;
        if (m_closing || !d)
            return QSharedPointer<RenderResult>();
        if (d->workers && m_sized)
            workers = d->workers->get();
        if (!workers && !takeList(d))
            return QSharedPointer<RenderResult>();
        number = d->number;
        drawing.alpha = d->alpha;
        // Only a page that has loaded renders, and a loaded page never loads again: the
        // cookie is the render's alone (the destructor aborts through it).
        drawing.cookie = asFz(d->cookie);
        bounds = d->bounds;
        if (d->background)
            colour = *d->background;

        const float boundsWidth = bounds.x1 - bounds.x0;
        const QSize pageSize(int(boundsWidth), int(bounds.y1 - bounds.y0));
        if (size.width() > 0 && size.height() > 0 && !pageSize.isEmpty()) {
            const QSize fitted = pageSize.scaled(size, Qt::KeepAspectRatio);
            const float zoom = float(fitted.width()) / boundsWidth;
            ctm = fz_pre_scale(ctm, zoom, zoom);
        }
        ctm = fz_pre_scale(ctm, devicePixelRatio, devicePixelRatio);
        ctm = fz_pre_scale(ctm, scale, scale);
        d->transform = ctm;
        d->devicePixelRatio = devicePixelRatio;
    }
    PageWorkers::Worker* worker = workers ? workers->take() : nullptr;
    struct GiveBack
    {
        PageWorkers* workers;
        PageWorkers::Worker* worker;
        ~GiveBack()
        {
            if (worker)
                workers->give(worker);
        }
    } giveBack{workers.get(), worker};
    if (workers && !worker) {
        // The worker could not open the book: the pool's road, if the page has a list.
        QMutexLocker dataLock(&m_dataMutex);
        if (m_closing || !m_data || !takeList(m_data))
            return QSharedPointer<RenderResult>();
    }
    fz_context* ctx = worker ? worker->ctx : lease->get();
    CaughtError err;
    if (worker) {
        drawing.page = loadOn(ctx, worker->doc, number, &err);
        if (!drawing.page) {
            qDebug() << "exception 8756719";
            throw common::Error(err.code ? err.code : FZ_ERROR_GENERIC, err.text());
        }
    }
    struct DropList
    {
        fz_context* ctx;
        fz_display_list* list;
        fz_page* page;
        ~DropList()
        {
            fz_drop_display_list(ctx, list);
            fz_drop_page(ctx, page);
        }
    } dropList{ctx, drawing.list, drawing.page};
    const Drawing* d = &drawing;
    const fz_rect area = fz_transform_rect(bounds, ctm);
    const fz_irect box = fz_round_rect(area);
    const Matrix matrix{ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f};

    QImage* image = nullptr;
    if (format == Raster) {
        const unsigned char rgba[4] = {(unsigned char)colour.red(), (unsigned char)colour.green(),
                                       (unsigned char)colour.blue(), (unsigned char)colour.alpha()};
        // The engine draws straight into the image's own buffer: no copy of the samples.
        const int components = d->alpha ? 4 : 3;
        const qint64 width = qint64(box.x1) - box.x0, height = qint64(box.y1) - box.y0;
        if (width <= 0 || height <= 0 || width * height * components > (qint64(1) << 31)) {
            qDebug() << "unexpected situation 8946802764";
            return QSharedPointer<RenderResult>();
        }
        unsigned char* samples = allocSamples(size_t(width * height * components));
        if (!samples) {
            qDebug() << "unexpected situation 8946802764";
            return QSharedPointer<RenderResult>();
        }
        fz_pixmap* pix = rasterize(ctx, d, ctm, area, box, rgba, samples, &err);
        if (err.code) {
            freeSamples(samples);
            qDebug() << "exception 8756718";
            if (error)
                error->set(err.code, err.text());
            return QSharedPointer<RenderResult>();
        }
        if (!pix) {
            freeSamples(samples);
            qDebug() << "unexpected situation 8946802764";
            return QSharedPointer<RenderResult>();
        }
        const int stride = int(fz_pixmap_stride(ctx, pix));
        // The engine's samples with alpha are premultiplied; labelling them straight would
        // darken every anti-aliased edge over the page's white background.
        const QImage::Format fmt = pix->n == 4 ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGB888;
        image = new QImage(samples, pix->w, pix->h, stride, fmt, freeSamples, samples);
        image->setDevicePixelRatio(devicePixelRatio);
        fz_drop_pixmap(ctx, pix);
    } else if (format == Svg) {
        const QSize pixels(box.x1 - box.x0, box.y1 - box.y0);
        fz_buffer* buf = writeSvg(ctx, d, ctm, area, float(pixels.width()), float(pixels.height()), &err);
        if (err.code) {
            qDebug() << "exception 897576972480";
            if (error)
                error->set(err.code, err.text());
            return QSharedPointer<RenderResult>();
        }
        unsigned char* bytes = nullptr;
        const size_t length = buf ? fz_buffer_storage(ctx, buf, &bytes) : 0;
        const QByteArray svg(reinterpret_cast<const char*>(bytes), int(length));
        fz_drop_buffer(ctx, buf);
        if (svg.isEmpty()) {
            qDebug() << "exception 897576972480";
            if (error)
                error->set(12, QStringLiteral("unexpected result"));
            return QSharedPointer<RenderResult>();
        }
        QSvgRenderer renderer(svg);
        if (renderer.isValid()) {
            image = new QImage(pixels, QImage::Format_RGBA8888_Premultiplied);
            image->fill(QColor(QStringLiteral("transparent")));
            if (image->isNull()) {
                qDebug() << "the result QImage is null unexpectedly";
            } else {
                QPainter painter(image);
                renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
            }
            image->setDevicePixelRatio(devicePixelRatio);
        } else {
            qCritical() << "the svg data is not valid";
        }
    }
    return QSharedPointer<RenderResult>::create(image, &matrix, devicePixelRatio, scale);
}

qint64 Page::workerBytes() const
{
    QMutexLocker lock(&m_dataMutex);
    const std::shared_ptr<PageWorkers> workers = m_data && m_data->workers ? m_data->workers->get() : nullptr;
    return workers ? workers->count() * qint64(PageWorkers::StoreBytes) + workers->sharedBytes() : 0;
}

// Also counts renders still waiting for the render mutex, not just the one drawing.
int Page::rendersInProgress() const
{
    QMutexLocker gate(&m_usersMutex);
    return m_users;
}

QColor* Page::background() const
{
    return m_background;
}

// Copies the colour, so the caller keeps its object; null is ignored. A render that has already
// taken its colour finishes with the old one.
void Page::setBackground(QColor* color)
{
    if (!color)
        return;
    *m_background = *color;
    QMutexLocker lock(&m_dataMutex);
    *m_data->background = *color;
}

bool Page::getTransparency() const
{
    return m_transparency;
}

// Decides whether later renders have an alpha channel, and with it 4 or 3 bytes per pixel.
void Page::setTransparency(bool transparency)
{
    m_transparency = transparency;
    QMutexLocker lock(&m_dataMutex);
    m_data->alpha = transparency;
}

// Only stores the values; loadPage() passes them on when it starts a load.
void Page::setLoadRetry(int attempts, qint64 pauseMs)
{
    m_loadAttempts = attempts;
    m_loadPauseMs = pauseMs;
}

} // namespace folion
