#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

namespace folionqml {

class HighlightGeometry;
class PageViewBase;
class TextIndex;

// The part of a text range (TextIndex locations) on the page a view shows, in the view's
// coordinates, for a HighlightViewer: a highlight stays on its words through any new layout.
// Follows the range, the view's page, size and renders, and the index's counts.
// GUI thread.
class TextMark : public QObject
{
    Q_OBJECT
    Q_PROPERTY(folionqml::TextIndex* index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(folionqml::PageViewBase* pageView READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QString start READ start WRITE setStart NOTIFY rangeChanged)
    Q_PROPERTY(QString end READ end WRITE setEnd NOTIFY rangeChanged)
    Q_PROPERTY(folionqml::HighlightGeometry* geometry READ geometry NOTIFY geometryChanged)
    // The united rectangles; empty when the range is not on the page.
    Q_PROPERTY(QRectF bounds READ bounds NOTIFY geometryChanged)
    // The range starts on this page (a note's mark goes beside its first line).
    Q_PROPERTY(bool startsHere READ startsHere NOTIFY geometryChanged)

public:
    explicit TextMark(QObject* parent = nullptr);

    TextIndex* index() const { return m_index; }
    void setIndex(TextIndex* index);
    PageViewBase* view() const { return m_view; }
    void setView(PageViewBase* view);
    QString start() const { return m_start; }
    void setStart(const QString& start);
    QString end() const { return m_end; }
    void setEnd(const QString& end);
    HighlightGeometry* geometry() const { return m_geometry; }
    QRectF bounds() const { return m_bounds; }
    bool startsHere() const { return m_startsHere; }

signals:
    void indexChanged();
    void viewChanged();
    void rangeChanged();
    void geometryChanged();

private:
    void update();

    QPointer<TextIndex> m_index;
    QPointer<PageViewBase> m_view;
    QString m_start;
    QString m_end;
    HighlightGeometry* m_geometry; // child
    QRectF m_bounds;
    bool m_startsHere = false;
};

} // namespace folionqml
