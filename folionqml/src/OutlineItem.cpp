/*
 * Copies, frees and locates outline entries. An entry deletes its whole subtree, so copies leave
 * out children and parent; shared children would be deleted twice.
 */
#include "OutlineItem.h"

namespace folionqml {

OutlineItem::OutlineItem(const OutlineItem& other)
{
    *this = other;
}

OutlineItem& OutlineItem::operator=(const OutlineItem& other)
{
    if (this == &other)
        return *this;
    title = other.title;
    uri = other.uri;
    globalPage = other.globalPage;
    page = other.page;
    chapter = other.chapter;
    isExternal = other.isExternal;
    isSelected = other.isSelected;
    isLeaf = other.isLeaf;
    isActiveSelected = other.isActiveSelected;
    return *this;
}

OutlineItem::~OutlineItem()
{
    qDeleteAll(children);
}

int OutlineItem::row(const QVector<OutlineItem*>& topLevel) const
{
    const QVector<OutlineItem*>& siblings = parent ? parent->children : topLevel;
    // Compares pointers, not contents, so a copy of an entry gives -1.
    return siblings.indexOf(const_cast<OutlineItem*>(this));
}

} // namespace folionqml
