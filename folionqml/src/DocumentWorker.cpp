/*
 * Drives one book engine on the thread of its device and answers posted requests with signals.
 * start() builds the worker and moves it there, open() loads a book or takes over a load,
 * relayout() and createPages() work on what is loaded, and shutdown() ends it all. The generation
 * set by open() and unload() tells which book is current. m_placePage and m_keptPlace carry the
 * reader's place from one layout to the next and into the page list, and new pages wait in
 * m_unsettled until settlePages() hands them over or deletes them.
 */
#include "DocumentWorker.h"

#include <folion/Folion.h>
#include <folion/OutlineItem.h>
#include <folion/Page.h>

#include <common/DeviceThread.h>

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QIODevice>
#include <QThread>

#include <atomic>

namespace folionqml {

namespace {

// Copies the tree depth first, with each new item's own children list as the target of the
// recursion. Null sources are skipped, so indexes may differ from the engine's.
void copyOutline(const QVector<folion::OutlineItem*>& from, OutlineItem* parent, QVector<OutlineItem*>& to)
{
    for (const folion::OutlineItem* source : from) {
        if (!source)
            continue;
        auto* item = new OutlineItem;
        item->title = source->title;
        item->uri = source->uri;
        item->globalPage = source->globalPage;
        item->page = source->page;
        item->chapter = source->chapter;
        item->isExternal = source->isExternal;
        item->isLeaf = source->children.isEmpty();
        item->parent = parent;
        to.append(item);
        copyOutline(source->children, item, item->children);
    }
}

} // namespace

DocumentWorker* DocumentWorker::start(QThread* thread, folion::Folion* engine)
{
    static const bool registered = [] {
        qRegisterMetaType<folionqml::OutlinePointer>("folionqml::OutlinePointer");
        qRegisterMetaType<folionqml::EnginePages>("folionqml::EnginePages");
        qRegisterMetaType<QVector<int>>("QVector<int>");
        qRegisterMetaType<QVector<qint64>>("QVector<qint64>");
        common::registerErrorMetaTypes();
        return true;
    }();
    Q_UNUSED(registered);
    // A worker on a thread of the caller's own ends through a posted call: at the program's
    // end, calls still waiting there run before the application goes.
    static const bool flushAtExit = [] {
        qAddPostRoutine([] {
            // Calls go first: a waiting shutdown() posts its worker's deferred delete, which the
            // second pass then carries out.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        return true;
    }();
    Q_UNUSED(flushAtExit);
    common::DeviceThread* deviceThread = qobject_cast<common::DeviceThread*>(thread);
    // When hold() refuses, the null deviceThread also keeps shutdown() from releasing a hold that
    // was never taken. The caller still gets a worker, on the calling thread and with an engine of
    // its own.
    if (deviceThread && !deviceThread->hold()) {
        // That book is closing: nothing will read there any more.
        deviceThread = nullptr;
        thread = QThread::currentThread();
        engine = nullptr;
    }
    // Built without a parent, because moveToThread() refuses an object that has one. An engine of
    // its own is the worker's child and moves along.
    auto* worker = new DocumentWorker(deviceThread, engine);
    worker->moveToThread(thread);
    return worker;
}

DocumentWorker::DocumentWorker(common::DeviceThread* thread, folion::Folion* engine)
    : m_thread(thread)
    , m_borrowed(engine != nullptr)
{
    if (engine) {
        m_engine = engine;
    } else {
        common::Error error;
        m_engine = folion::Folion::create(error, this);
        if (!m_engine) {
            qCritical().noquote() << QStringLiteral("Document > can not create the engine (6187AGJ-970): %1").arg(error.message());
            return;
        }
    }
    // Announced a little later, so that a receiver of the engine's own signal that unloads
    // or replaces the book is heard first.
    connect(m_engine, &folion::Folion::documentLoaded, this, [this](const QString& identifier) {
        // Taken when the signal arrives: if an open or unload runs before the queued call, the
        // numbers differ and the old book is not announced.
        const int generation = m_generation;
        QMetaObject::invokeMethod(this, [this, identifier, generation] {
            if (generation == m_generation && m_engine)
                emit opened(generation, identifier, m_engine->title(), m_engine->pageCount());
        }, Qt::QueuedConnection);
    });
    connect(m_engine, &folion::Folion::loadingDocumentFailed, this, [this](const QString& identifier, const common::Error& error) {
        emit openFailed(m_generation, identifier, error);
    });
    connect(m_engine, &folion::Folion::outlineLoaded, this, [this] { sendOutline(m_generation); });
    connect(m_engine, &folion::Folion::titleLoaded, this, [this] { emit titleLoaded(m_generation, m_engine->title()); });
}

DocumentWorker::~DocumentWorker()
{
    dropUnsettledPages();
    dropEngine();
}

void DocumentWorker::dropUnsettledPages()
{
    // Pages are children of the engine and may have gone with it; the QPointer is then null and
    // the delete does nothing.
    for (const QVector<QPointer<folion::Page>>& batch : qAsConst(m_unsettled)) {
        for (const QPointer<folion::Page>& page : batch)
            delete page.data();
    }
    m_unsettled.clear();
}

void DocumentWorker::dropEngine()
{
    // Makes a second call harmless: shutdown() may have dropped the engine before the destructor
    // gets here.
    if (!m_engine)
        return;
    if (m_borrowed) {
        // The session's engine stays with the session; this worker just stops driving it.
        m_engine->disconnect(this);
        // Comes after the disconnect, so nothing the unload makes the engine emit reaches this
        // worker.
        m_engine->unloadDoc();
    } else {
        delete m_engine;
    }
    m_engine = nullptr;
}

void DocumentWorker::open(int generation, QIODevice* device, const QString& mime, const QString& css)
{
    m_generation = generation;
    m_placePage = -1;
    // Only the first open may join the session's load: m_mayTakeOver is cleared whichever way this
    // goes, so a later open of the same device loads it afresh.
    const bool takeOver = m_borrowed && m_mayTakeOver && m_engine && device && m_engine->readsFrom(device)
        && m_engine->state() != folion::Folion::Failed;
    m_mayTakeOver = false;
    if (takeOver) {
        // The session started this open already; a failed one is simply tried again below.
        // Loaded already: announced as the engine's own signal would have been.
        if (m_engine->state() == folion::Folion::Loaded) {
            // A load still under way is announced by the constructor's documentLoaded connection
            // instead. The call is queued, so the stylesheet below is applied before opened goes
            // out.
            QMetaObject::invokeMethod(this, [this, generation, identifier = device->objectName()] {
                if (generation == m_generation && m_engine && m_engine->state() == folion::Folion::Loaded)
                    emit opened(generation, identifier, m_engine->title(), m_engine->pageCount());
            }, Qt::QueuedConnection);
        }
        applyCss(css);
        return;
    }
    // Done before the device check, so an open with a null device still unloads the previous book.
    if (m_engine)
        m_engine->unloadDoc();
    if (!m_engine || !device)
        return;
    // Here, where the device lives: the GUI thread only passes it on.
    const QString identifier = device->objectName();
    device->reset();
    common::Error error;
    m_engine->loadDoc(error, device, mime, identifier, QString());
    if (error.isError()) {
        qCritical().noquote() << QStringLiteral("can not load file: %1").arg(error.message());
        return;
    }
    applyCss(css);
}

void DocumentWorker::unload(int generation)
{
    m_generation = generation;
    m_placePage = -1;
    if (m_engine)
        m_engine->unloadDoc();
}

// Reads the place of keepPage before the layout and looks up its page afterwards, since a reflow
// changes what page numbers mean. Say page 10 moves to 14: m_placePage is then 14 and m_keptPlace
// still the place read for old page 10. A next call with keepPage 14 reuses that place; with 15
// the reader has moved on, and the place of 15 is read instead.
void DocumentWorker::relayout(int generation, float width, float height, float em, int keepPage)
{
    const bool stayed = m_placePage >= 0 && keepPage == m_placePage;
    // Cleared up front, so that after a failed layout the next call reads its place anew and
    // createPages() preloads nothing.
    m_placePage = -1;
    if (!m_engine)
        return;
    bool hasPlace = false;
    folion::Folion::Place place;
    if (m_engine->state() == folion::Folion::Loaded && keepPage >= 0 && keepPage < m_engine->pageCount()) {
        place = stayed ? m_keptPlace : m_engine->getPagePlace(keepPage);
        hasPlace = true;
    }
    common::Error error;
    m_engine->layoutDoc(error, width, height, em);
    if (error.isError()) {
        qCritical().noquote() << QStringLiteral("can not layout file: %1").arg(error.message());
        emit laidOut(generation, m_engine->pageCount(), keepPage, -1);
        return;
    }
    // A reflowed book's outline is read again by the engine (outlineLoaded).
    const int to = hasPlace ? m_engine->resolvePagePlace(place) : -1;
    // When the place resolves to no page, the number asked for stands and its place is taken from
    // the new layout.
    m_placePage = to >= 0 ? to : keepPage;
    m_keptPlace = to >= 0 ? place : m_engine->getPagePlace(m_placePage);
    emit laidOut(generation, m_engine->pageCount(), keepPage, to);
}

void DocumentWorker::layout(float width, float height, float em)
{
    if (!m_engine)
        return;
    common::Error error;
    m_engine->layoutDoc(error, width, height, em);
    if (error.isError())
        qCritical().noquote() << QStringLiteral("can not layout file: %1").arg(error.message());
}

void DocumentWorker::setCss(const QString& css)
{
    if (m_engine)
        applyCss(css);
}

void DocumentWorker::applyCss(const QString& css)
{
    common::Error error;
    QString text = css;
    m_engine->setStylesheet(error, text);
    if (error.isError())
        qCritical().noquote() << QStringLiteral("can not style file [1976XH]: %1").arg(error.message());
}

void DocumentWorker::loadFont(const QString& path)
{
    if (!m_engine)
        return;
    common::Error error;
    m_engine->setFontFamily(error, path);
    if (error.isError())
        qCritical().noquote() << error.message();
}

void DocumentWorker::prepareOpen(float width, float height, float em, const QString& acceleratorPath)
{
    if (m_engine)
        m_engine->setOpenLayout(width, height, em, acceleratorPath);
}

void DocumentWorker::keepLayout(int generation, const QString& path)
{
    // The generation check keeps a late request from saving one book's layout under another's
    // path.
    if (!m_engine || generation != m_generation || path.isEmpty() || m_engine->state() != folion::Folion::Loaded
        || !m_engine->isReflowable() || QFileInfo::exists(path))
        return;
    common::Error error;
    m_engine->saveAccelerator(error, path);
    if (error.isError())
        qWarning().noquote() << QStringLiteral("the layout could not be kept [6187AGJ-976]: %1").arg(error.message());
}

void DocumentWorker::createPages(int generation)
{
    // Unique across workers: a late answer can never settle another worker's batch.
    static std::atomic<int> batches{0};
    const int batch = ++batches;
    EnginePages pages;
    // Both signals go out even without an engine, with empty lists, so the request still gets its
    // answer.
    if (!m_engine) {
        emit chaptersCounted(generation, {}, {});
        emit pagesCreated(generation, batch, pages);
        return;
    }
    emit chaptersCounted(generation, m_engine->chapterPageCounts(), m_engine->chapterTextLengths());
    const int count = m_engine->pageCount();
    pages.reserve(count);
    for (int n = 0; n < count; ++n) {
        common::Error error;
        folion::Page* page = m_engine->createPage(error, n);
        // The list is all or nothing, because a page's index in it is its number: if page 3 of 10
        // fails, pages 0 to 2 are deleted and an empty list is sent.
        if (error.isError() || !page) {
            qCritical().noquote() << QStringLiteral("can not create page %1: %2").arg(n).arg(error.message());
            delete page;
            qDeleteAll(pages);
            pages.clear();
            break;
        }
        pages.append(page);
    }
    // The spread a new layout shows is around its place (which side is the screen's
    // business): loaded here, those pages go straight to their render.
    if (m_placePage >= 0 && !pages.isEmpty() && m_engine->isReflowable()) {
        // One page either side, clamped to the list: with 10 pages, place 5 loads 4 to 6, place 0
        // loads 0 and 1, place 9 loads 8 and 9.
        for (int n = qMax(0, m_placePage - 1); n <= qMin(m_placePage + 1, int(pages.size()) - 1); ++n)
            pages[n]->loadPage();
    }
    if (!pages.isEmpty()) {
        // Recorded before pagesCreated goes out, so settlePages() finds the batch however soon the
        // answer comes.
        QVector<QPointer<folion::Page>>& kept = m_unsettled[batch];
        kept.reserve(pages.size());
        for (folion::Page* page : qAsConst(pages))
            kept.append(page);
    }
    emit pagesCreated(generation, batch, pages);
}

void DocumentWorker::settlePages(int batch, bool taken)
{
    // take() removes the batch and yields an empty list for an unknown number, so a repeated
    // answer, or one for an empty batch, does nothing.
    const QVector<QPointer<folion::Page>> pages = m_unsettled.take(batch);
    if (taken)
        return;
    for (const QPointer<folion::Page>& page : pages)
        delete page.data();
}

void DocumentWorker::sendOutline(int generation)
{
    if (!m_engine || !m_engine->isOutlineLoaded())
        return;
    OutlinePointer outline(new OutlineCopy);
    copyOutline(m_engine->outline(), nullptr, outline->entries);
    emit outlineLoaded(generation, outline);
}

void DocumentWorker::resolveLink(int generation, const QString& uri)
{
    // A request from an earlier generation is answered with a default target rather than dropped,
    // so its sender hears back without the current book being asked.
    const folion::LinkTarget target = m_engine && generation == m_generation ? m_engine->resolveLink(uri)
                                                                            : folion::LinkTarget();
    emit linkResolved(generation, uri, target.page, target.point.x(), target.point.y(), target.isNote,
                      target.noteText);
}

void DocumentWorker::countChapterText(int generation, int serial, int chapter)
{
    const QVector<int> lengths = m_engine && generation == m_generation ? m_engine->pageTextCounts(chapter)
                                                                       : QVector<int>();
    emit chapterTextCounted(generation, serial, chapter, lengths);
}

void DocumentWorker::shutdown()
{
    // On a thread of the caller's own, objects that let go of the engine (a search) are
    // deleted later than this call would run: the engine goes with the worker, after them.
    // Pages the Document never took go before the engine: a session's engine outlives this worker.
    dropUnsettledPages();
    if (m_thread || m_borrowed)
        dropEngine();
    // Posted before release(), so the deletion is already in the thread's queue when the hold
    // ends.
    deleteLater();
    if (m_thread)
        m_thread->release();
}

} // namespace folionqml
