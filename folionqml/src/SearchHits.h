#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>

namespace folionqml {

class HighlightGeometry;
class PageViewBase;
class SearchModel;

// The hits of a SearchModel on the page a view shows, in the view's coordinates, for a
// HighlightViewer: all of them, or only the current hit. Follows new hits, the current hit,
// the view's page, size and renders.
// GUI thread.
class SearchHits : public QObject
{
    Q_OBJECT
    Q_PROPERTY(folionqml::SearchModel* search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(folionqml::PageViewBase* pageView READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(bool currentOnly READ currentOnly WRITE setCurrentOnly NOTIFY currentOnlyChanged)
    Q_PROPERTY(folionqml::HighlightGeometry* geometry READ geometry NOTIFY geometryChanged)
    // The united rectangles of the hits shown; empty for none.
    Q_PROPERTY(QRectF bounds READ bounds NOTIFY geometryChanged)
    Q_PROPERTY(int count READ count NOTIFY geometryChanged)

public:
    explicit SearchHits(QObject* parent = nullptr);

    SearchModel* search() const { return m_search; }
    void setSearch(SearchModel* search);
    PageViewBase* view() const { return m_view; }
    void setView(PageViewBase* view);
    bool currentOnly() const { return m_currentOnly; }
    void setCurrentOnly(bool currentOnly);
    HighlightGeometry* geometry() const { return m_geometry; }
    QRectF bounds() const { return m_bounds; }
    int count() const { return m_count; }

signals:
    void searchChanged();
    void viewChanged();
    void currentOnlyChanged();
    void geometryChanged();

private:
    void update();
    void pageChanged(int page);

    QPointer<SearchModel> m_search;
    QPointer<PageViewBase> m_view;
    bool m_currentOnly = false;
    HighlightGeometry* m_geometry; // child
    QRectF m_bounds;
    int m_count = 0;
};

} // namespace folionqml
