#include "fileops/UndoSteps.h"

#include "fileops/FailureText.h"
#include "fileops/TreeWalk.h"
#include "jobs/JobContext.h"
#include "platform/PhonePath.h"
#include "resources/StringTable.h"
#include "resources/UnnumberedTexts.h"

#include <QSet>

using platform::DirEntry;
using platform::FsError;
using platform::ItemStamp;
using platform::OpenFolder;
using platform::PhonePath::join;
using platform::PhonePath::splitLast;

namespace UndoStamps {

bool same(const ItemStamp& then, const ItemStamp& now)
{
    if (then.kind == DirEntry::Folder)
        return now.kind == DirEntry::Folder && then.id == now.id;
    return then == now;
}

namespace {

FsError stampInside(platform::FileSystem& fileSystem, const OpenFolder& folder, std::vector<MadeItem>& out)
{
    std::vector<QString> names;
    if (const FsError error = fileSystem.list(folder, false,
                                              [&](const DirEntry& entry) {
                                                  names.push_back(entry.name);
                                                  return true;
                                              });
        error != FsError::None)
        return error;
    for (const QString& name : names) {
        MadeItem item{join(folder.path(), name), {}};
        if (const FsError error = fileSystem.stampAt(folder, name, item.stamp); error != FsError::None)
            return error;
        const bool isFolder = item.stamp.kind == DirEntry::Folder;
        out.push_back(std::move(item));
        if (!isFolder)
            continue;
        OpenFolder inner;
        if (const FsError error = fileSystem.openChild(folder, name, inner); error != FsError::None)
            return error;
        if (const FsError error = stampInside(fileSystem, inner, out); error != FsError::None)
            return error;
    }
    return FsError::None;
}

}  // namespace

FsError stampTree(platform::FileSystem& fileSystem, const QString& path, std::vector<MadeItem>& out)
{
    const auto [folderPath, name] = splitLast(path);
    OpenFolder parent;
    if (const FsError error = fileSystem.openFolder(folderPath, parent); error != FsError::None)
        return error;
    MadeItem item{path, {}};
    if (const FsError error = fileSystem.stampAt(parent, name, item.stamp); error != FsError::None)
        return error;
    const bool isFolder = item.stamp.kind == DirEntry::Folder;
    out.push_back(std::move(item));
    if (!isFolder)
        return FsError::None;
    OpenFolder folder;
    if (const FsError error = fileSystem.openChild(parent, name, folder); error != FsError::None)
        return error;
    return stampInside(fileSystem, folder, out);
}

}  // namespace UndoStamps

namespace {

QString failed(const QString& path, FsError error)
{
    return Txt::text(Txt::UndoFailed).arg(path) + FailureText::reason(error);
}

// The folder of the items at hand, opened once for all of its items that come one after the
// other (a paste lists each folder before what it holds), rather than found again from the top
// for each of them.
class FolderAtHand {
public:
    explicit FolderAtHand(platform::FileSystem& fileSystem) : m_fileSystem(fileSystem) {}

    // Opens the folder that holds `path` (unless it is open already); `name` gets the item's.
    FsError open(const QString& path, QString& name)
    {
        const auto [folder, itemName] = splitLast(path);
        name = itemName;
        if (m_folder.isOpen() && m_path == folder)
            return FsError::None;
        m_folder.reset();
        m_path = folder;
        const FsError error = m_fileSystem.openFolder(folder, m_folder);
        if (error != FsError::None)
            m_folder.reset();
        return error == FsError::FileNotFound ? FsError::PathNotFound : error;
    }
    const OpenFolder& folder() const { return m_folder; }

private:
    platform::FileSystem& m_fileSystem;
    QString m_path;
    OpenFolder m_folder;
};

// Whether the item is still there as the operation left it; else `differs` says how not.
bool stillAsLeft(FolderAtHand& folder, platform::FileSystem& fileSystem, const MadeItem& item, Txt::Id since,
                 QString& differs)
{
    ItemStamp now;
    QString name;
    FsError error = folder.open(item.path, name);
    if (error == FsError::None)
        error = fileSystem.stampAt(folder.folder(), name, now);
    if (error == FsError::FileNotFound || error == FsError::PathNotFound) {
        differs = Txt::text(Txt::UndoGone).arg(item.path);
        return false;
    }
    if (error != FsError::None) {
        differs = failed(item.path, error);
        return false;
    }
    if (!UndoStamps::same(item.stamp, now)) {
        differs = Txt::text(Txt::UndoChanged).arg(item.path, Txt::text(since));
        return false;
    }
    return true;
}

bool stillAsLeft(platform::FileSystem& fileSystem, const MadeItem& item, Txt::Id since, QString& differs)
{
    FolderAtHand folder(fileSystem);
    return stillAsLeft(folder, fileSystem, item, since, differs);
}

// Whether nothing has the name `path` now, so that an item can take it back.
bool nameIsFree(platform::FileSystem& fileSystem, const QString& path, QString& differs)
{
    ItemStamp now;
    const FsError error = fileSystem.stampOf(path, now);
    if (error == FsError::FileNotFound)
        return true;
    differs = error == FsError::None ? Txt::text(Txt::UndoNameTaken).arg(path) : failed(path, error);
    return false;
}

// Removes an item the operation made: a folder (only when empty), or a file or link. A copy of
// a read-only file is read-only too, and it is still the operation's own to take back.
FsError removeMade(FolderAtHand& folder, platform::FileSystem& fileSystem, const MadeItem& item)
{
    QString name;
    if (const FsError error = folder.open(item.path, name); error != FsError::None)
        return error;
    if (item.stamp.kind == DirEntry::Folder)
        return fileSystem.removeFolderAt(folder.folder(), name);
    FsError error = fileSystem.deleteAt(folder.folder(), name);
    if (error == FsError::AccessDenied && fileSystem.setAttributes(item.path, 0) == FsError::None)
        error = fileSystem.deleteAt(folder.folder(), name);
    return error;
}

}  // namespace

QString RenameUndo::label() const { return Txt::text(Txt::UndoRename); }

bool RenameUndo::check(QString& differs) const
{
    return stillAsLeft(m_fileSystem, m_renamed, Txt::SinceRename, differs) && nameIsFree(m_fileSystem, m_from, differs);
}

void RenameUndo::undo(JobContext&, UndoOutcome& outcome)
{
    // The move never replaces: a name taken since the check stays as it is.
    if (const FsError error = m_fileSystem.move(m_renamed.path, m_from); error != FsError::None) {
        outcome.messages << failed(m_renamed.path, error);
        return;
    }
    outcome.renamed.emplace_back(m_renamed.path, m_from);
}

QString NewItemUndo::label() const
{
    return Txt::text(m_made.stamp.kind == DirEntry::Folder ? Txt::UndoNewFolder : Txt::UndoNewFile);
}

bool NewItemUndo::check(QString& differs) const
{
    if (!stillAsLeft(m_fileSystem, m_made, Txt::SinceMade, differs))
        return false;
    if (m_made.stamp.kind != DirEntry::Folder)
        return true;
    OpenFolder folder;
    bool empty = true;
    FsError error = m_fileSystem.openFolder(m_made.path, folder);
    if (error == FsError::None)
        error = m_fileSystem.list(folder, false, [&](const DirEntry&) { return empty = false; });
    if (error != FsError::None)
        differs = failed(m_made.path, error);
    else if (!empty)
        differs = Txt::text(Txt::UndoNotEmpty).arg(m_made.path);
    return error == FsError::None && empty;
}

void NewItemUndo::undo(JobContext&, UndoOutcome& outcome)
{
    const bool isFolder = m_made.stamp.kind == DirEntry::Folder;
    // Removing a folder that is not empty fails, so nothing put in it since the check is lost.
    const FsError error = isFolder ? m_fileSystem.removeFolder(m_made.path) : m_fileSystem.deleteFile(m_made.path);
    if (error == FsError::DirectoryNotEmpty)
        outcome.messages << Txt::text(Txt::UndoNotEmpty).arg(m_made.path);
    else if (error != FsError::None)
        outcome.messages << failed(m_made.path, error);
    else
        outcome.gone << m_made.path;
}

QString PasteUndo::label() const { return Txt::text(Txt::UndoPaste); }

bool PasteUndo::check(QString& differs) const
{
    FolderAtHand folder(m_fileSystem);
    for (const MadeItem& item : m_made)
        if (!stillAsLeft(folder, m_fileSystem, item, Txt::SincePaste, differs))
            return false;
    return true;
}

void PasteUndo::undo(JobContext& context, UndoOutcome& outcome)
{
    context.itemsTotal = static_cast<qint64>(m_made.size());
    QSet<QString> removed, kept;
    FolderAtHand folder(m_fileSystem);
    // From the last made to the first: what a folder holds goes before the folder.
    while (!m_made.empty()) {
        if (context.stopRequested()) {
            outcome.stopped = true;
            break;
        }
        const MadeItem& item = m_made.back();
        context.setCurrentItem(item.path);
        const bool isFolder = item.stamp.kind == DirEntry::Folder;
        const FsError error = removeMade(folder, m_fileSystem, item);
        if (error == FsError::None) {
            removed.insert(item.path);
        } else if (isFolder && error == FsError::DirectoryNotEmpty) {
            kept.insert(item.path);
        } else {
            outcome.messages << failed(item.path, error);
            break;
        }
        ++context.itemsDone;
        m_made.pop_back();
    }
    // The rows that leave the tree are the outermost of what went; a folder that stays is named
    // once, at the outermost folder that stays for the same reason.
    for (const QString& path : std::as_const(removed))
        if (!removed.contains(splitLast(path).folder))
            outcome.gone << path;
    for (const QString& path : std::as_const(kept))
        if (!kept.contains(splitLast(path).folder))
            outcome.messages << Txt::text(Txt::UndoKeptAdded).arg(path);
    outcome.gone.sort();
    if (outcome.stopped)
        return;
    for (const QString& path : std::as_const(m_replaced))
        outcome.messages << Txt::text(Txt::UndoReplacedKept).arg(path);
    m_replaced.clear();
}

QString MoveUndo::label() const { return Txt::text(Txt::UndoMove); }

bool MoveUndo::check(QString& differs) const
{
    for (const MovedItem& item : m_moved)
        if (!item.merged
            && (!stillAsLeft(m_fileSystem, item.moved, Txt::SinceMove, differs)
                || !nameIsFree(m_fileSystem, item.from, differs)))
            return false;
    return true;
}

void MoveUndo::undo(JobContext& context, UndoOutcome& outcome)
{
    // The last moved goes back first, as the move's own order undone.
    while (!m_moved.empty()) {
        if (context.stopRequested()) {
            outcome.stopped = true;
            return;
        }
        const MovedItem& item = m_moved.back();
        if (item.merged)
            outcome.messages << Txt::text(Txt::UndoMergedKept).arg(item.moved.path);
        else if (!moveBack(context, item, outcome))
            return;
        m_moved.pop_back();
    }
}

bool MoveUndo::moveBack(JobContext& context, const MovedItem& item, UndoOutcome& outcome)
{
    const QString& from = item.moved.path;
    context.setCurrentItem(from);
    // On one file system a rename takes it back at once, and never replaces anything.
    const FsError renamed = m_fileSystem.move(from, item.from);
    if (renamed == FsError::None) {
        outcome.gone << from;
        outcome.restored << item.from;
        return true;
    }
    if (renamed != FsError::NotSameDevice) {
        outcome.messages << failed(from, renamed);
        return false;
    }
    // Across file systems, as a move is pasted: the copy is whole and on the disk before the
    // item it copies is deleted, and a stopped copy is taken back.
    const auto [sourceFolder, sourceName] = splitLast(from);
    const auto [targetFolder, targetName] = splitLast(item.from);
    OpenFolder source, target;
    DirEntry entry;
    FsError error = m_fileSystem.openFolder(sourceFolder, source);
    if (error == FsError::None)
        error = m_fileSystem.openFolder(targetFolder, target);
    if (error == FsError::None)
        error = m_fileSystem.entryAt(source, sourceName, entry);
    if (error != FsError::None) {
        outcome.messages << failed(from, error);
        return false;
    }
    TreeWalk walk(m_fileSystem, &context);
    if (!walk.copyItem(source, sourceName, entry.kind, target, targetName, false, true)) {
        walk.undoCreated();
        if (walk.failure().error == FsError::Cancelled) {
            outcome.stopped = true;
            return false;
        }
        if (walk.failure().path != from)
            outcome.messages << FailureText::ofWalk(walk.failure(), Str::CopyFileFailed);
        outcome.messages << failed(from, walk.failure().error);
        return false;
    }
    if (const FsError synced = m_fileSystem.syncAt(target); synced != FsError::None) {
        walk.undoCreated();
        outcome.messages << failed(from, synced);
        return false;
    }
    outcome.restored << item.from;
    TreeWalk removal(m_fileSystem, nullptr);
    if (!removal.deleteItem(source, sourceName, entry.kind, false)) {
        // The item is back where it came from; what is left of it here is told, and stays.
        outcome.messages << FailureText::ofWalk(removal.failure(), Str::DeleteFileFailed);
        return false;
    }
    outcome.gone << from;
    return true;
}
