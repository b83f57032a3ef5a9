// Each kind of step on a real folder: what it takes back, and what it refuses to touch.
#include "FileContent.h"
#include "ScopedMount.h"

#include "fileops/TreeWalk.h"
#include "fileops/UndoSteps.h"
#include "jobs/JobContext.h"
#include "platform/linux/LinuxFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>

namespace {

using platform::DirEntry;
using platform::FsError;
using platform::OpenFolder;

class UndoStepsTest : public ::testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }

    QString host(const QString& relative) const { return m_root.filePath(relative); }
    void folder(const QString& relative) { ASSERT_TRUE(QDir(m_root.path()).mkpath(relative)); }
    void file(const QString& relative, const QByteArray& content = "x")
    {
        QFile out(host(relative));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << relative.toStdString();
        out.write(content);
    }
    bool exists(const QString& relative) const { return QFileInfo::exists(host(relative)); }
    QByteArray content(const QString& relative) const { return FileContent::read(host(relative)); }
    void folder(const char* relative) { folder(QString::fromUtf8(relative)); }
    void file(const char* relative, const QByteArray& content = "x") { file(QString::fromUtf8(relative), content); }

    MadeItem stamped(const QString& phonePath)
    {
        MadeItem item{phonePath, {}};
        EXPECT_EQ(m_fileSystem.stampOf(phonePath, item.stamp), FsError::None) << phonePath.toStdString();
        return item;
    }
    // Checks a step and, when the check holds, takes it back, as the Undo command does.
    UndoOutcome undo(UndoStep& step, bool expectChecked = true)
    {
        UndoOutcome outcome;
        QString differs;
        const bool checked = step.check(differs);
        EXPECT_EQ(checked, expectChecked) << differs.toStdString();
        if (!checked) {
            outcome.messages << differs;
            return outcome;
        }
        JobContext context;
        step.undo(context, outcome);
        return outcome;
    }
    // A paste of copies, as Paste makes it: the walk copies, then what it made is stamped.
    std::unique_ptr<PasteUndo> pasteCopy(const QString& sourceFolder, const QString& name,
                                         const QString& targetFolder, bool replace)
    {
        OpenFolder from, to;
        DirEntry entry;
        EXPECT_EQ(m_fileSystem.openFolder(sourceFolder, from), FsError::None);
        EXPECT_EQ(m_fileSystem.openFolder(targetFolder, to), FsError::None);
        EXPECT_EQ(m_fileSystem.entryAt(from, name, entry), FsError::None);
        TreeWalk walk(m_fileSystem, nullptr);
        EXPECT_TRUE(walk.copyItem(from, name, entry.kind, to, name, replace, false));
        std::vector<MadeItem> made;
        for (const TreeWalk::Created& created : walk.created())
            EXPECT_EQ(UndoStamps::stampTree(m_fileSystem, created.path, made), FsError::None);
        return std::make_unique<PasteUndo>(m_fileSystem, std::move(made), walk.replaced());
    }

    QTemporaryDir m_root;
    platform::LinuxFileSystem m_fileSystem{platform::PathMapper(QFile::encodeName(m_root.path()))};
};

TEST_F(UndoStepsTest, ARenameGoesBackToTheFormerNameOnlyWhileThatNameIsFree)
{
    folder("Docs/inner");
    file("Docs/inner/a.txt", "a");
    ASSERT_EQ(m_fileSystem.move(QStringLiteral("\\Docs"), QStringLiteral("\\Papers")), FsError::None);
    RenameUndo rename(m_fileSystem, QStringLiteral("\\Docs"), stamped(QStringLiteral("\\Papers")));
    EXPECT_EQ(rename.label(), QStringLiteral("Undo rename"));

    folder("Docs");  // the former name is taken now
    const UndoOutcome refused = undo(rename, false);
    ASSERT_EQ(refused.messages.size(), 1);
    EXPECT_EQ(refused.messages.front(), QStringLiteral("\"\\Docs\" is taken now: nothing was undone."));
    EXPECT_TRUE(exists(QStringLiteral("Papers/inner/a.txt")));

    ASSERT_TRUE(QDir(host(QStringLiteral("Docs"))).removeRecursively());
    // A folder is the same folder while its identity is: a file added in it since is no change.
    file("Papers/added.txt");
    const UndoOutcome outcome = undo(rename);
    EXPECT_TRUE(outcome.messages.isEmpty()) << outcome.messages.join(u'\n').toStdString();
    ASSERT_EQ(outcome.renamed.size(), 1u);
    EXPECT_EQ(outcome.renamed.front().first, QStringLiteral("\\Papers"));
    EXPECT_EQ(outcome.renamed.front().second, QStringLiteral("\\Docs"));
    EXPECT_EQ(content(QStringLiteral("Docs/inner/a.txt")), QByteArray("a"));
    EXPECT_TRUE(exists(QStringLiteral("Docs/added.txt")));
    EXPECT_FALSE(exists(QStringLiteral("Papers")));
}

TEST_F(UndoStepsTest, ANewFolderGoesOnlyWhileItIsEmptyAndANewFileWhileItIsAsMade)
{
    ASSERT_EQ(m_fileSystem.createFolder(QStringLiteral("\\New")), FsError::None);
    ASSERT_EQ(m_fileSystem.createNewFile(QStringLiteral("\\new.txt")), FsError::None);
    NewItemUndo newFolder(m_fileSystem, stamped(QStringLiteral("\\New")));
    NewItemUndo newFile(m_fileSystem, stamped(QStringLiteral("\\new.txt")));
    EXPECT_EQ(newFolder.label(), QStringLiteral("Undo new folder"));
    EXPECT_EQ(newFile.label(), QStringLiteral("Undo new file"));

    file("New/mine.txt");
    EXPECT_EQ(undo(newFolder, false).messages.value(0),
              QStringLiteral("\"\\New\" is no longer empty: nothing was undone."));
    EXPECT_TRUE(exists(QStringLiteral("New/mine.txt")));
    ASSERT_TRUE(QFile::remove(host(QStringLiteral("New/mine.txt"))));
    EXPECT_EQ(undo(newFolder).gone, QStringList{QStringLiteral("\\New")});
    EXPECT_FALSE(exists(QStringLiteral("New")));

    EXPECT_EQ(undo(newFile).gone, QStringList{QStringLiteral("\\new.txt")});
    EXPECT_FALSE(exists(QStringLiteral("new.txt")));
}

TEST_F(UndoStepsTest, APasteTakesBackItsCopiesAndLeavesWhatWasAddedAndWhatItReplaced)
{
    folder("Src/Docs/Deep");
    file("Src/Docs/a.txt", "a");
    file("Src/Docs/Deep/b.txt", "b");
    file("Src/Docs/old.txt", "from source");
    folder("Dst/Docs");
    file("Dst/Docs/old.txt", "was here");     // written over: it cannot come back
    file("Dst/Docs/theirs.txt", "theirs");    // in the merged folder before the paste
    std::unique_ptr<PasteUndo> paste =
        pasteCopy(QStringLiteral("\\Src"), QStringLiteral("Docs"), QStringLiteral("\\Dst"), true);
    ASSERT_EQ(content(QStringLiteral("Dst/Docs/Deep/b.txt")), QByteArray("b"));
    file("Dst/Docs/Deep/mine.txt", "added since");

    const UndoOutcome outcome = undo(*paste);
    EXPECT_FALSE(exists(QStringLiteral("Dst/Docs/a.txt")));
    EXPECT_FALSE(exists(QStringLiteral("Dst/Docs/Deep/b.txt")));
    EXPECT_EQ(content(QStringLiteral("Dst/Docs/Deep/mine.txt")), QByteArray("added since"));
    EXPECT_EQ(content(QStringLiteral("Dst/Docs/old.txt")), QByteArray("from source"));
    EXPECT_EQ(content(QStringLiteral("Dst/Docs/theirs.txt")), QByteArray("theirs"));
    // The rows that go: each removed item whose folder stays.
    EXPECT_EQ(outcome.gone,
              QStringList({QStringLiteral("\\Dst\\Docs\\Deep\\b.txt"), QStringLiteral("\\Dst\\Docs\\a.txt")}));
    EXPECT_EQ(outcome.messages,
              QStringList({QStringLiteral("\"\\Dst\\Docs\\Deep\" holds items added since the paste: they and the "
                                          "folder were left there."),
                           QStringLiteral("\"\\Dst\\Docs\\old.txt\" replaced an item of that name, which cannot be "
                                          "brought back: it was left as it is.")}));
    EXPECT_TRUE(exists(QStringLiteral("Src/Docs/Deep/b.txt")));  // the source is never touched
}

TEST_F(UndoStepsTest, APasteOfANewFolderGoesWholeReadOnlyCopiesIncluded)
{
    folder("Src/Docs");
    file("Src/Docs/locked.txt", "l");
    ASSERT_EQ(::chmod(QFile::encodeName(host(QStringLiteral("Src/Docs/locked.txt"))).constData(), 0444), 0);
    folder("Dst");
    std::unique_ptr<PasteUndo> paste =
        pasteCopy(QStringLiteral("\\Src"), QStringLiteral("Docs"), QStringLiteral("\\Dst"), false);
    const UndoOutcome outcome = undo(*paste);
    EXPECT_TRUE(outcome.messages.isEmpty()) << outcome.messages.join(u'\n').toStdString();
    EXPECT_EQ(outcome.gone, QStringList{QStringLiteral("\\Dst\\Docs")});
    EXPECT_FALSE(exists(QStringLiteral("Dst/Docs")));
    EXPECT_TRUE(exists(QStringLiteral("Src/Docs/locked.txt")));
}

TEST_F(UndoStepsTest, AMoveGoesBackWhereItCameFromAndLeavesWhatWasMerged)
{
    folder("Src/Docs");
    file("Src/Docs/a.txt", "a");
    file("Src/lone.txt", "lone");
    folder("Dst");
    // What a paste of a cut leaves: the items where they went, stamped there.
    ASSERT_EQ(m_fileSystem.move(QStringLiteral("\\Src\\Docs"), QStringLiteral("\\Dst\\Docs")), FsError::None);
    ASSERT_EQ(m_fileSystem.move(QStringLiteral("\\Src\\lone.txt"), QStringLiteral("\\Dst\\lone.txt")),
              FsError::None);
    std::vector<MovedItem> moved{
        {QStringLiteral("\\Src\\Docs"), stamped(QStringLiteral("\\Dst\\Docs")), false},
        {QStringLiteral("\\Src\\lone.txt"), stamped(QStringLiteral("\\Dst\\lone.txt")), true},
    };
    MoveUndo move(m_fileSystem, std::move(moved));
    EXPECT_EQ(move.label(), QStringLiteral("Undo move"));

    file("Src/Docs", "in the way");
    EXPECT_EQ(undo(move, false).messages.value(0),
              QStringLiteral("\"\\Src\\Docs\" is taken now: nothing was undone."));
    EXPECT_EQ(content(QStringLiteral("Dst/Docs/a.txt")), QByteArray("a"));
    ASSERT_TRUE(QFile::remove(host(QStringLiteral("Src/Docs"))));

    const UndoOutcome outcome = undo(move);
    EXPECT_EQ(content(QStringLiteral("Src/Docs/a.txt")), QByteArray("a"));
    EXPECT_FALSE(exists(QStringLiteral("Dst/Docs")));
    EXPECT_EQ(content(QStringLiteral("Dst/lone.txt")), QByteArray("lone"));  // merged: left
    EXPECT_EQ(outcome.gone, QStringList{QStringLiteral("\\Dst\\Docs")});
    EXPECT_EQ(outcome.restored, QStringList{QStringLiteral("\\Src\\Docs")});
    EXPECT_EQ(outcome.messages, QStringList{QStringLiteral("\"\\Dst\\lone.txt\" went into or over an item of that "
                                                           "name and cannot be taken apart again: it was left where "
                                                           "it is.")});
}

// Across file systems the move back is a copy, whole and on the disk before the item it copies
// is deleted. Needs a tmpfs of its own, which root can mount.
TEST_F(UndoStepsTest, AMoveGoesBackAcrossFileSystemsByCopying)
{
    folder("Src");
    folder("Card");
    const ScopedMount card(QFile::encodeName(host(QStringLiteral("Card"))), "tmpfs", "size=1m");
    if (!card.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    folder("Card/Docs/Deep");
    file("Card/Docs/Deep/b.txt", "b");
    MoveUndo move(m_fileSystem, {{QStringLiteral("\\Src\\Docs"), stamped(QStringLiteral("\\Card\\Docs")), false}});
    const UndoOutcome outcome = undo(move);
    EXPECT_TRUE(outcome.messages.isEmpty()) << outcome.messages.join(u'\n').toStdString();
    EXPECT_EQ(content(QStringLiteral("Src/Docs/Deep/b.txt")), QByteArray("b"));
    EXPECT_FALSE(exists(QStringLiteral("Card/Docs")));
    EXPECT_EQ(outcome.restored, QStringList{QStringLiteral("\\Src\\Docs")});
}

// Whatever the kind of step, a file it made that was touched, written, replaced or renamed
// away since is never touched: the check says what differs and nothing is undone.
TEST_F(UndoStepsTest, EveryStepRefusesAfterItsItemChanged)
{
    struct Change {
        const char* name;
        std::function<void(const QString& hostPath)> apply;
        const char* says;
    };
    const Change changes[] = {
        {"touched",
         [](const QString& path) {
             const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
         },
         "has changed since"},
        {"written",
         [](const QString& path) {
             QFile out(path);
             ASSERT_TRUE(out.open(QIODevice::Append));
             out.write("more");
         },
         "has changed since"},
        {"replaced",
         [](const QString& path) {
             const QByteArray same = FileContent::read(path);
             QFile other(path + QStringLiteral(".new"));
             ASSERT_TRUE(other.open(QIODevice::WriteOnly));
             other.write(same);
             other.close();
             ASSERT_EQ(::rename(QFile::encodeName(other.fileName()).constData(), QFile::encodeName(path).constData()),
                       0);
         },
         "has changed since"},
        {"renamed away",
         [](const QString& path) { ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".away"))); },
         "is no longer there: nothing was undone."},
    };
    struct Kind {
        const char* name;
        // Does the operation; gives its step and the host path of the file it made.
        std::function<std::unique_ptr<UndoStep>(UndoStepsTest&, QString&)> make;
    };
    const Kind kinds[] = {
        {"rename",
         [](UndoStepsTest& test, QString& made) -> std::unique_ptr<UndoStep> {
             test.file(QStringLiteral("old.txt"), "data");
             EXPECT_EQ(test.m_fileSystem.move(QStringLiteral("\\old.txt"), QStringLiteral("\\new.txt")),
                       FsError::None);
             made = test.host(QStringLiteral("new.txt"));
             return std::make_unique<RenameUndo>(test.m_fileSystem, QStringLiteral("\\old.txt"),
                                                 test.stamped(QStringLiteral("\\new.txt")));
         }},
        {"new file",
         [](UndoStepsTest& test, QString& made) -> std::unique_ptr<UndoStep> {
             EXPECT_EQ(test.m_fileSystem.createNewFile(QStringLiteral("\\made.txt")), FsError::None);
             made = test.host(QStringLiteral("made.txt"));
             return std::make_unique<NewItemUndo>(test.m_fileSystem, test.stamped(QStringLiteral("\\made.txt")));
         }},
        {"paste",
         [](UndoStepsTest& test, QString& made) -> std::unique_ptr<UndoStep> {
             test.folder(QStringLiteral("Src/Docs"));
             test.file(QStringLiteral("Src/Docs/a.txt"), "data");
             test.folder(QStringLiteral("Dst"));
             made = test.host(QStringLiteral("Dst/Docs/a.txt"));
             return test.pasteCopy(QStringLiteral("\\Src"), QStringLiteral("Docs"), QStringLiteral("\\Dst"), false);
         }},
        {"move",
         [](UndoStepsTest& test, QString& made) -> std::unique_ptr<UndoStep> {
             test.folder(QStringLiteral("Dst"));
             test.file(QStringLiteral("Dst/a.txt"), "data");
             made = test.host(QStringLiteral("Dst/a.txt"));
             return std::make_unique<MoveUndo>(
                 test.m_fileSystem,
                 std::vector<MovedItem>{{QStringLiteral("\\a.txt"), test.stamped(QStringLiteral("\\Dst\\a.txt")),
                                         false}});
         }},
    };
    for (const Kind& kind : kinds)
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(kind.name) + ", " + change.name);
            ASSERT_TRUE(QDir(m_root.path()).removeRecursively());
            ASSERT_TRUE(QDir().mkpath(m_root.path()));
            QString made;
            const std::unique_ptr<UndoStep> step = kind.make(*this, made);
            ASSERT_TRUE(QFileInfo::exists(made));
            change.apply(made);
            const QStringList before = QDir(m_root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
            QString differs;
            EXPECT_FALSE(step->check(differs));
            EXPECT_TRUE(differs.contains(QString::fromUtf8(change.says))) << differs.toStdString();
            EXPECT_EQ(QDir(m_root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        }
}

}  // namespace
