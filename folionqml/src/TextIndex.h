#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QVector>

namespace folionqml {

class Document;
class PageViewBase;

// Places in the text of a reflowable book that no new layout moves. A location is
// "chapter:offset", the count of the counted characters (folion::Page::textRange) before a
// character in its chapter; a range runs from its first character's location to the one
// past its last. The counts of each chapter's pages at the current layout are asked of the
// document thread when first needed; until they come, the answers are "not known" and
// `revision` grows when they do.
// GUI thread (the document's).
class TextIndex : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    explicit TextIndex(Document* document);

    int revision() const { return m_revision; }

    // Counted characters before page n in its chapter, and on it; -1 while not known.
    Q_INVOKABLE int pageStart(int page);
    Q_INVOKABLE int pageLength(int page);
    Q_INVOKABLE int chapterOf(int page) const;
    // The location of character `index` of a page; empty while not known.
    Q_INVOKABLE QString location(int page, int index);
    // The page that holds a location at the current layout: -1 while not known or when the
    // book has no such place (another edition of the book).
    Q_INVOKABLE int pageOf(const QString& location);
    // The place holds in this book: its chapter exists and the offset lies inside it (false
    // while that is not known, see isKnown).
    Q_INVOKABLE bool exists(const QString& location);
    Q_INVOKABLE bool isKnown(const QString& location);
    // The part of [start, end) on page n: { from, to } in the page's counted characters, or
    // an empty map.
    Q_INVOKABLE QVariantMap pageRange(int page, const QString& start, const QString& end);
    // Under a point of a page view: { page, index, location }, or an empty map (no text there,
    // a picture, or not known yet).
    Q_INVOKABLE QVariantMap pointAt(folionqml::PageViewBase* view, qreal x, qreal y);
    // The word under a point: { start, end } locations, or an empty map.
    Q_INVOKABLE QVariantMap wordAt(folionqml::PageViewBase* view, qreal x, qreal y);
    // The location `count` characters on (back when negative), kept inside its chapter; empty
    // while the chapter is not counted.
    Q_INVOKABLE QString moved(const QString& location, int count);
    // The text of [start, end) from the pages whose content is loaded (those on screen), the
    // parts of two pages joined by a space.
    Q_INVOKABLE QString text(const QString& start, const QString& end);
    // Orders two locations: < 0, 0, > 0; an empty or malformed one sorts first.
    Q_INVOKABLE static int compare(const QString& a, const QString& b);
    static bool parse(const QString& location, int* chapter, int* offset);
    static QString format(int chapter, int offset);

    // Every count is of the layout before: a new layout or a new open begins.
    void clear();
    // The document thread's answer to an ask (of the layout `serial`).
    void take(int serial, int chapter, const QVector<int>& lengths);

signals:
    void changed();

private:
    // The cumulative starts of a chapter's pages (one more than its pages), or null while asked.
    const QVector<int>* starts(int chapter);
    int firstPage(int chapter) const;

    // Asks the document thread for the next chapter waiting, one at a time, so that the
    // page loads a reader waits for go between them.
    void askNext();

    Document* m_document;
    QHash<int, QVector<int>> m_starts;
    QSet<int> m_asked;      // waiting or being counted
    QList<int> m_waiting;   // in the order asked
    bool m_counting = false; // one ask is on the document thread
    int m_serial = 0; // grows with clear(): answers for an older layout are dropped
    int m_revision = 0;
};

} // namespace folionqml
