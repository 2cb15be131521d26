#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

namespace folionqml {

// One entry of the table of contents. Entries form a tree owned by the model; a copy
// (what QML receives) carries the entry's own fields only, without parent or children.
// GUI thread.
class OutlineItem
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString uri MEMBER uri)
    Q_PROPERTY(int page MEMBER page)
    Q_PROPERTY(int globalPage MEMBER globalPage)
    Q_PROPERTY(int chapter MEMBER chapter)
    Q_PROPERTY(bool isExternal MEMBER isExternal)

public:
    OutlineItem() = default;
    OutlineItem(const OutlineItem& other);
    OutlineItem& operator=(const OutlineItem& other);
    ~OutlineItem();

    // Row of this entry among its parent's children (or among `topLevel`), -1 when absent.
    int row(const QVector<OutlineItem*>& topLevel) const;

    QString title;
    QString uri;
    int globalPage = -1;
    int page = -1;
    int chapter = -1;
    bool isExternal = false;
    bool isSelected = false;
    bool isLeaf = true;
    bool isActiveSelected = false;
    QVector<OutlineItem*> children; // owned
    OutlineItem* parent = nullptr;  // not owned
};

} // namespace folionqml

Q_DECLARE_METATYPE(folionqml::OutlineItem)
