#include "Document.h"

#include "FuzzyCompare.h"
#include "Page.h"
#include "RenderCache.h"
#include "ToCModel.h"

#include <folion/Folion.h>
#include <folion/OutlineItem.h>
#include <folion/Page.h>

#include <QDebug>
#include <QFile>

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

Document::Document(QObject* parent)
    : QObject(parent)
{
    common::registerErrorMetaTypes();
    try {
        m_engine = new folion::Folion(this);
    } catch (const common::Error& error) {
        qCritical().noquote() << QStringLiteral("Document > can not create the engine (6187AGJ-970): %1").arg(error.message());
    }
    m_cache = new RenderCache;
    m_ownModel = new ToCModel(this);
    m_tocModel = m_ownModel;
    if (m_engine) {
        // Handled later: a document unloaded or replaced in between must not be announced.
        connect(m_engine, &folion::Folion::documentLoaded, this, [this](const QString& identifier) {
            const int generation = m_loadGeneration;
            QMetaObject::invokeMethod(this, [this, identifier, generation] {
                if (generation == m_loadGeneration)
                    onEngineLoaded(identifier);
            }, Qt::QueuedConnection);
        });
        connect(m_engine, &folion::Folion::loadingDocumentFailed, this, &Document::loadingFailed);
        // Contents and title of a downloading book come after it opened.
        connect(m_engine, &folion::Folion::outlineLoaded, this, &Document::reloadOutline);
        connect(m_engine, &folion::Folion::titleLoaded, this, &Document::takeTitle);
    }
}

Document::~Document()
{
    emit destroying();
    m_cache->clear();
    deletePages();
    if (m_engine) {
        m_engine->unloadDoc();
        delete m_engine;
        m_engine = nullptr;
    }
    delete m_cache;
    m_cache = nullptr;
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
    m_cache->clear();
    deletePages();
    if (m_engine)
        m_engine->unloadDoc();
    m_source = source;
    setCurrentPageNo(1);
    emit sourceChanged();
    if (source && source->isOpen() && source->isReadable() && m_autoLoad && !m_completing)
        load();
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
    return m_engine && m_engine->state() == folion::Folion::Loaded;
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
    if (m_engine) {
        common::Error error;
        m_engine->setStylesheet(error, m_css);
        if (error.isError())
            qCritical().noquote() << QStringLiteral("can not style file [1976XH]: %1").arg(error.message());
    }
    if (m_autoLoad && !m_completing)
        relayout();
    emit cssChanged();
}

void Document::setCurrentPageNo(int pageNo)
{
    if (pageNo == m_currentPageNo)
        return;
    m_currentPageNo = pageNo;
    emit currentPageNoChanged();
}

void Document::setTocModel(ToCModel* model)
{
    if (model == m_tocModel)
        return;
    m_tocModel = model;
    // The outline may have come before the model: the new one gets it at once.
    if (m_tocModel && m_engine && m_engine->isOutlineLoaded())
        reloadOutline();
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
    if (!m_source || m_mime.isEmpty() || !m_engine) {
        qCritical() << "Document > bad device or mime (6187AGJ-971)";
        return;
    }
    common::Error error;
    m_engine->layoutDoc(error, size.width(), size.height(), em);
    if (error.isError())
        qCritical().noquote() << QStringLiteral("can not layout file: %1").arg(error.message());
}

void Document::relayout()
{
    bool hasBookmark = false;
    decltype(m_engine->getPageBookmark(0)) bookmark{};
    if (isLoaded() && m_currentPageNo >= 0 && m_currentPageNo < m_engine->pageCount()) {
        bookmark = m_engine->getPageBookmark(m_currentPageNo);
        hasBookmark = true;
    }
    if (!m_source || m_mime.isEmpty() || !m_engine) {
        qCritical() << "Document > bad device or mime, skipping relayout (6187AGJ-972)";
        return;
    }
    common::Error error;
    m_engine->layoutDoc(error, float(m_width), float(m_height), float(m_fontSize));
    if (error.isError()) {
        qCritical().noquote() << QStringLiteral("can not layout file: %1").arg(error.message());
        return;
    }
    // A reflowed book's outline is read again by the engine, which reports it with
    // outlineLoaded; a fixed layout keeps the outline it has.
    if (hasBookmark)
        setCurrentPageNo(m_engine->resolvePageNo(bookmark));
}

void Document::load()
{
    if (!m_source || m_mime.isEmpty() || !m_engine) {
        qCritical() << "Document > bad device or mime (6187AGJ)";
        return;
    }
    ++m_loadGeneration;
    m_source->reset();
    common::Error error;
    m_engine->loadDoc(error, m_source, m_mime, m_source->objectName(), QString());
    if (error.isError()) {
        qCritical().noquote() << QStringLiteral("can not load file: %1").arg(error.message());
        return;
    }
    error.clear();
    m_engine->setStylesheet(error, m_css);
    if (error.isError())
        qCritical().noquote() << QStringLiteral("can not style file [1976XH]: %1").arg(error.message());
}

void Document::unload()
{
    ++m_loadGeneration;
    m_cache->clear();
    deletePages();
    if (m_engine)
        m_engine->unloadDoc();
}

void Document::loadPages()
{
    deletePages();
    m_cache->clear();
    if (m_engine)
        createPages(0, m_engine->pageCount() - 1);
}

void Document::reloadPages()
{
    loadPages();
}

void Document::loadFont(const QString& font)
{
    if (!m_engine)
        return;
    common::Error error;
    m_engine->setFontFamily(error, font);
    if (error.isError())
        qCritical().noquote() << error.message();
}

Page* Document::getPage(int n) const
{
    return n >= 0 && n < m_pages.size() ? m_pages.at(n) : nullptr;
}

OutlineItem Document::getCurrentOutline() const
{
    const OutlineItem* found = m_tocModel ? m_tocModel->entryForPage(m_currentPageNo) : nullptr;
    return found ? OutlineItem(*found) : OutlineItem();
}

QString Document::pagePosition(int n) const
{
    return isLoaded() ? m_engine->getPagePosition(n) : QString();
}

int Document::resolvePagePosition(const QString& position) const
{
    return isLoaded() ? m_engine->resolvePagePosition(position) : -1;
}

void Document::takeTitle()
{
    const QString title = m_engine->title();
    if (title != m_title) {
        m_title = title;
        emit titleChanged();
        emit directionChanged();
    }
}

void Document::onEngineLoaded(const QString& identifier)
{
    takeTitle();
    emit documentLoaded(identifier);
    relayout();
    deletePages();
    m_cache->clear();
    createPages(0, m_engine->pageCount() - 1);
}

void Document::reloadOutline()
{
    // The engine reads the outline after the open and again after a reflow; until then
    // the model stays empty.
    QVector<OutlineItem*> entries;
    copyOutline(m_engine->outline(), nullptr, entries);
    if (m_tocModel)
        m_tocModel->setEntries(entries);
    else
        qDeleteAll(entries);
}

void Document::createPages(int from, int to)
{
    if (!m_cache) {
        qCritical() << "can not create pages, because the cache is empty [8291839]";
        return;
    }
    for (int n = from; n <= to; ++n) {
        common::Error error;
        folion::Page* enginePage = m_engine->createPage(error, n);
        if (error.isError() || !enginePage) {
            qCritical().noquote() << QStringLiteral("can not create page %1: %2").arg(n).arg(error.message());
            delete enginePage;
            deletePages();
            return;
        }
        m_pages.append(new Page(enginePage, m_cache, this));
    }
    emit pagesChanged();
}

void Document::deletePages()
{
    if (m_pages.isEmpty())
        return;
    const QVector<Page*> pages = m_pages;
    m_pages.clear();
    emit pagesChanged();
    qDeleteAll(pages);
}

} // namespace folionqml
