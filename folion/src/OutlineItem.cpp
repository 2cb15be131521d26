/*
 * Deep-copies and frees a tree of outline entries in which each item owns its children. Copying
 * recurses through the copy constructor, and deleting an item deletes everything below it.
 */
#include <folion/OutlineItem.h>

namespace folion {

namespace {

void copyChildren(const OutlineItem& from, OutlineItem& to)
{
    for (const OutlineItem* child : from.children) {
        auto* copy = new OutlineItem(*child);
        // The copy constructor has just copied the old parent pointer; redirect it to the new
        // owner.
        copy->parent = &to;
        to.children.append(copy);
    }
}

} // namespace

OutlineItem::OutlineItem(const OutlineItem& other)
    : title(other.title)
    , uri(other.uri)
    , globalPage(other.globalPage)
    , page(other.page)
    , chapter(other.chapter)
    , isExternal(other.isExternal)
    , parent(other.parent)
{
    copyChildren(other, *this);
}

OutlineItem& OutlineItem::operator=(const OutlineItem& other)
{
    if (this == &other)
        return *this;
    OutlineItem copy(other); // other may be inside our own subtree
    clearChildren();
    title = copy.title;
    uri = copy.uri;
    globalPage = copy.globalPage;
    page = copy.page;
    chapter = copy.chapter;
    isExternal = copy.isExternal;
    parent = other.parent;
    // The temporary deletes its children on return, so they are copied again, not moved.
    copyChildren(copy, *this);
    return *this;
}

OutlineItem::~OutlineItem()
{
    clearChildren();
}

void OutlineItem::clearChildren()
{
    qDeleteAll(children);
    children.clear();
}

} // namespace folion
