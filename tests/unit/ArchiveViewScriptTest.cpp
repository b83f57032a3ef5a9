// Looking inside an archive as a person does it: File > Zip/Unzip > "View contents...", the
// tree of entries with sizes and marks, and "Unzip..." of the marked ones to a picked folder.
#include "ProgramFixture.h"
#include "ZipBuilder.h"

#include "fileops/FailureText.h"

#include <QDirIterator>

#include <sys/stat.h>

namespace {

// Every item below `folder`, as relative paths.
QStringList everything(const QString& folder)
{
    QStringList items;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        items << it.next().mid(folder.size() + 1);
    items.sort();
    return items;
}

TEST(ArchiveViewScript, TheEntriesShowAsATreeAndOnlyTheMarkedOnesAreUnpacked)
{
    ProgramFixture program;
    program.folder("A");
    program.folder("Dst");
    program.file("A/pack.zip", ZipBuilder()
                                   .add("docs/")
                                   .add("docs/a.txt", "aa")
                                   .add("docs/sub/b.txt", "b")
                                   .add("pics/c.jpg", "ccc")
                                   .add("top.txt", "t")
                                   .bytes());
    const ProgramRun run = program.play(QStringLiteral(
        "wait idle\n"
        "key Enter Down\n"                      // A open; pack.zip
        "key F1\nchoose Zip/Unzip\nchoose View contents...\n"
        "wait idle\n"
        "expect screen == pack.zip ==\n"
        "key Escape\n"                          // Back closes the page
        "wait idle\n"
        "expect screen == Fennick ==\n"
        "key F1\nchoose Zip/Unzip\nchoose View contents...\n"
        "wait idle\n"
        "expect screen 5 entries\n"
        "expect screen Marked: 0\n"
        "expect screen > + [ ] docs |  | 1980-01-01\n"  // folders first, closed; a folder has no size
        "expect screen   + [ ] pics |  | \n"    // only implied by a path: no date either
        "expect screen     [ ] top.txt | 1 B | 1980-01-01\n"
        "expect screen keys: [Unzip...] [Menu]\n"
        "key Enter\n"                           // the action key opens the folder
        "expect screen > - [ ] docs\n"
        "expect screen       [ ] a.txt | 2 B | \n"
        "expect screen     + [ ] sub |  | \n"
        "key *\n"                               // the folder marked: all inside it with it
        "expect screen > - [x] docs\n"
        "expect screen       [x] a.txt | 2 B\n"
        "expect screen Marked: 1\n"
        "key Down Down *\n"                     // a.txt cannot be unmarked alone
        "expect screen >     [x] a.txt\n"
        "expect screen Marked: 1\n"
        "key Down\n"                            // pics
        "key Right Down *\n"                    // c.jpg marked: pics half marked
        "expect screen   - [-] pics\n"
        "expect screen >     [x] c.jpg | 3 B\n"
        "key *\n"                               // and unmarked again
        "expect screen   - [ ] pics\n"
        "key Down *\n"                          // top.txt
        "expect screen Marked: 2\n"
        "dump\n"
        "key F1\n"                              // Unzip...: where to?
        "wait idle\n"
        "expect screen == Unzip to... ==\n"
        "key Down\n"                            // Dst
        "key Enter\n"
        "wait idle\n"
        "expect screen >   + pack\n"));         // the new folder, revealed in Dst
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
    EXPECT_EQ(everything(program.root() + QStringLiteral("/Dst")),
              (QStringList{QStringLiteral("pack"), QStringLiteral("pack/docs"), QStringLiteral("pack/docs/a.txt"),
                           QStringLiteral("pack/docs/sub"), QStringLiteral("pack/docs/sub/b.txt"),
                           QStringLiteral("pack/top.txt")}));
    EXPECT_EQ(program.content("Dst/pack/docs/sub/b.txt"), QByteArray("b"));
    EXPECT_EQ(everything(program.root() + QStringLiteral("/A")), QStringList{QStringLiteral("pack.zip")});
}

// The names of a hostile archive show where unpacking puts them, inside the new folder, and a
// marked folder of them unpacks there and nowhere else.
TEST(ArchiveViewScript, AHostileArchiveShowsAndUnpacksInsideTheNewFolder)
{
    ProgramFixture program;
    program.folder("Dst");
    program.file("hostile.zip", ZipBuilder()
                                    .add("../../evil/x.txt", "x")
                                    .add("/abs/p.txt", "p")
                                    .add("evil/../../../y.txt", "y")
                                    .add("C:\\evil\\z.txt", "z")
                                    .add("..")
                                    .add("other.txt", "o")
                                    .bytes());
    const ProgramRun run = program.play(QStringLiteral(
        "wait idle\n"
        "key Down\n"                            // hostile.zip
        "key F1\nchoose Zip/Unzip\nchoose View contents...\n"
        "wait idle\n"
        "expect screen 6 entries\n"
        "expect screen > + [ ] abs\n"
        "expect screen   + [ ] evil\n"
        "expect screen     [ ] other.txt\n"
        "key Down Enter *\n"                    // evil opened and marked
        "expect screen       [x] x.txt | 1 B\n"
        "expect screen       [x] y.txt | 1 B\n"
        "expect screen       [x] z.txt | 1 B\n"
        "key F1\n"
        "wait idle\n"
        "key Enter\n"                           // Dst, the picker's first folder
        "wait idle\n"
        "expect screen hostile\n"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
    // "../../evil" would have reached the root itself: everything is inside the new folder.
    EXPECT_EQ(everything(program.root()),
              (QStringList{QStringLiteral("Dst"), QStringLiteral("Dst/hostile"), QStringLiteral("Dst/hostile/evil"),
                           QStringLiteral("Dst/hostile/evil/x.txt"), QStringLiteral("Dst/hostile/evil/y.txt"),
                           QStringLiteral("Dst/hostile/evil/z.txt"), QStringLiteral("hostile.zip")}));
    EXPECT_EQ(program.content("Dst/hostile/evil/y.txt"), QByteArray("y"));
}

// What is no archive is told as unpacking tells it, with the reason when the file itself
// cannot be read; nothing waits on a named pipe.
TEST(ArchiveViewScript, WhatIsNoArchiveIsTold)
{
    ProgramFixture program;
    program.file("bad.zip", "this is no archive");
    ASSERT_EQ(::mkfifo(QFile::encodeName(program.root() + QStringLiteral("/pipe.zip")).constData(), 0644), 0);
    const ProgramRun run = program.play(QStringLiteral(
        "wait idle\n"
        "key F1\nchoose Zip/Unzip\nchoose View contents...\n"
        "wait idle\n"
        "expect screen An error occured while opening the zip file!\n"
        "key Enter\n"
        "wait idle\n"
        "key Down\n"                            // pipe.zip
        "key F1\nchoose Zip/Unzip\nchoose View contents...\n"
        "wait idle\n"
        "expect screen 'pipe.zip': %1\n"
        "key Enter\n"
        "wait idle\n"
        "expect screen == Fennick ==\n").arg(FailureText::reason(platform::FsError::NotRegularFile)));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
}

}  // namespace
