#include "SearchModel.h"

#include "Document.h"

#include <folion/DocumentSearch.h>
#include <folion/Folion.h>

namespace folionqml {

SearchModel::SearchModel(QObject* parent)
    : QObject(parent)
{
    m_restartTimer.setSingleShot(true);
    m_restartTimer.setInterval(50);
    connect(&m_restartTimer, &QTimer::timeout, this, &SearchModel::restart);
}

SearchModel::~SearchModel()
{
    stopSearch();
}

Document* SearchModel::document() const
{
    return m_document;
}

void SearchModel::setDocument(Document* document)
{
    if (document == m_document)
        return;
    stopSearch();
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (m_document) {
        // The search goes before the engine's worker: a delete posted to the engine's thread
        // after that thread has ended never runs (and the search would keep the book's
        // workers for good). The next page list starts it again.
        connect(m_document, &Document::engineLeaving, this, [this] {
            stopSearch();
            followEngine(nullptr);
        });
        // A new layout or a reopened book has other pages.
        connect(m_document, &Document::pagesChanged, this, &SearchModel::restartSoon);
    }
    followEngine(m_document ? m_document->engine() : nullptr);
    emit documentChanged();
    restart();
}

void SearchModel::restartSoon()
{
    if (!m_text.isEmpty())
        m_restartTimer.start();
}

void SearchModel::followEngine(folion::Folion* engine)
{
    if (engine == m_engine)
        return;
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    m_engine = engine;
    // A new engine state ends a running search without a word.
    if (m_engine)
        connect(m_engine, &folion::Folion::stateChanged, this, &SearchModel::restartSoon);
}

void SearchModel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    restart();
}

bool SearchModel::isRunning() const
{
    return m_running;
}

int SearchModel::currentIndex() const
{
    if (m_currentPage < 0)
        return -1;
    int index = m_currentHit;
    for (auto it = m_hits.cbegin(); it != m_hits.cend() && it.key() < m_currentPage; ++it)
        index += it.value().size();
    return index;
}

void SearchModel::clear()
{
    setText(QString());
}

void SearchModel::restart()
{
    m_restartTimer.stop();
    const bool hadHits = !m_hits.isEmpty();
    const QList<int> pages = m_hits.keys();
    m_hits.clear();
    m_hitCount = 0;
    m_searched = 0;
    m_userMoved = false;
    m_origin = m_document ? qMax(0, m_document->currentPageNo()) : 0;
    folion::Folion* engine = m_document ? m_document->engine() : nullptr;
    followEngine(engine);
    const bool searching = !m_text.isEmpty() && engine && m_document->isLoaded() && m_document->pageCount() > 0;
    if (!searching) {
        stopSearch();
    } else {
        // The search lives on the engine's thread, where its pages load; a new one for each
        // run, so that answers of an earlier run still on their way are told apart.
        dropSearch();
        const int generation = m_searchGeneration;
        m_search = new folion::DocumentSearch(engine);
        m_search->moveToThread(engine->thread());
        connect(m_search, &folion::DocumentSearch::pageSearched, this,
                [this, generation](int page, const QVector<QVector<QRectF>>& hits) {
                    if (generation == m_searchGeneration)
                        onPageSearched(page, hits);
                });
        connect(m_search, &folion::DocumentSearch::finished, this, [this, generation] {
            if (generation == m_searchGeneration)
                onFinished();
        });
        QMetaObject::invokeMethod(m_search, [search = m_search, text = m_text] { search->start(text); },
                                  Qt::QueuedConnection);
    }
    setCurrent(-1, -1);
    if (m_running != searching) {
        m_running = searching;
        emit runningChanged();
    }
    emit hitsChanged();
    if (hadHits) {
        for (int page : pages)
            emit pageHitsChanged(page);
    }
}

void SearchModel::dropSearch()
{
    ++m_searchGeneration;
    if (!m_search)
        return;
    disconnect(m_search, nullptr, this, nullptr);
    // Deleted on its thread, after its pages on the pool (one each at most) and before the
    // engine, whose end is posted there later. One on this thread (a document that reads a
    // caller's device here) goes now: a deferred delete here may come after the engine's end.
    if (m_search->thread() == thread())
        delete m_search;
    else
        m_search->deleteLater();
    m_search = nullptr;
}

void SearchModel::stopSearch()
{
    dropSearch();
    if (m_running) {
        m_running = false;
        emit runningChanged();
    }
}

void SearchModel::onPageSearched(int page, const QVector<QVector<QRectF>>& hits)
{
    ++m_searched;
    if (!hits.isEmpty()) {
        m_hits.insert(page, hits);
        m_hitCount += hits.size();
    }
    emit hitsChanged();
    if (hits.isEmpty())
        return;
    emit pageHitsChanged(page);
    if (!m_userMoved)
        followOrigin();
    else
        emit currentChanged(); // an earlier page moves the current index along
}

void SearchModel::onFinished()
{
    m_running = false;
    emit runningChanged();
    if (!m_userMoved)
        followOrigin();
}

void SearchModel::followOrigin()
{
    auto it = m_hits.lowerBound(m_origin);
    // Nothing from the origin on: the book's first hit, once the whole book is known.
    if (it == m_hits.end() && !m_running && !m_hits.isEmpty())
        it = m_hits.begin();
    if (it != m_hits.end())
        setCurrent(it.key(), 0);
}

void SearchModel::setCurrent(int page, int hit)
{
    if (page == m_currentPage && hit == m_currentHit)
        return;
    const int before = m_currentPage;
    m_currentPage = page;
    m_currentHit = hit;
    emit currentChanged();
    if (before >= 0 && before != page)
        emit pageHitsChanged(before);
    if (page >= 0)
        emit pageHitsChanged(page);
}

void SearchModel::next()
{
    if (m_hits.isEmpty())
        return;
    if (m_currentPage < 0) {
        followOrigin();
        m_userMoved = m_currentPage >= 0;
        return;
    }
    m_userMoved = true;
    if (m_currentHit + 1 < m_hits.value(m_currentPage).size()) {
        setCurrent(m_currentPage, m_currentHit + 1);
        return;
    }
    auto it = m_hits.upperBound(m_currentPage);
    if (it == m_hits.end()) {
        // Later pages may still bring hits.
        if (m_running)
            return;
        it = m_hits.begin();
    }
    setCurrent(it.key(), 0);
}

void SearchModel::previous()
{
    if (m_hits.isEmpty())
        return;
    if (m_currentPage < 0) {
        followOrigin();
        m_userMoved = m_currentPage >= 0;
        return;
    }
    m_userMoved = true;
    if (m_currentHit > 0) {
        setCurrent(m_currentPage, m_currentHit - 1);
        return;
    }
    auto it = m_hits.lowerBound(m_currentPage);
    if (it == m_hits.begin()) {
        if (m_running)
            return;
        it = m_hits.end();
    }
    --it;
    setCurrent(it.key(), it.value().size() - 1);
}

} // namespace folionqml
