#include "ChapterTable.h"

#include <algorithm>

namespace folionqml {

ChapterTable::ChapterTable(const QVector<int>& pages)
{
    if (pages.isEmpty())
        return;
    m_firsts.reserve(pages.size() + 1);
    int first = 0;
    m_firsts.append(first);
    for (const int n : pages) {
        first += qMax(0, n);
        m_firsts.append(first);
    }
}

int ChapterTable::firstPage(int chapter) const
{
    if (m_firsts.isEmpty() || chapter <= 0)
        return 0;
    return m_firsts.at(qMin(chapter, chapterCount()));
}

int ChapterTable::chapterOf(int page) const
{
    if (page < 0 || page >= pageCount())
        return -1;
    // The last chapter that starts at or before the page: chapters without pages before it
    // start where it does and are passed over.
    const auto after = std::upper_bound(m_firsts.constBegin(), m_firsts.constEnd(), page);
    return int(after - m_firsts.constBegin()) - 1;
}

} // namespace folionqml
