#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QVector>

namespace folion {
class DocumentSearch;
class Folion;
}

namespace folionqml {

class Document;

// A search through the whole book of a Document for QML: pages are searched on the pool by
// folion::DocumentSearch and their hits come in as they are ready, so the count grows while
// the reader stays responsive. Keeps one hit as the current one, for next / previous.
// Hits are in page units (points); SearchHits maps them onto a page view.
// GUI thread (the document item's).
class SearchModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(folionqml::Document* document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(int hitCount READ hitCount NOTIFY hitsChanged)
    Q_PROPERTY(int searchedPages READ searchedPages NOTIFY hitsChanged)
    // Position of the current hit among all hits found so far in page order; -1 for none.
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentChanged)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY currentChanged)

public:
    explicit SearchModel(QObject* parent = nullptr);
    ~SearchModel() override;

    Document* document() const;
    void setDocument(Document* document);
    QString text() const { return m_text; }
    // Starts over; an empty text clears the hits.
    void setText(const QString& text);
    bool isRunning() const;
    int hitCount() const { return m_hitCount; }
    int searchedPages() const { return m_searched; }
    int currentIndex() const;
    int currentPage() const { return m_currentPage; }

    // Hits on page n, each one or more rectangles in page units.
    QVector<QVector<QRectF>> hitsOn(int page) const { return m_hits.value(page); }
    // Index of the current hit within the hits of page n, or -1.
    int currentOnPage(int page) const { return page == m_currentPage ? m_currentHit : -1; }

    // The hit after / before the current one, across pages; past the last hit of the book
    // it wraps to the first once every page was searched. Without a current hit, the
    // first one from the document's current page on.
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void clear();

signals:
    void documentChanged();
    void textChanged();
    void runningChanged();
    void hitsChanged();
    void pageHitsChanged(int page);
    void currentChanged();

private:
    void restart();
    void restartSoon();
    // Listens to the state of the document's engine (null: of none).
    void followEngine(folion::Folion* engine);
    void stopSearch();
    void dropSearch();
    void onPageSearched(int page, const QVector<QVector<QRectF>>& hits);
    void onFinished();
    // Until the user moves, the current hit is the first from the page the search began at.
    void followOrigin();
    void setCurrent(int page, int hit);

    QPointer<Document> m_document;
    QPointer<folion::Folion> m_engine; // the document's, whose state changes are followed
    folion::DocumentSearch* m_search = nullptr; // owned, on the engine's thread; deleted before the engine
    int m_searchGeneration = 0;
    QString m_text;
    QMap<int, QVector<QVector<QRectF>>> m_hits; // pages with hits only
    int m_hitCount = 0;
    int m_searched = 0;
    int m_origin = 0;
    int m_currentPage = -1;
    int m_currentHit = -1;
    bool m_userMoved = false;
    bool m_running = false;
    QTimer m_restartTimer; // page lists come in bursts while a book opens or lays out
};

} // namespace folionqml
