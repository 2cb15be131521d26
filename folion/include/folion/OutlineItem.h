#pragma once

#include <folion/FolionExport.h>

#include <QString>
#include <QVector>

namespace folion {

// One entry of a document's table of contents. Owns its children; copying copies the
// whole subtree (the copy keeps the original's parent pointer, its children point at it).
// A plain value: made on the document thread, read on whichever thread holds the copy.
class FOLION_EXPORT OutlineItem
{
public:
    OutlineItem() = default;
    OutlineItem(const OutlineItem& other);
    OutlineItem& operator=(const OutlineItem& other);
    ~OutlineItem();

    // Deletes every child and its subtree.
    void clearChildren();

    QString title;
    QString uri;
    int globalPage = 0; // 0-based page across chapters; -1 when the target is not in the document
    int page = 0;       // page within the chapter; 0 for external targets
    int chapter = 0;    // 0 for external targets
    bool isExternal = false;
    QVector<OutlineItem*> children; // owned
    OutlineItem* parent = nullptr;  // not owned
};

} // namespace folion
