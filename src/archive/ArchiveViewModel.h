#pragma once

#include "archive/ZipDirectory.h"

#include <QAbstractItemModel>
#include <QFont>

#include <vector>

// The rows of the look inside an archive: the tree of a ZipDirectory with "Name" (and a mark
// as the row's check box; no icon, which a phone's screen has no room for: a folder shows by
// its expand button and its empty size), "Size" and "Date". A marked folder stands for everything inside it:
// the rows below it show as marked, and a folder with marks somewhere below shows half marked.
// Rows are made only for what the view asks, so an archive of a hundred thousand entries costs
// no more than what is on the screen.
class ArchiveViewModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Column { NameColumn = 0, SizeColumn = 1, DateColumn = 2, ColumnCount = 3 };

    // The model reads `directory`, which must outlive it.
    explicit ArchiveViewModel(const ZipDirectory& directory, QObject* parent = nullptr);

    // The node a row shows; ZipDirectory::Root for an invalid index.
    int nodeOf(const QModelIndex& index) const;

    // Marks the row, or takes its mark away. A row inside a marked folder is marked with it and
    // cannot be unmarked alone: false, nothing changes. Marking a folder takes the marks below
    // it, which it now stands for.
    bool toggleMark(const QModelIndex& index);
    void clearMarks();
    int markCount() const { return m_markCount; }
    // The marked nodes, in no particular order.
    std::vector<int> markedNodes() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The date of an entry as the screen shows it; empty for none.
    static QString dateText(quint32 dosTime);
    // The smaller font of the size and date, which leaves the name more of a narrow screen.
    QFont smallFont() const { return m_smallFont; }

private:
    Qt::CheckState markState(int node) const;
    void setMark(int node, bool marked);
    // Tells the view that the marks of `node`'s rows and their neighbours may show otherwise.
    void marksChanged(int node);

    const ZipDirectory& m_directory;
    std::vector<bool> m_marked;
    std::vector<qint32> m_markedBelow;  // marked nodes anywhere below a folder
    int m_markCount = 0;
    QFont m_smallFont;
};
