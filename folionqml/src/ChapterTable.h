#pragma once

#include <QVector>

namespace folionqml {

// The chapters of a reflowable book at one layout as a sorted table of their first pages:
// the chapter of a page is a binary search, not a walk over every chapter before it.
// A plain value; any thread.
class ChapterTable
{
public:
    ChapterTable() = default;
    // Pages of each chapter in book order; a negative count is taken for none.
    explicit ChapterTable(const QVector<int>& pages);

    int chapterCount() const { return m_firsts.isEmpty() ? 0 : m_firsts.size() - 1; }
    int pageCount() const { return m_firsts.isEmpty() ? 0 : m_firsts.last(); }
    // The first page of a chapter (0 before the first, the page count past the last).
    int firstPage(int chapter) const;
    // The chapter that holds a page; -1 for a page outside the book.
    int chapterOf(int page) const;

private:
    QVector<int> m_firsts; // each chapter's first page, then the page count; empty without chapters
};

} // namespace folionqml
