// Edit > Undo as a person uses it: an operation done with keys, then taken back from the menu.
#include "ProgramFixture.h"

#include <functional>

namespace {

TEST(UndoScript, EachOperationIsTakenBackFromTheEditMenu)
{
    struct Case {
        const char* name;
        std::function<void(ProgramFixture&)> setUp;
        const char* operation;  // keys from the first row of the tree
        const char* label;
        const char* after;  // what the screen shows once it is undone
        std::vector<const char*> there;
        std::vector<const char*> gone;
    };
    const auto folders = [](ProgramFixture& program) {
        program.folder("Dst");
        program.folder("Src");
        program.file("Src/a.txt", "data");
    };
    const Case cases[] = {
        {"new folder", folders,
         "key F1\nchoose New\nchoose Folder...\nwait idle\ntype Fresh\nkey F1\nwait idle\nexpect screen Fresh\n",
         "Undo new folder", "expect no screen Fresh\n", {"Dst"}, {"Dst/Fresh"}},
        {"new file", folders, "key Down Enter\nkey F1\nchoose New\nchoose File...\nwait idle\nkey F1\nwait idle\n",
         "Undo new file", "expect no screen New File.txt\n", {"Src/a.txt"}, {"Src/New File.txt"}},
        {"rename", folders, "key Down Enter Down\nkey F1\nchoose Rename...\nwait idle\ntype b\nkey F1\nwait idle\n",
         "Undo rename", "expect screen >     a.txt\n", {"Src/a.txt"}, {"Src/b.txt"}},
        {"paste of a copy", folders, "key Down Enter Down * 2\nkey Up Up 3\nwait idle\n", "Undo paste", "",
         {"Src/a.txt"}, {"Dst/a.txt"}},
        {"paste of a cut", folders, "key Down Enter Down * 1\nkey Up Up 3\nwait idle\nexpect no screen Sel: 0 folders, 1\n",
         "Undo move", "expect screen >     a.txt\n", {"Src/a.txt"}, {"Dst/a.txt"}},
        {"paste of a shortcut", folders, "key Down Enter Down * 2\nkey Up Up 4\nwait idle\n", "Undo paste", "",
         {"Src/a.txt"}, {"Dst/a.txt.lnk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFixture program;
        c.setUp(program);
        const ProgramRun run = program.play(QStringLiteral("wait idle\n"
                                                           "key F2\n"
                                                           "expect screen   Undo (disabled)\n"
                                                           "key Escape\n")
                                            + QString::fromUtf8(c.operation)
                                            + QStringLiteral("key F2\n"
                                                             "expect screen   %1\n"
                                                             "choose %1\n"
                                                             "wait idle\n"
                                                             "dump\n"
                                                             "key F2\n"
                                                             "expect screen   Undo (disabled)\n"
                                                             "key Escape\n")
                                                  .arg(QString::fromUtf8(c.label))
                                            + QString::fromUtf8(c.after));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_FALSE(run.out.contains(QStringLiteral("== An error occured =="))) << run.out.toStdString();
        for (const char* path : c.there)
            EXPECT_TRUE(program.exists(path)) << path;
        for (const char* path : c.gone)
            EXPECT_FALSE(program.exists(path)) << path;
    }
}

TEST(UndoScript, TwoLevelsAreTakenBackTheLastFirst)
{
    ProgramFixture program;
    program.folder("Dst");
    const ProgramRun run = program.play(QStringLiteral(
        "wait idle\n"
        "key F1\nchoose New\nchoose Folder...\nwait idle\ntype Fresh\nkey F1\nwait idle\n"
        "key F1\nchoose Rename...\nwait idle\ntype Renamed\nkey F1\nwait idle\n"   // the new folder
        "expect screen Renamed\n"
        "key F2\n"
        "choose Undo rename\n"
        "wait idle\n"
        "expect screen Fresh\n"
        "expect no screen Renamed\n"
        "key F2\n"
        "choose Undo new folder\n"
        "wait idle\n"
        "expect no screen Fresh\n"
        "key F2\n"
        "expect screen   Undo (disabled)\n"
        "key Escape\n"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(program.exists("Dst/Fresh"));
    EXPECT_FALSE(program.exists("Dst/Renamed"));
    EXPECT_TRUE(program.exists("Dst"));
}

// A copy written to after the paste is never taken back: the user is told what differs, the
// disk stays as it is, and the step is dropped so that the one before can be taken back.
TEST(UndoScript, AnUndoRefusedAfterAChangeLeavesTheDiskAsItIs)
{
    ProgramFixture program;
    program.folder("Dst");
    program.folder("Src");
    program.file("Src/a.txt", "data");
    program.file("Src/b.txt", "bee");
    QProcess process;
    program.startPlaying(process, QStringLiteral(
        "wait idle\n"
        "key Down Enter Down * 2\n"
        "key Up Up 3\n"                  // the first paste: a.txt
        "wait idle\n"
        "key Down Down Down *\n"         // b.txt selected, a.txt deselected, into Dst again
        "key Up *\n"
        "key Up Up 3\n"
        "wait idle\n"
        "dump\n"                         // tells the test to change the second copy now
        "wait input\n"
        "key F2\n"
        "choose Undo paste\n"
        "wait idle\n"
        "expect screen has changed since the paste: nothing was undone.\n"
        "key F1\n"
        "wait idle\n"
        "key F2\n"
        "choose Undo paste\n"            // the first paste, which is as it was left
        "wait idle\n"
        "expect no screen == An error occured ==\n"));
    ASSERT_TRUE(process.waitForReadyRead(-1));
    {
        QFile copy(program.root() + QStringLiteral("/Dst/b.txt"));
        ASSERT_TRUE(copy.open(QIODevice::Append));
        copy.write(" and more");
    }
    process.write("\n");
    process.waitForFinished(-1);
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(program.content("Dst/b.txt"), QByteArray("bee and more"));
    EXPECT_FALSE(program.exists("Dst/a.txt"));
    EXPECT_EQ(program.content("Src/a.txt"), QByteArray("data"));
}

}  // namespace
