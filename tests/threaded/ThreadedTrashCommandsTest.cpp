// "Selection to trash" as a user runs it from the menu, over a temporary root and home: the
// moves run as a job on a worker, and what could not go stays selected and in the tree.
#include "TemporaryRegistry.h"

#include "app/MainFrame.h"
#include "dialogs/TestDialogs.h"
#include "platform/linux/LinuxFileSystem.h"
#include "resources/Commands.h"
#include "tree/FolderTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ThreadedTrashCommands, ASelectionMovesUntilAnItemCannotGoAndKeepsTheRestSelected)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TemporaryRegistry registry;
    TestDialogs::reset();
    const QString root = folder.filePath(QStringLiteral("root"));
    const QString dataHome = folder.filePath(QStringLiteral("data"));
    QDir().mkpath(root + QStringLiteral("/Docs"));
    QDir().mkpath(dataHome);
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        QFile out(root + QStringLiteral("/Docs/") + QString::fromUtf8(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(name);
    }
    const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    {
        platform::LinuxFileSystem fileSystem(QFile::encodeName(root));
        MainFrame frame(fileSystem);
        ASSERT_TRUE(frame.create());
        frame.resize(240, 320);
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            frame.reveal(QStringLiteral("\\Docs\\") + QString::fromUtf8(name));
            frame.dispatch(Cmd::SelectItem);
        }
        ASSERT_EQ(frame.selection().count(), 3);
        // The second item went away behind the program's back: it cannot be trashed.
        ASSERT_TRUE(QFile::remove(root + QStringLiteral("/Docs/b.txt")));
        TestDialogs::answerNext(Cmd::Ok);
        frame.dispatch(Cmd::SelectionToTrash);

        ASSERT_EQ(TestDialogs::shownHistory().size(), 1);
        EXPECT_EQ(TestDialogs::lastShown().text,
                  QStringLiteral("Unable to move '\\Docs\\b.txt' to the trash!\n\nThe item no longer exists."));
        QStringList selected;
        for (int i = 0; i < frame.selection().count(); ++i)
            selected << frame.selection().at(i).path;
        EXPECT_EQ(selected, (QStringList{QStringLiteral("\\Docs\\b.txt"), QStringLiteral("\\Docs\\c.txt")}));
        const TreeNode* docs = frame.tree()->topLevelNode(0);
        ASSERT_TRUE(docs);
        QStringList shown;
        for (const auto& child : docs->children)
            shown << child->text;
        EXPECT_EQ(shown, (QStringList{QStringLiteral("b.txt"), QStringLiteral("c.txt")}));
    }
    qputenv("XDG_DATA_HOME", oldDataHome);
    TestDialogs::reset();
    EXPECT_TRUE(QFile::exists(dataHome + QStringLiteral("/Trash/files/a.txt")));
    EXPECT_TRUE(QFile::exists(dataHome + QStringLiteral("/Trash/info/a.txt.trashinfo")));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/Docs/c.txt")));
}

}  // namespace
