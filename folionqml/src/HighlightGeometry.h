#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QVector>

namespace folionqml {

// The rectangles of one search or selection on a page, in the page view's coordinates.
// GUI thread.
class HighlightGeometry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    explicit HighlightGeometry(QObject* parent = nullptr);
    ~HighlightGeometry() override;

    // Takes the rectangles and the list (the engine's result); null clears.
    void take(QList<QRectF*>* rects);
    void setRects(const QVector<QRectF>& rects);
    void clear();

    const QVector<QRectF>& rects() const { return m_rects; }
    int count() const { return m_rects.size(); }
    bool isEmpty() const { return m_rects.isEmpty(); }

    // Joins the rectangles of one line into bands: neighbours whose facing edges are at most
    // 2 pixels apart, in either reading direction, that share rows and whose heights differ
    // by at most 6.
    // Returns the bands and adds their widths to *totalWidth when given.
    static QVector<QRectF> merge(const QVector<QRectF>& rects, qreal* totalWidth = nullptr);

signals:
    void changed();

private:
    QVector<QRectF> m_rects;
};

} // namespace folionqml
