#pragma once

#include "fileops/UndoHistory.h"
#include "platform/FileSystem.h"

#include <QString>
#include <QStringList>

#include <vector>

// An item an operation made, and how it left it.
struct MadeItem {
    QString path;
    platform::ItemStamp stamp;
};

// An item a move took somewhere else: where it came from, and what it is now where it went.
// `merged`: it went into a folder of its name or over an item of its name, which cannot be
// told apart from what was there before.
struct MovedItem {
    QString from;
    MadeItem moved;
    bool merged = false;
};

namespace UndoStamps {

// Whether an item is still as a stamp taken earlier left it. A folder is the same folder while
// its identity and kind are: its own size and time change with every entry added or taken
// away, so what it holds is looked at item by item where that matters.
bool same(const platform::ItemStamp& then, const platform::ItemStamp& now);
// Stamps the item at `path` and, for a folder (never a link), everything in it at any depth,
// each folder before what it holds. What could be stamped stays in `out` after a failure.
[[nodiscard]] platform::FsError stampTree(platform::FileSystem& fileSystem, const QString& path,
                                          std::vector<MadeItem>& out);

}  // namespace UndoStamps

// A rename, taken back by renaming the item to its former name while that name is free.
class RenameUndo : public UndoStep {
public:
    RenameUndo(platform::FileSystem& fileSystem, QString from, MadeItem renamed)
        : m_fileSystem(fileSystem), m_from(std::move(from)), m_renamed(std::move(renamed))
    {
    }
    QString label() const override;
    [[nodiscard]] bool check(QString& differs) const override;
    void undo(JobContext& context, UndoOutcome& outcome) override;

private:
    platform::FileSystem& m_fileSystem;
    QString m_from;
    MadeItem m_renamed;
};

// A new folder or file, taken back by removing it: a folder only while it is empty.
class NewItemUndo : public UndoStep {
public:
    NewItemUndo(platform::FileSystem& fileSystem, MadeItem made) : m_fileSystem(fileSystem), m_made(std::move(made)) {}
    QString label() const override;
    [[nodiscard]] bool check(QString& differs) const override;
    void undo(JobContext& context, UndoOutcome& outcome) override;

private:
    platform::FileSystem& m_fileSystem;
    MadeItem m_made;
};

// A paste of copies (or of shortcuts), taken back by removing the copies it made: its files
// first, then its folders, deepest first. A folder that holds something added since stays with
// it, and the user is told. An item the paste wrote over cannot be brought back: the copy that
// replaced it stays as it is, the rest is taken back, and the user is told which.
class PasteUndo : public UndoStep {
public:
    // `made`: each folder before what it holds.
    PasteUndo(platform::FileSystem& fileSystem, std::vector<MadeItem> made, QStringList replaced)
        : m_fileSystem(fileSystem), m_made(std::move(made)), m_replaced(std::move(replaced))
    {
    }
    QString label() const override;
    [[nodiscard]] bool check(QString& differs) const override;
    void undo(JobContext& context, UndoOutcome& outcome) override;

private:
    platform::FileSystem& m_fileSystem;
    std::vector<MadeItem> m_made;
    QStringList m_replaced;
};

// A paste of a cut, taken back by moving each item back where it came from (a rename on one
// file system, else a copy that is whole and on the disk before the moved item is deleted),
// while its former name is free. An item that was merged stays where it is, and the user is
// told.
class MoveUndo : public UndoStep {
public:
    // `moved`: in the order the move did them.
    MoveUndo(platform::FileSystem& fileSystem, std::vector<MovedItem> moved)
        : m_fileSystem(fileSystem), m_moved(std::move(moved))
    {
    }
    QString label() const override;
    [[nodiscard]] bool check(QString& differs) const override;
    void undo(JobContext& context, UndoOutcome& outcome) override;

private:
    // Moves one item back; false (with the message in `outcome`) when it could not.
    bool moveBack(JobContext& context, const MovedItem& item, UndoOutcome& outcome);

    platform::FileSystem& m_fileSystem;
    std::vector<MovedItem> m_moved;
};
