#pragma once

#include <QObject>
#include <QPointer>
#include <QVector>

namespace folionqml {

class PageViewBase;

// Keeps a book's first page alone on the road until it is on screen: while closed, only views
// of the current page (and, in a reflowable book, the pages of its spread) load or render;
// every other view and every thumbnail waits here. Once the current page's image is shown
// (or it failed), the gate opens and lets the waiting views go, the pages nearest the current
// one first, then the thumbnails, nearest first. A new load of the book closes it again.
// GUI thread (the document's).
class FirstPageGate : public QObject
{
    Q_OBJECT

public:
    explicit FirstPageGate(QObject* parent = nullptr);

    bool isOpen() const { return m_open; }
    // A new load: the next first page goes alone again.
    void close();
    void setCurrentPage(int page);
    void setReflowable(bool reflowable) { m_reflowable = reflowable; }

    // Whether a view of page `page` may load or render now.
    bool admits(int page, bool thumbnail) const;
    // Keeps the view until the gate opens (once, however often it asks).
    void hold(PageViewBase* view);
    // A view of `page` shows its image, or could not: the current page's opens the gate.
    void shown(int page, bool thumbnail);

signals:
    void opened();

private:
    void open();
    // Lets the held views go that the gate admits now.
    void releaseAdmitted();
    void release(QVector<QPointer<PageViewBase>> views);

    bool m_open = true;
    bool m_reflowable = false;
    int m_current = 0;
    QVector<QPointer<PageViewBase>> m_held;
};

} // namespace folionqml
