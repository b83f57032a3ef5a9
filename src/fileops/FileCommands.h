#pragma once

#include "fileops/UndoHistory.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CommandTable;
class FolderTree;
class QWidget;
class Selection;
struct SelectionEntry;
struct TreeNode;
namespace platform {
class FileSystem;
}

// The commands that change the selection and the files: select, clear, select all, delete,
// new item, rename, cut, copy, paste and paste shortcuts. They act on the tree and on the
// selection (with its armed operation) that the main window owns, and tell it when anything
// changed: `changed` after a change of the selection or the files, `armed` after cut or copy.
class FileCommands {
public:
    FileCommands(platform::FileSystem& fileSystem, FolderTree& tree, Selection& selection, QWidget* owner,
                 std::function<void()> changed, std::function<void()> armed)
        : m_fileSystem(fileSystem),
          m_tree(tree),
          m_selection(selection),
          m_owner(owner),
          m_changed(std::move(changed)),
          m_armed(std::move(armed))
    {
    }

    // Puts these commands, with the rules that enable them, into the window's table.
    void registerCommands(CommandTable& table);

    // Selects an unmarked item, or deselects a marked entry (an item marked only through a
    // selected folder above it cannot be deselected: the user is told so).
    void toggleSelection(TreeNode* item);
    void clearSelection();
    void selectAllInFolder();
    void deleteCurrent();
    void deleteSelection();
    void newItem(bool isFile);
    void renameItem();
    void cutSelection();
    void copySelection();
    void pasteSelection();
    void pasteShortcuts();
    // Takes back the last operation of the history, once what it made is found as it was left.
    void undoLast();

    // The operations that can be taken back, the last one first; another command may record
    // a step of its own.
    UndoHistory& undoHistory() { return m_history; }

private:
    // Select all needs a folder above the current item that is not itself an entry.
    bool currentParentIsFree() const;

    // Measures the items (a job when a folder is among them); false when the user stopped it.
    // The items are looked up again afterwards: one that left the tree meanwhile is null.
    bool measure(std::vector<TreeNode*>& items, std::vector<SelectionEntry>& entries);
    void addEntry(TreeNode* item, SelectionEntry entry);
    // Entries at or inside `oldPath` follow it to `newPath`.
    void followRename(const QString& oldPath, const QString& newPath);
    // The row that shows `path` now, without listing anything; null when none does.
    TreeNode* shownItem(const QString& path) const;
    // The tree and the selection catch up with what an undo did.
    void showUndone(const UndoOutcome& outcome);

    platform::FileSystem& m_fileSystem;
    FolderTree& m_tree;
    Selection& m_selection;
    QWidget* m_owner;
    std::function<void()> m_changed;
    std::function<void()> m_armed;
    UndoHistory m_history;
};
