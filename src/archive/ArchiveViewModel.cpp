#include "archive/ArchiveViewModel.h"

#include "resources/SizeText.h"
#include "resources/UnnumberedTexts.h"

#include <QDateTime>

ArchiveViewModel::ArchiveViewModel(const ZipDirectory& directory, QObject* parent)
    : QAbstractItemModel(parent),
      m_directory(directory),
      m_marked(static_cast<size_t>(directory.nodeCount()), false),
      m_markedBelow(static_cast<size_t>(directory.nodeCount()), 0)
{
    m_smallFont.setPointSizeF(m_smallFont.pointSizeF() * 0.85);
}

int ArchiveViewModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<int>(index.internalId()) : ZipDirectory::Root;
}

QModelIndex ArchiveViewModel::index(int row, int column, const QModelIndex& parent) const
{
    const int folder = nodeOf(parent);
    if (row < 0 || column < 0 || column >= ColumnCount || (parent.isValid() && parent.column() != 0)
        || row >= m_directory.node(folder).childCount)
        return QModelIndex();
    return createIndex(row, column, static_cast<quintptr>(m_directory.child(folder, row)));
}

QModelIndex ArchiveViewModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    const int above = m_directory.node(nodeOf(child)).parent;
    if (above <= ZipDirectory::Root)
        return QModelIndex();
    return createIndex(m_directory.node(above).row, 0, static_cast<quintptr>(above));
}

int ArchiveViewModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return m_directory.node(nodeOf(parent)).childCount;
}

int ArchiveViewModel::columnCount(const QModelIndex&) const { return ColumnCount; }

bool ArchiveViewModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QString ArchiveViewModel::dateText(quint32 dosTime)
{
    // The DOS form: year since 1980, month, day in the high half; hours, minutes, seconds / 2
    // in the low half. The time is the archive's maker's local time.
    const QDate date(static_cast<int>(1980 + (dosTime >> 25)), static_cast<int>(dosTime >> 21 & 0x0F),
                     static_cast<int>(dosTime >> 16 & 0x1F));
    const QTime time(static_cast<int>(dosTime >> 11 & 0x1F), static_cast<int>(dosTime >> 5 & 0x3F),
                     static_cast<int>((dosTime & 0x1F) * 2 % 60));
    if (dosTime == 0 || !date.isValid() || !time.isValid())
        return QString();
    // The day alone, in a form that reads the same everywhere: with the time as well, a
    // phone's screen would leave the name no room.
    return QDateTime(date, time).toString(QStringLiteral("yyyy-MM-dd"));
}

Qt::CheckState ArchiveViewModel::markState(int node) const
{
    for (int at = node; at > ZipDirectory::Root; at = m_directory.node(at).parent)
        if (m_marked[static_cast<size_t>(at)])
            return Qt::Checked;
    return m_markedBelow[static_cast<size_t>(node)] > 0 ? Qt::PartiallyChecked : Qt::Unchecked;
}

QVariant ArchiveViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const ZipDirectory::Node& node = m_directory.node(nodeOf(index));
    switch (index.column()) {
    case NameColumn:
        if (role == Qt::DisplayRole)
            return node.name;
        if (role == Qt::CheckStateRole)
            return markState(nodeOf(index));
        break;
    case SizeColumn:
        if (role == Qt::DisplayRole)
            return node.isFolder ? QString() : sizeText(static_cast<qint64>(node.size));
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::FontRole)
            return m_smallFont;
        break;
    case DateColumn:
        if (role == Qt::DisplayRole)
            return dateText(node.dosTime);
        if (role == Qt::FontRole)
            return m_smallFont;
        break;
    default: break;
    }
    return QVariant();
}

QVariant ArchiveViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case NameColumn: return Txt::text(Txt::ArchiveName);
    case SizeColumn: return Txt::text(Txt::ArchiveSize);
    case DateColumn: return Txt::text(Txt::ArchiveDate);
    default: return QVariant();
    }
}

void ArchiveViewModel::setMark(int node, bool marked)
{
    if (m_marked[static_cast<size_t>(node)] == marked)
        return;
    m_marked[static_cast<size_t>(node)] = marked;
    m_markCount += marked ? 1 : -1;
    for (int at = m_directory.node(node).parent; at >= ZipDirectory::Root; at = m_directory.node(at).parent)
        m_markedBelow[static_cast<size_t>(at)] += marked ? 1 : -1;
}

bool ArchiveViewModel::toggleMark(const QModelIndex& index)
{
    const int node = nodeOf(index);
    if (node == ZipDirectory::Root)
        return false;
    for (int at = m_directory.node(node).parent; at > ZipDirectory::Root; at = m_directory.node(at).parent)
        if (m_marked[static_cast<size_t>(at)])
            return false;
    const bool marking = !m_marked[static_cast<size_t>(node)];
    if (marking) {
        // The marks below go: the folder's mark holds them. Only folders with marks below are
        // looked into.
        std::vector<int> waiting;
        if (m_markedBelow[static_cast<size_t>(node)] > 0)
            waiting.push_back(node);
        while (!waiting.empty()) {
            const int folder = waiting.back();
            waiting.pop_back();
            for (int row = 0; row < m_directory.node(folder).childCount; ++row) {
                const int child = m_directory.child(folder, row);
                const bool deeper = m_markedBelow[static_cast<size_t>(child)] > 0;
                setMark(child, false);
                if (deeper)
                    waiting.push_back(child);
            }
        }
    }
    setMark(node, marking);
    marksChanged(node);
    return true;
}

void ArchiveViewModel::clearMarks()
{
    for (const int node : markedNodes())
        setMark(node, false);
    if (m_directory.node(ZipDirectory::Root).childCount > 0)
        marksChanged(m_directory.child(ZipDirectory::Root, 0));
}

std::vector<int> ArchiveViewModel::markedNodes() const
{
    std::vector<int> nodes;
    for (size_t node = 0; node < m_marked.size(); ++node)
        if (m_marked[node])
            nodes.push_back(static_cast<int>(node));
    return nodes;
}

void ArchiveViewModel::marksChanged(int node)
{
    // The row and its neighbours; the rows above and below it that show the change too are on
    // the view to repaint (a view repaints what is on its screen, and asks only for that).
    const int parent = m_directory.node(node).parent;
    const QModelIndex parentIndex = parent <= ZipDirectory::Root
                                        ? QModelIndex()
                                        : createIndex(m_directory.node(parent).row, 0, static_cast<quintptr>(parent));
    const int rows = m_directory.node(parent).childCount;
    emit dataChanged(index(0, NameColumn, parentIndex), index(rows - 1, NameColumn, parentIndex), {Qt::CheckStateRole});
}
