#pragma once

#include "PageViewBase.h"

#include <QLineF>
#include <QPointer>
#include <QPointF>
#include <QString>

namespace folionqml {

class Document;
class HighlightGeometry;

// A page view that follows the document's search text and, when interactive, lets the
// user select text by dragging. Both results are rectangles in this item's coordinates.
// GUI thread, except updatePaintNode (see PageViewBase).
class PageView : public PageViewBase
{
    Q_OBJECT
    Q_PROPERTY(folionqml::HighlightGeometry* searchGeometry READ searchGeometry NOTIFY searchGeometryChanged)
    Q_PROPERTY(folionqml::HighlightGeometry* selectionGeometry READ selectionGeometry NOTIFY selectionGeometryChanged)
    Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY interactiveChanged)

public:
    explicit PageView(QQuickItem* parent = nullptr);
    ~PageView() override;

    HighlightGeometry* searchGeometry() const { return m_searchGeometry; }
    HighlightGeometry* selectionGeometry() const { return m_selectionGeometry; }
    bool interactive() const { return m_interactive; }
    void setInteractive(bool interactive);

    void setPage(Page* page) override;
    void setRenderScale(double scale) override;

public slots:
    void setSearchText(const QString& text);
    void onFocusChanged(bool focus);
    void renderDone(const folion::RenderResult& result) override;
    void renderPage(double devicePixelRatio) override;

signals:
    void searchGeometryChanged();
    void selectionGeometryChanged();
    void interactiveChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void search();
    void select();
    void clearSelection();

    HighlightGeometry* m_searchGeometry;    // child
    HighlightGeometry* m_selectionGeometry; // child
    QPointer<Document> m_document;
    bool m_interactive = false;
    QString m_searchText;
    QPointF m_pressPoint;
    QLineF m_selectionLine; // length 0: no selection
    bool m_selecting = false;
};

} // namespace folionqml
