#pragma once

#include "fileops/TrashCan.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CommandTable;
class FolderTree;
class QWidget;
class Selection;
class UndoHistory;
namespace platform {
class FileSystem;
}

// The desktop's trash from the main window: "Move to trash" (the current item), "Selection to
// trash" (every entry), both without a question since nothing is lost, and "Trash...", the page
// that restores. Moved items leave the tree and the selection as deleted ones do.
class TrashCommands {
public:
    using PathAction = std::function<void(const QString& phonePath)>;

    // `changed` after the files or the selection changed; `reveal` shows a restored item.
    // What goes into the trash is recorded in `history`, so that Undo can put it back.
    TrashCommands(platform::FileSystem& fileSystem, FolderTree& tree, Selection& selection, UndoHistory& history,
                  QWidget* owner, std::function<void()> changed, PathAction reveal)
        : m_fileSystem(fileSystem),
          m_tree(tree),
          m_selection(selection),
          m_history(history),
          m_owner(owner),
          m_changed(std::move(changed)),
          m_reveal(std::move(reveal))
    {
    }

    void registerCommands(CommandTable& table);
    void moveCurrent();
    void moveSelection();
    void showTrash();

    // What the last move put into the trash, in order: where each item went, where it was and
    // what it was, for TrashCan::restore.
    const QList<TrashCan::Item>& lastMoved() const { return m_lastMoved; }

private:
    // Moves the items at these phone paths as a job, first to last, and stops at the first that
    // cannot go (told to the user) or at Cancel. Returns how many went.
    int moveItems(const QStringList& paths);
    // The phone path of a host path under the root; empty outside it.
    QString phonePathOf(const QByteArray& hostPath) const;
    // What the user is shown for a host path: its phone path, or the host path outside the root.
    QString placeText(const QByteArray& hostPath) const;

    platform::FileSystem& m_fileSystem;
    FolderTree& m_tree;
    Selection& m_selection;
    UndoHistory& m_history;
    QWidget* m_owner;
    std::function<void()> m_changed;
    PathAction m_reveal;
    QList<TrashCan::Item> m_lastMoved;
};
