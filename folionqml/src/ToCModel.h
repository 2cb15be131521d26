#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QVector>

namespace folionqml {

class OutlineItem;

// The table of contents as a tree model. Choosing an entry (role isActiveSelected) marks it
// and every ancestor isSelected, so a tree view can show the path to the current chapter.
// GUI thread.
class ToCModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Roles {
        TitleRole = Qt::UserRole + 1,
        UriRole,
        GlobalPageRole,
        PageRole,
        ChapterRole,
        IsExternalRole,
        IsSelectedRole,
        IsLeafRole,
        IsActiveSelectedRole,
    };
    Q_ENUM(Roles)

    explicit ToCModel(QObject* parent = nullptr);
    ~ToCModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces every entry (a model reset); takes ownership of the new ones.
    void setEntries(const QVector<OutlineItem*>& entries);
    // The same book's contents again, after a new layout: for the same tree only the pages
    // change (rows, what is open and what is chosen stay), else as setEntries.
    void updateEntries(const QVector<OutlineItem*>& entries);
    const QVector<OutlineItem*>& entries() const { return m_entries; }
    OutlineItem* activeEntry() const { return m_active; }

    // The entry that holds page `pageNo` (engine numbering), null for an empty model.
    const OutlineItem* entryForPage(int pageNo) const;
    // Its title; empty when there is none.
    Q_INVOKABLE QString titleForPage(int pageNo) const;

private:
    QModelIndex indexOf(OutlineItem* item) const;
    void takePages(const QModelIndex& parent, const QVector<OutlineItem*>& to, const QVector<OutlineItem*>& from);
    void markPath(OutlineItem* item, bool selected);

    QVector<OutlineItem*> m_entries; // owned
    OutlineItem* m_active = nullptr;
};

} // namespace folionqml
