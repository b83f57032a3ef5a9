#include "fileops/TrashCommands.h"

#include "commands/CommandTable.h"
#include "dialogs/JobDialog.h"
#include "dialogs/MessageBox.h"
#include "fileops/Selection.h"
#include "fileops/TrashDialog.h"
#include "fileops/TrashText.h"
#include "fileops/TrashUndo.h"
#include "platform/FileSystem.h"
#include "platform/MountTable.h"
#include "platform/PhonePath.h"
#include "resources/Commands.h"
#include "resources/UnnumberedTexts.h"
#include "tree/FolderTree.h"
#include "tree/TreeNavigation.h"

#include <QPersistentModelIndex>

#include <algorithm>

void TrashCommands::registerCommands(CommandTable& table)
{
    table.add(
        Cmd::MoveToTrash, [this] { moveCurrent(); }, [this] { return m_tree.currentNode() != nullptr; });
    table.add(
        Cmd::SelectionToTrash, [this] { moveSelection(); }, [this] { return !m_selection.isEmpty(); });
    table.add(Cmd::ShowTrash, [this] { showTrash(); });
}

QString TrashCommands::phonePathOf(const QByteArray& hostPath) const
{
    return platform::PathMapper(m_fileSystem.hostPath(QStringLiteral("\\"))).fromHost(hostPath);
}

QString TrashCommands::placeText(const QByteArray& hostPath) const
{
    const QString phone = phonePathOf(hostPath);
    return phone.isEmpty() ? QString::fromLocal8Bit(hostPath) : phone;
}

int TrashCommands::moveItems(const QStringList& paths)
{
    m_lastMoved.clear();
    std::vector<QByteArray> hostPaths;
    hostPaths.reserve(static_cast<size_t>(paths.size()));
    for (const QString& path : paths)
        hostPaths.push_back(m_fileSystem.hostPath(path));
    // The mount table is read once, here: the worker then only renames.
    TrashCan trashCan(TrashCan::homeTrashFolder(), platform::MountTable::readMountinfo());
    QList<TrashCan::Item> moved;
    TrashCan::Result failure;
    qsizetype failedAt = -1;
    JobDialog::run(m_owner, Txt::text(Txt::MovingToTrash), [&](JobContext& context) {
        context.itemsTotal = static_cast<qint64>(hostPaths.size());
        for (size_t i = 0; i < hostPaths.size(); ++i) {
            if (context.stopRequested())
                return;
            context.setCurrentItem(paths.at(static_cast<qsizetype>(i)));
            const QByteArray& hostPath = hostPaths[i];
            TrashCan::MoveResult result;
            if (hostPath.isEmpty()) {
                result.problem = TrashCan::Problem::FileSystem;
                result.error = platform::FsError::InvalidName;
            } else {
                result = trashCan.moveToTrash(hostPath);
            }
            if (!result.ok()) {
                failure = result;
                failedAt = static_cast<qsizetype>(i);
                return;
            }
            moved.append(result.item);
            ++context.itemsDone;
        }
    });
    m_lastMoved = moved;
    if (!moved.isEmpty())
        m_history.record(
            std::make_unique<TrashUndo>(moved, platform::PathMapper(m_fileSystem.hostPath(QStringLiteral("\\")))));
    if (failedAt >= 0)
        MessageBox::error(m_owner, TrashText::message(Txt::CannotMoveToTrash, paths.at(failedAt), failure));
    return static_cast<int>(moved.size());
}

void TrashCommands::moveCurrent()
{
    TreeNode* current = m_tree.currentNode();
    if (!current)
        return;
    const QString path = m_tree.fullPathOf(current);
    const QPersistentModelIndex place(m_tree.treeModel()->indexOf(current));
    if (moveItems({path}) == 1) {
        if (place.isValid())
            m_tree.removeNode(m_tree.treeModel()->node(place));
        // The entry goes, and so do entries inside a trashed folder; the armed operation stays.
        if (const int index = m_selection.find(path); index >= 0)
            m_selection.removeAt(index);
        m_selection.removeInside(path);
        if (m_selection.isEmpty())
            m_selection.setPendingOp(PendingOp::None);
    }
    m_changed();
}

void TrashCommands::moveSelection()
{
    QStringList paths;
    for (int i = 0; i < m_selection.count(); ++i)
        paths << m_selection.at(i).path;
    const int moved = moveItems(paths);
    // The items went from the first entry on: those before `moved` are gone. The last goes first
    // so that the indices of the ones still to go stay as they were.
    for (int i = std::min(moved, m_selection.count()) - 1; i >= 0; --i) {
        const SelectionEntry entry = m_selection.at(i);
        m_selection.removeAt(i);
        if (entry.item)
            m_tree.removeNode(entry.item);
    }
    if (m_selection.isEmpty())
        m_selection.setPendingOp(PendingOp::None);
    m_changed();
}

void TrashCommands::showTrash()
{
    TrashCan trashCan(TrashCan::homeTrashFolder(), platform::MountTable::readMountinfo());
    TrashDialog dialog(trashCan, [this](const QByteArray& hostPath) { return placeText(hostPath); });
    const int code = dialog.run(m_owner);
    if (code == Cmd::Ok) {
        // The restored item is shown where it now is; outside the root there is nothing to
        // show. Folders made on the way back are not in the tree yet: each joins it in turn.
        const QString path = phonePathOf(dialog.restoredPath());
        if (!path.isEmpty()) {
            for (qsizetype slash = path.indexOf(u'\\', 1); slash > 0; slash = path.indexOf(u'\\', slash + 1))
                (void)TreeNavigation::reveal(m_tree, m_fileSystem, path.left(slash));
            m_reveal(path);
        }
    }
    m_changed();
}
