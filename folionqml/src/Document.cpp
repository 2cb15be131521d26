#include "Document.h"

#include "DocumentWorker.h"
#include "FirstPageGate.h"
#include "FuzzyCompare.h"
#include "Page.h"
#include "TextIndex.h"
#include "RenderCache.h"
#include "ToCModel.h"

#include <common/DeviceThread.h>
#include <folionqml/BookRoad.h>
#include <folion/Folion.h>
#include <folion/Page.h>

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace folionqml {

namespace {
int pagesCount(QQmlListProperty<Page>* list)
{
    return static_cast<Document*>(list->object)->pageCount();
}

Page* pageAt(QQmlListProperty<Page>* list, int index)
{
    return static_cast<Document*>(list->object)->getPage(index);
}

} // namespace

Document::Document(QObject* parent)
    : QObject(parent)
    , m_textIndex(new TextIndex(this))
{
    common::registerErrorMetaTypes();
    m_cache = new RenderCache;
    m_gate = new FirstPageGate(this);
    m_gate->setCurrentPage(m_currentPageNo);
    connect(m_gate, &FirstPageGate::opened, this, &Document::firstPageShownChanged);
    m_ownModel = new ToCModel(this);
    m_tocModel = m_ownModel;
    useWorkerFor(nullptr);
}

Document::~Document()
{
    emit destroying();
    // Nothing here waits for the document thread: it frees the engine after the screen has
    // gone, aborting what the engine lets it abort.
    ++m_loadGeneration;
    m_announcing = false;
    m_cache->clear();
    deletePages();
    retireWorker();
    delete m_cache;
    m_cache = nullptr;
}

template<typename Job>
void Document::post(Job job)
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker, std::move(job), Qt::QueuedConnection);
}

folion::Folion* Document::engine() const
{
    return m_worker ? m_worker->engine() : nullptr;
}

void Document::retireWorker()
{
    if (!m_worker)
        return;
    // Before the worker's end is posted: what is deleted later on the engine's thread then
    // goes first, and the thread may end right after the worker.
    emit engineLeaving();
    // Pages never outlive the worker whose engine made them.
    deletePages();
    disconnect(m_worker, nullptr, this, nullptr);
    // After what was posted to it before (a search's steps, say), on its own thread.
    post([worker = m_worker] { worker->shutdown(); });
    m_worker = nullptr;
}

folion::Folion* Document::sessionEngine() const
{
    const auto* road = qobject_cast<BookRoad*>(m_session.data());
    return road ? road->roadEngine() : nullptr;
}

void Document::useWorkerFor(QIODevice* source)
{
    // A session without content yet (or any more) needs no engine here.
    if (!source && m_session) {
        retireWorker();
        return;
    }
    // The engine goes where the device lives: a session's engine already lives there.
    folion::Folion* engine = sessionEngine();
    if (engine && (!source || engine->thread() != source->thread()))
        engine = nullptr;
    QThread* target = engine ? engine->thread() : source ? source->thread() : thread();
    const bool fits = m_worker && m_worker->thread() == target && m_worker->borrowedEngine() == engine;
    if (fits)
        return;
    retireWorker();
    m_worker = DocumentWorker::start(target, engine);
    connectWorker();
    if (!m_font.isEmpty())
        post([worker = m_worker, font = m_font] { worker->loadFont(font); });
}

void Document::connectWorker()
{
    // The worker's signals arrive queued on this thread; stale generations are dropped.
    connect(m_worker, &DocumentWorker::opened, this,
            [this](int generation, const QString& identifier, const QString& title, int) {
                if (generation == m_loadGeneration)
                    onEngineLoaded(identifier, title);
            });
    connect(m_worker, &DocumentWorker::openFailed, this,
            [this](int generation, const QString& identifier, const common::Error& error) {
                if (generation != m_loadGeneration)
                    return;
                m_state = folion::Folion::Failed;
                emit loadingFailed(identifier, error);
            });
    connect(m_worker, &DocumentWorker::titleLoaded, this, [this](int generation, const QString& title) {
        if (generation == m_loadGeneration)
            takeTitle(title);
    });
    // Contents of a downloading book come after it opened, and again after a reflow.
    connect(m_worker, &DocumentWorker::outlineLoaded, this, [this](int generation, const OutlinePointer& outline) {
        if (generation != m_loadGeneration || !outline)
            return;
        // Again for the same open book (a new layout): the same entries on other pages.
        const bool again = m_outlineLoaded;
        m_outlineLoaded = true;
        if (m_tocModel) {
            if (again)
                m_tocModel->updateEntries(outline->entries);
            else
                m_tocModel->setEntries(outline->entries);
            outline->entries.clear();
        }
    });
    connect(m_worker, &DocumentWorker::laidOut, this, [this](int generation, int, int keptPage, int movedTo) {
        if (generation != m_loadGeneration)
            return;
        // The reading position survives the layout, unless the reader moved meanwhile.
        if (movedTo >= 0 && keptPage == m_currentPageNo)
            setCurrentPageNo(movedTo);
        emit laidOut();
    });
    connect(m_worker, &DocumentWorker::linkResolved, this,
            [this](int generation, const QString& uri, int page, double x, double y, bool isNote,
                   const QString& noteText) {
                if (generation == m_loadGeneration)
                    emit linkResolved(uri, page < pageCount() ? page : -1, x, y, isNote, noteText);
            });
    connect(m_worker, &DocumentWorker::chapterTextCounted, this,
            [this](int, int serial, int chapter, const QVector<int>& lengths) {
                // Each open and layout clears the index: its serial tells an answer of an older one.
                m_textIndex->take(serial, chapter, lengths);
            });
    connect(m_worker, &DocumentWorker::chaptersCounted, this,
            [this](int generation, const QVector<int>& pages, const QVector<qint64>& texts) {
        if (generation != m_loadGeneration)
            return;
        m_chapterPages = pages;
        m_chapterTable = ChapterTable(pages);
        m_chapterTexts = texts;
        // A new page list: the layout may be new.
        m_textIndex->clear();
    });
    // The pages are touched here only when taken. A list that is not taken goes back to its
    // worker to be freed there; a retired worker's lists (queued before it was retired) are
    // left alone: it frees them itself, and its engine may already have freed them.
    connect(m_worker, &DocumentWorker::pagesCreated, this,
            [this, worker = m_worker](int generation, int batch, const EnginePages& pages) {
        if (worker != m_worker)
            return;
        const auto settle = [this, batch](bool taken) {
            post([worker = m_worker, batch, taken] { worker->settlePages(batch, taken); });
        };
        if (generation != m_loadGeneration)
            return settle(false);
        if (m_announcing) {
            m_announcing = false;
            m_state = folion::Folion::Loaded;
            takeTitle(m_announceTitle);
            emit documentLoaded(m_announceIdentifier);
            // A receiver unloaded or replaced the book (or its worker).
            if (worker != m_worker)
                return;
            if (generation != m_loadGeneration)
                return settle(false);
        }
        settle(takePages(pages));
    });
}

void Document::classBegin()
{
    m_completing = true;
}

void Document::componentComplete()
{
    m_completing = false;
    if (m_autoLoad && m_source && m_source->isOpen() && m_source->isReadable())
        load();
}

void Document::setSource(QIODevice* source)
{
    ++m_loadGeneration;
    m_announcing = false;
    m_cache->clear();
    deletePages();
    post([worker = m_worker, generation = m_loadGeneration] { worker->unload(generation); });
    useWorkerFor(source);
    m_outlineLoaded = false;
    m_source = source;
    setCurrentPageNo(1);
    emit sourceChanged();
    if (source && source->isOpen() && source->isReadable() && m_autoLoad && !m_completing)
        load();
}

void Document::setFirstPageAlone(bool alone)
{
    if (alone == m_firstPageAlone)
        return;
    m_firstPageAlone = alone;
    emit firstPageAloneChanged();
}

bool Document::firstPageShown() const
{
    return m_gate->isOpen();
}

void Document::setSession(QObject* session)
{
    if (session == m_session)
        return;
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    if (session && !qobject_cast<BookRoad*>(session)) {
        qCritical() << "Document > the session is not a book session (6187AGJ-977)";
        session = nullptr;
    }
    m_session = session;
    if (m_session)
        connect(m_session, SIGNAL(contentChanged()), this, SLOT(takeSessionContent()));
    emit sessionChanged();
    takeSessionContent();
}

void Document::takeSessionContent()
{
    const auto* road = qobject_cast<BookRoad*>(m_session.data());
    if (!road) {
        setSource(nullptr);
        return;
    }
    // Told again of what it has already (a change it heard while it was being set up).
    if (road->roadDevice() == m_source && road->roadMime() == m_mime && m_worker
        && m_worker->borrowedEngine() == road->roadEngine())
        return;
    setMime(road->roadMime());
    setSource(road->roadDevice());
}

void Document::setMime(const QString& mime)
{
    if (mime == m_mime)
        return;
    m_mime = mime;
    emit mimeChanged();
}

QQmlListProperty<Page> Document::pages()
{
    return QQmlListProperty<Page>(this, nullptr, &pagesCount, &pageAt);
}

void Document::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged(text);
}

void Document::setAutoLoad(bool autoLoad)
{
    if (autoLoad == m_autoLoad)
        return;
    m_autoLoad = autoLoad;
    emit autoLoadChanged();
}

void Document::setWidth(double width)
{
    if (fuzzyEqual(width, m_width))
        return;
    m_width = width;
    emit widthChanged();
    if (m_autoLoad && !m_completing)
        relayout();
}

void Document::setHeight(double height)
{
    if (fuzzyEqual(height, m_height))
        return;
    m_height = height;
    emit heightChanged();
    if (m_autoLoad && !m_completing)
        relayout();
}

void Document::setFontSize(double fontSize)
{
    if (fuzzyEqual(fontSize, m_fontSize))
        return;
    m_fontSize = fontSize;
    emit fontSizeChanged();
    if (m_autoLoad && !m_completing)
        relayout();
}

bool Document::isLoaded() const
{
    return m_state == folion::Folion::Loaded;
}

void Document::setCssSource(const QString& path)
{
    if (path == m_cssSource)
        return;
    m_cssSource = path;
    // A resource URL becomes the resource path: "qrc:/a.css" is read from ":/a.css".
    const QString filePath = path.startsWith(QLatin1String("qrc:")) ? path.mid(3) : path;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical().noquote() << file.errorString();
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    if (text != m_css)
        applyCss(text);
    emit cssSourceChanged();
}

void Document::setCss(const QString& css)
{
    if (css == m_css)
        return;
    applyCss(css);
}

void Document::applyCss(const QString& css)
{
    m_css = css;
    post([worker = m_worker, css] { worker->setCss(css); });
    if (m_autoLoad && !m_completing)
        relayout();
    emit cssChanged();
}

void Document::setCurrentPageNo(int pageNo)
{
    if (pageNo == m_currentPageNo)
        return;
    m_currentPageNo = pageNo;
    m_gate->setCurrentPage(pageNo);
    emit currentPageNoChanged();
}

void Document::setTocModel(ToCModel* model)
{
    if (model == m_tocModel)
        return;
    m_tocModel = model;
    // The outline may have come before the model: the new one gets it at once.
    if (m_tocModel && m_outlineLoaded)
        post([worker = m_worker, generation = m_loadGeneration] { worker->sendOutline(generation); });
    emit tocModelChanged();
}

Qt::LayoutDirection Document::direction() const
{
    if (m_direction != Qt::LayoutDirectionAuto)
        return m_direction;
    return m_title.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

void Document::setDirection(Qt::LayoutDirection direction)
{
    if (direction == m_direction)
        return;
    m_direction = direction;
    emit directionChanged();
}

void Document::layout(QSize size, float em)
{
    if (!m_source || m_mime.isEmpty() || !m_worker) {
        qCritical() << "Document > bad device or mime (6187AGJ-971)";
        return;
    }
    post([worker = m_worker, width = float(size.width()), height = float(size.height()), em] {
        worker->layout(width, height, em);
    });
}

void Document::relayout()
{
    if (!m_source || m_mime.isEmpty() || !m_worker) {
        qCritical() << "Document > bad device or mime, skipping relayout (6187AGJ-972)";
        return;
    }
    m_textIndex->clear();
    // The page whose place the layout keeps; the worker checks it against the open book.
    const int keep = m_currentPageNo;
    // A layout still waiting when a newer one is asked for is not worth its time: a burst of
    // font sizes lays the book out for the first and the last.
    const int serial = ++*m_layoutsAsked;
    post([worker = m_worker, generation = m_loadGeneration, width = float(m_width), height = float(m_height),
          em = float(m_fontSize), keep, serial, asked = m_layoutsAsked] {
        if (*asked == serial)
            worker->relayout(generation, width, height, em, keep);
    });
    keepLayout(serial);
}

void Document::keepLayout(int serial)
{
    const QString path = acceleratorPath();
    if (!path.isEmpty())
        post([worker = m_worker, generation = m_loadGeneration, path, serial, asked = m_layoutsAsked] {
            if (*asked == serial)
                worker->keepLayout(generation, path);
        });
}

void Document::setBookIdentity(const QString& identity)
{
    if (identity == m_bookIdentity)
        return;
    m_bookIdentity = identity;
    emit bookIdentityChanged();
}

QString Document::acceleratorFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/layouts");
}

QString Document::acceleratorPath() const
{
    if (m_bookIdentity.isEmpty() || m_width <= 0 || m_height <= 0 || m_fontSize <= 0)
        return QString();
    // Everything the page counts depend on; the sizes as the engine gets them.
    QCryptographicHash key(QCryptographicHash::Sha256);
    key.addData(m_bookIdentity.toUtf8());
    key.addData(QStringLiteral("\n%1 %2 %3\n").arg(double(float(m_width))).arg(double(float(m_height)))
                    .arg(double(float(m_fontSize))).toUtf8());
    key.addData(m_css.toUtf8());
    return acceleratorFolder() + QLatin1Char('/') + QString::fromLatin1(key.result().toHex().left(40)) + QStringLiteral(".layout");
}

void Document::load()
{
    if (!m_source || m_mime.isEmpty() || !m_worker) {
        qCritical() << "Document > bad device or mime (6187AGJ)";
        return;
    }
    ++m_loadGeneration;
    m_announcing = false;
    m_textIndex->clear();
    useWorkerFor(m_source);
    if (m_source->thread() == thread())
        m_source->reset();
    if (!m_source->isOpen() || !m_source->isReadable()) {
        qCritical() << "can not load file: device is not open";
        return;
    }
    m_outlineLoaded = false;
    if (m_firstPageAlone) {
        const bool wasShown = m_gate->isOpen();
        m_gate->close();
        m_gate->setReflowable(m_mime != QLatin1String("application/pdf"));
        if (wasShown)
            emit firstPageShownChanged();
    }
    prepareOpen();
    post([worker = m_worker, generation = m_loadGeneration, device = m_source.data(), mime = m_mime, css = m_css] {
        worker->open(generation, device, mime, css);
    });
}

void Document::prepareOpen()
{
    // The book opens at the layout that will be asked for, once instead of twice.
    const bool sized = m_width > 0 && m_height > 0 && m_fontSize > 0;
    post([worker = m_worker, width = sized ? float(m_width) : 0.f, height = sized ? float(m_height) : 0.f,
          em = sized ? float(m_fontSize) : 0.f, path = acceleratorPath()] {
        worker->prepareOpen(width, height, em, path);
    });
}

void Document::unload()
{
    ++m_loadGeneration;
    m_textIndex->clear();
    m_announcing = false;
    m_cache->clear();
    deletePages();
    m_outlineLoaded = false;
    post([worker = m_worker, generation = m_loadGeneration] { worker->unload(generation); });
}

void Document::loadPages()
{
    requestPages();
}

void Document::reloadPages()
{
    requestPages();
}

void Document::requestPages()
{
    // The list changes when the new one is there: screens keep showing the old pages
    // while the document thread makes them.
    post([worker = m_worker, generation = m_loadGeneration] { worker->createPages(generation); });
}

void Document::loadFont(const QString& font)
{
    m_font = font;
    post([worker = m_worker, font] { worker->loadFont(font); });
}

void Document::setPaper(int paper)
{
    if (paper < 0 || paper > 2 || paper == m_paper)
        return;
    m_paper = paper;
    for (Page* page : qAsConst(m_pages)) {
        if (page)
            page->setPaper(paper);
    }
    emit paperChanged();
}

Page* Document::getPage(int n) const
{
    if (n < 0 || n >= m_pages.size())
        return nullptr;
    Page*& page = m_pages[n];
    if (!page) {
        page = new Page(m_enginePages.at(n), m_cache, const_cast<Document*>(this));
        page->setPaper(m_paper);
        page->setGate(m_gate);
    }
    return page;
}

OutlineItem Document::getCurrentOutline() const
{
    const OutlineItem* found = m_tocModel ? m_tocModel->entryForPage(m_currentPageNo) : nullptr;
    return found ? OutlineItem(*found) : OutlineItem();
}

// Worked out from the chapter lengths the document thread reports with each page list, so
// that no call waits for it.
QString Document::pagePosition(int n) const
{
    return isLoaded() ? folion::Folion::pagePosition(m_chapterPages, n) : QString();
}

void Document::countChapterText(int serial, int chapter)
{
    post([worker = m_worker, generation = m_loadGeneration, serial, chapter] {
        worker->countChapterText(generation, serial, chapter);
    });
}

double Document::readShare(int n) const
{
    return isLoaded() && n < pageCount() ? folion::Folion::readShare(m_chapterPages, n, m_chapterTexts) : -1.0;
}

void Document::resolveLink(const QString& uri)
{
    if (!isLoaded()) {
        emit linkResolved(uri, -1, 0, 0, false, QString());
        return;
    }
    post([worker = m_worker, generation = m_loadGeneration, uri] { worker->resolveLink(generation, uri); });
}

int Document::resolvePagePosition(const QString& position) const
{
    if (!isLoaded())
        return -1;
    const int n = folion::Folion::pageAtPosition(m_chapterPages, position);
    return n < pageCount() ? n : -1;
}

void Document::takeTitle(const QString& title)
{
    if (title != m_title) {
        m_title = title;
        emit titleChanged();
        emit directionChanged();
    }
}

void Document::onEngineLoaded(const QString& identifier, const QString& title)
{
    // In this order on the document thread: the pages are made for the new layout. The
    // book is announced with its pages, so that no screen sees it loaded without them.
    m_announcing = true;
    m_announceIdentifier = identifier;
    m_announceTitle = title;
    relayout();
    requestPages();
}

bool Document::takePages(const QVector<folion::Page*>& enginePages)
{
    if (!m_cache) {
        qCritical() << "can not create pages, because the cache is empty [8291839]";
        return false;
    }
    m_cache->clear();
    // One change: views move from the old pages to the new ones without an empty list between.
    const QVector<folion::Page*> oldEngine = m_enginePages;
    const QVector<Page*> old = m_pages;
    m_enginePages = enginePages;
    m_pages = QVector<Page*>(enginePages.size(), nullptr);
    if (!old.isEmpty() || !m_pages.isEmpty())
        emit pagesChanged();
    dropPages(oldEngine, old);
    return true;
}

void Document::deletePages()
{
    if (m_pages.isEmpty())
        return;
    const QVector<folion::Page*> enginePages = m_enginePages;
    const QVector<Page*> pages = m_pages;
    m_enginePages.clear();
    m_pages.clear();
    emit pagesChanged();
    dropPages(enginePages, pages);
}

void Document::dropPages(const QVector<folion::Page*>& enginePages, const QVector<Page*>& pages)
{
    QVector<Page*> made;
    QVector<folion::Page*> bare;
    for (int n = 0; n < pages.size(); ++n) {
        if (pages.at(n))
            made.append(pages.at(n));
        else
            bare.append(enginePages.at(n));
    }
    Page::deleteAll(made, bare);
}

} // namespace folionqml
