// Copies HOST_ROOT/a_src into HOST_ROOT/b_dst as a paste does, stamps what it made as the paste
// does for undo, then takes the paste back as Edit > Undo does (the look at every item, then
// the removal). Prints the three times in milliseconds: "copy STAMP UNDO".
// Usage: undo_paste HOST_ROOT   (the root holds a folder "a_src" and an empty "b_dst")
#include "fileops/TreeWalk.h"
#include "fileops/UndoSteps.h"
#include "jobs/JobContext.h"
#include "platform/linux/LinuxFileSystem.h"

#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s HOST_ROOT\n", argv[0]);
        return 64;
    }
    using platform::FsError;
    platform::LinuxFileSystem fileSystem{platform::PathMapper(QByteArray(argv[1]))};
    platform::OpenFolder from, to;
    if (fileSystem.openFolder(QStringLiteral("\\"), from) != FsError::None
        || fileSystem.openFolder(QStringLiteral("\\b_dst"), to) != FsError::None)
        return 1;
    QElapsedTimer clock;
    clock.start();
    TreeWalk walk(fileSystem, nullptr);
    if (!walk.copyItem(from, QStringLiteral("a_src"), platform::DirEntry::Folder, to, QStringLiteral("a_src"), false,
                       false))
        return 1;
    const double copyMs = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    std::vector<MadeItem> made;
    for (const TreeWalk::Created& created : walk.created())
        if (UndoStamps::stampTree(fileSystem, created.path, made) != FsError::None)
            return 1;
    const double stampMs = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    PasteUndo undo(fileSystem, std::move(made), walk.replaced());
    QString differs;
    if (!undo.check(differs))
        return 1;
    JobContext context;
    UndoOutcome outcome;
    undo.undo(context, outcome);
    const double undoMs = double(clock.nsecsElapsed()) / 1e6;
    if (!outcome.messages.isEmpty())
        return 1;
    std::printf("%.1f %.1f %.1f\n", copyMs, stampMs, undoMs);
    return 0;
}
