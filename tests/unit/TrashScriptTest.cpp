// The desktop's trash as a person uses it: File > Delete > "Move to trash" and "Selection to
// trash", Edit > "Trash..." to restore or delete for good, and the same trash seen by trash-cli.
#include "../support/ScopedMount.h"
#include "ProgramFixture.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The program over a home of its own, whose trash trash-cli is pointed at too.
class TrashProgram : public ProgramFixture {
public:
    TrashProgram()
    {
        QDir().mkpath(home());
        QDir().mkpath(dataHome());
        environment(QStringLiteral("HOME"), home());
        environment(QStringLiteral("XDG_DATA_HOME"), dataHome());
    }
    QString home() const { return path(QStringLiteral("home")); }
    QString dataHome() const { return path(QStringLiteral("home/data")); }
    QString trash(const QString& relative) const { return dataHome() + QStringLiteral("/Trash/") + relative; }
    QString hostRoot() const { return QDir(root()).canonicalPath(); }

    // Runs a trash-cli program in the same home; its output.
    QString trashCli(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                     const QString& folder = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        process.setProcessEnvironment(environment);
        if (!folder.isEmpty())
            process.setWorkingDirectory(folder);
        process.start(program, arguments);
        if (!process.waitForStarted())
            return QStringLiteral("<%1 cannot start>").arg(program);
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(-1);
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }
};

TEST(TrashScript, MoveToTrashIsTheFirstItemOfDelete)
{
    TrashProgram program;
    program.folder("Docs");
    program.file("Docs/a b.txt", "data");
    program.file("Docs/keep.txt");
    const ProgramRun run = program.play(QStringLiteral(
        "wait idle\n"
        "key Enter Down\n"                  // open Docs; "a b.txt"
        "key F1\nchoose Delete\n"
        "expect screen > Move to trash\n"
        "key Enter\n"                       // no question: nothing is lost
        "wait idle\n"
        "expect no screen a b.txt\n"
        "expect screen keep.txt\n"));
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_FALSE(program.exists("Docs/a b.txt"));
    EXPECT_EQ(FileContent::read(program.trash(QStringLiteral("files/a b.txt"))), "data");
    const QByteArray info = FileContent::read(program.trash(QStringLiteral("info/a b.txt.trashinfo")));
    EXPECT_TRUE(info.contains("\nPath=" + program.hostRoot().toUtf8() + "/Docs/a%20b.txt\n")) << info.constData();
    // The desktop's own tool sees what Fennick trashed, and puts it back.
    EXPECT_TRUE(program.trashCli(QStringLiteral("trash-list"), {})
                    .contains(program.hostRoot() + QStringLiteral("/Docs/a b.txt")));
    const QString restored =
        program.trashCli(QStringLiteral("trash-restore"), {}, "0\n", program.hostRoot() + QStringLiteral("/Docs"));
    EXPECT_EQ(program.content("Docs/a b.txt"), "data") << restored.toStdString();
}

TEST(TrashScript, SelectionToTrashTakesEveryEntry)
{
    TrashProgram program;
    program.folder("A/Deep");
    program.file("A/Deep/x.txt");
    program.file("b.txt");
    program.file("c.txt");
    const ProgramRun run = program.play(QStringLiteral(
        "wait idle\n"
        "key * Down *\n"                    // A and b.txt
        "key F1\nchoose Delete\nchoose Selection to trash\n"
        "wait idle\n"
        "expect screen Sel: 0 folders, 0 files, 0 B\n"
        "expect no screen b.txt\n"
        "expect screen c.txt\n"));
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_FALSE(program.exists("A"));
    EXPECT_FALSE(program.exists("b.txt"));
    EXPECT_TRUE(QFile::exists(program.trash(QStringLiteral("files/A/Deep/x.txt"))));
    EXPECT_TRUE(QFile::exists(program.trash(QStringLiteral("info/b.txt.trashinfo"))));
}

TEST(TrashScript, RestoreMakesTheFolderAgainAndShowsTheItem)
{
    TrashProgram program;
    program.folder("Docs");
    program.file("Docs/a.txt", "data");
    program.file("z.txt");
    ASSERT_EQ(program.play(QStringLiteral("wait idle\nkey Enter Down\nkey F1\nchoose Delete\nkey Enter\nwait idle\n"))
                  .exitCode,
              0);
    ASSERT_TRUE(QDir(program.root() + QStringLiteral("/Docs")).removeRecursively());
    const ProgramRun run = program.play(QStringLiteral(
        "wait idle\n"
        "key F2\nchoose Trash...\n"
        "wait idle\n"
        "expect screen == Trash ==\n"
        "expect screen >   a.txt | \\Docs | \n"
        "expect screen keys: [Restore] [Menu]\n"
        "dump\n"
        "key F1\n"                          // Restore
        "wait idle\n"
        "expect no screen == Trash ==\n"
        "expect screen a.txt\n"
        "dump\n"));
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(program.content("Docs/a.txt"), "data");
    EXPECT_FALSE(QFile::exists(program.trash(QStringLiteral("info/a.txt.trashinfo"))));
    // The restored item is the current one, in its folder opened again.
    const QString lastScreen = run.out.section(QStringLiteral("== Fennick"), -1);
    EXPECT_TRUE(lastScreen.contains(QRegularExpression(QStringLiteral("\n> +a\\.txt")))) << lastScreen.toStdString();
}

TEST(TrashScript, RestoreAsksBeforeReplacingAndItemsOfTrashCliAreListed)
{
    TrashProgram program;
    program.file("a.txt", "trashed");
    const QString host = program.hostRoot() + QStringLiteral("/a.txt");
    program.trashCli(QStringLiteral("trash-put"), {host});
    ASSERT_FALSE(program.exists("a.txt"));
    program.file("a.txt", "new");
    const ProgramRun run = program.play(QStringLiteral(
        "wait idle\n"
        "key F2\nchoose Trash...\n"
        "wait idle\n"
        "expect screen >   a.txt | \\ | \n"
        "key F1\n"
        "wait idle\n"
        "expect screen '\\a.txt' already exists. Replace it with the item from the trash?\n"
        "key F2\n"               // No: both stay
        "wait idle\n"
        "expect screen == Trash ==\n"
        "expect screen >   a.txt\n"
        "key F1\n"
        "wait idle\n"
        "key F1\n"
        "wait idle\n"
        "expect no screen == Trash ==\n"));
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(program.content("a.txt"), "trashed");
    EXPECT_FALSE(program.trashCli(QStringLiteral("trash-list"), {}).contains(host));
}

TEST(TrashScript, DeletePermanentlyAndEmptyTrashAskFirst)
{
    TrashProgram program;
    program.folder("F/Sub");
    program.file("F/Sub/x.txt");
    program.file("one.txt");
    program.file("two.txt");
    const ProgramRun run = program.play(QStringLiteral(
        "wait idle\n"
        "key * Down * Down *\n"
        "key F1\nchoose Delete\nchoose Selection to trash\n"
        "wait idle\n"
        "key F2\nchoose Trash...\n"
        "wait idle\n"
        "key F2\nchoose Delete permanently\n"
        "wait idle\n"
        "expect screen for good?\n"
        "key F1\n"
        "wait idle\n"
        "key F2\nchoose Empty trash\n"
        "wait idle\n"
        "expect screen Delete every item in the trash for good?\n"
        "key F2\n"
        "wait idle\n"
        "expect screen .txt | \\ | \n"
        "key F2\nchoose Empty trash\n"
        "wait idle\n"
        "key F1\n"
        "wait idle\n"
        "expect screen The trash is empty.\n"
        "key Escape\n"
        "wait idle\n"
        "expect no screen == Trash ==\n"));
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(QDir(program.trash(QStringLiteral("files"))).isEmpty());
    EXPECT_TRUE(QDir(program.trash(QStringLiteral("info"))).isEmpty());
}

TEST(TrashScript, AnItemOnACardGoesToTheCardsOwnTrash)
{
    TrashProgram program;
    program.folder("Card");
    ScopedMount::mountPrivately();
    ScopedMount card(QDir(program.root()).canonicalPath().toLocal8Bit() + "/Card", "tmpfs", "size=4m");
    if (!card.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    program.file("Card/song.ogg", "la");
    struct stat before {};
    ASSERT_EQ(::stat((program.root() + QStringLiteral("/Card/song.ogg")).toLocal8Bit().constData(), &before), 0);
    const ProgramRun run = program.play(QStringLiteral(
        "wait idle\n"
        "key Enter Down\n"
        "key F1\nchoose Delete\nkey Enter\n"
        "wait idle\n"
        "expect no screen song.ogg\n"
        "key F2\nchoose Trash...\n"
        "wait idle\n"
        "expect screen >   song.ogg | \\Card | \n"
        "key F1\n"
        "wait idle\n"
        "expect screen song.ogg\n"));
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(program.content("Card/song.ogg"), "la");
    struct stat after {};
    ASSERT_EQ(::stat((program.root() + QStringLiteral("/Card/song.ogg")).toLocal8Bit().constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // renamed there and back, never copied
    const QString cardTrash = program.root() + QStringLiteral("/Card/.Trash-%1").arg(getuid());
    for (const QString& folder : {cardTrash, cardTrash + QStringLiteral("/files"), cardTrash + QStringLiteral("/info")}) {
        struct stat st {};
        ASSERT_EQ(::stat(folder.toLocal8Bit().constData(), &st), 0) << folder.toStdString();
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder.toStdString();
    }
    EXPECT_FALSE(QFile::exists(program.trash(QStringLiteral("files"))));
}

// Edit > Undo puts what went to the trash back where it was and takes its trash info away; an
// item changed in the trash since is not taken back, and the user is told what differs.
TEST(TrashScript, UndoPutsAnItemBackUnlessItChangedInTheTrash)
{
    TrashProgram program;
    program.folder("Docs");
    program.file("Docs/a.txt", "data");
    program.file("Docs/b.txt", "bee");
    QProcess process;
    program.startPlaying(process, QStringLiteral(
        "wait idle\n"
        "key Enter Down\n"                  // open Docs; a.txt
        "key F1\nchoose Delete\nkey Enter\n"
        "wait idle\n"
        "expect no screen a.txt\n"
        "key F2\n"
        "expect screen   Undo move to trash\n"
        "choose Undo move to trash\n"
        "wait idle\n"
        "expect screen a.txt\n"
        "expect no screen == An error occured ==\n"
        "key Down\n"                        // b.txt
        "key F1\nchoose Delete\nkey Enter\n"
        "wait idle\n"
        "dump\n"                            // tells the test to change b.txt in the trash now
        "wait input\n"
        "key F2\n"
        "choose Undo move to trash\n"
        "wait idle\n"
        "expect screen has changed since it was moved to the trash: nothing was undone.\n"
        "key F1\n"
        "wait idle\n"
        "key F2\n"
        "expect screen   Undo (disabled)\n"
        "key Escape\n"));
    ASSERT_TRUE(process.waitForReadyRead(-1));
    {
        QFile trashed(program.trash(QStringLiteral("files/b.txt")));
        ASSERT_TRUE(trashed.open(QIODevice::Append));
        trashed.write(" and more");
    }
    process.write("\n");
    process.waitForFinished(-1);
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString()
                                     << process.readAllStandardError().toStdString();
    EXPECT_EQ(program.content("Docs/a.txt"), "data");
    EXPECT_FALSE(QFile::exists(program.trash(QStringLiteral("files/a.txt"))));
    EXPECT_FALSE(QFile::exists(program.trash(QStringLiteral("info/a.txt.trashinfo"))));
    EXPECT_FALSE(program.exists("Docs/b.txt"));
    EXPECT_EQ(FileContent::read(program.trash(QStringLiteral("files/b.txt"))), "bee and more");
    EXPECT_TRUE(QFile::exists(program.trash(QStringLiteral("info/b.txt.trashinfo"))));
}

}  // namespace
