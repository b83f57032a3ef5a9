// The trash over host paths, in a home of the test's own: items renamed into the trash of their
// own file system with their info, listed, restored and deleted for good.
#include "fileops/TrashCan.h"
#include "platform/MountTable.h"

#include "../support/FileContent.h"
#include "../support/OrdinaryUser.h"
#include "../support/ScopedMount.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TrashCanTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // Real paths, so that what the trash records can be compared as text.
        m_base = QDir(m_folder.path()).canonicalPath().toLocal8Bit();
        QDir().mkpath(QString::fromLocal8Bit(m_base + "/place"));
    }
    QByteArray path(const char* relative) const { return m_base + '/' + relative; }
    QByteArray homeTrash() const { return m_base + "/home/.local/share/Trash"; }
    TrashCan trashCan() const { return TrashCan(homeTrash(), platform::MountTable::readMountinfo()); }
    void file(const char* relative, const QByteArray& content = "x")
    {
        QDir().mkpath(QString::fromLocal8Bit(path(relative)).section(u'/', 0, -2));
        ASSERT_TRUE(FileContent::write(QString::fromLocal8Bit(path(relative)), content)) << relative;
    }
    static bool present(const QByteArray& hostPath)
    {
        struct stat st {};
        return ::lstat(hostPath.constData(), &st) == 0;
    }
    static mode_t modeOf(const QByteArray& hostPath)
    {
        struct stat st {};
        return ::lstat(hostPath.constData(), &st) == 0 ? st.st_mode : 0;
    }
    static QByteArray read(const QByteArray& hostPath) { return FileContent::read(QString::fromLocal8Bit(hostPath)); }

    QTemporaryDir m_folder;
    QByteArray m_base;
};

TEST_F(TrashCanTest, MovesListsAndRestoresIntoAMissingFolder)
{
    file("place/docs/a b.txt", "data");
    TrashCan trash = trashCan();
    const TrashCan::MoveResult moved = trash.moveToTrash(path("place/docs/a b.txt"));
    ASSERT_TRUE(moved.ok()) << int(moved.problem) << ' ' << int(moved.error);
    EXPECT_FALSE(present(path("place/docs/a b.txt")));
    EXPECT_EQ(moved.item.trashedPath, homeTrash() + "/files/a b.txt");
    EXPECT_EQ(moved.item.infoPath, homeTrash() + "/info/a b.txt.trashinfo");
    EXPECT_EQ(read(moved.item.trashedPath), "data");
    const QByteArray info = read(moved.item.infoPath);
    EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=" + path("place/docs/a%20b.txt") + "\nDeletionDate=")) << info.constData();
    EXPECT_EQ(info.size(), QByteArray("[Trash Info]\nPath=\nDeletionDate=2026-01-01T00:00:00\n").size()
                               + path("place/docs/a%20b.txt").size());
    for (const char* part : {"", "/files", "/info"})
        EXPECT_EQ(modeOf(homeTrash() + part) & 07777, 0700u) << part;
    EXPECT_NE(moved.item.identity.inode, 0u);

    const QList<TrashCan::Item> items = trash.list();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.front().originalPath, path("place/docs/a b.txt"));
    EXPECT_EQ(items.front().deletionDate, moved.item.deletionDate);

    ASSERT_TRUE(QDir(QString::fromLocal8Bit(path("place/docs"))).removeRecursively());
    ASSERT_TRUE(trash.restore(items.front(), false).ok());
    EXPECT_EQ(read(path("place/docs/a b.txt")), "data");
    EXPECT_FALSE(present(moved.item.infoPath));
    EXPECT_TRUE(trash.list().isEmpty());
}

TEST_F(TrashCanTest, NamesTakenGetANumberAndAChangedItemIsNotRestored)
{
    file("place/one/a.txt", "1");
    file("place/two/a.txt", "2");
    TrashCan trash = trashCan();
    const TrashCan::MoveResult first = trash.moveToTrash(path("place/one/a.txt"));
    const TrashCan::MoveResult second = trash.moveToTrash(path("place/two/a.txt"));
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(second.item.trashedPath, homeTrash() + "/files/a.txt.2");
    EXPECT_EQ(read(second.item.trashedPath), "2");
    EXPECT_EQ(trash.list().size(), 2);

    // What undo hands back names the item that was moved; another one in its place stays.
    ASSERT_EQ(::unlink(first.item.trashedPath.constData()), 0);
    file("home/.local/share/Trash/files/a.txt", "other");
    const TrashCan::Result changed = trash.restore(first.item, false);
    EXPECT_EQ(changed.problem, TrashCan::Problem::Changed);
    EXPECT_FALSE(present(path("place/one/a.txt")));
}

TEST_F(TrashCanTest, RestoreReplacesAnItemInTheWayOnlyWhenAsked)
{
    file("place/a.txt", "old");
    TrashCan trash = trashCan();
    const TrashCan::MoveResult moved = trash.moveToTrash(path("place/a.txt"));
    ASSERT_TRUE(moved.ok());
    for (const bool folderInTheWay : {false, true}) {
        SCOPED_TRACE(folderInTheWay);
        file(folderInTheWay ? "place/a.txt/inside" : "place/a.txt", "new");
        const TrashCan::Result refused = trash.restore(moved.item, false);
        EXPECT_EQ(refused.error, platform::FsError::AlreadyExists);
        EXPECT_TRUE(present(moved.item.trashedPath));
        EXPECT_TRUE(present(moved.item.infoPath));
        if (!folderInTheWay) {
            ASSERT_EQ(::unlink(path("place/a.txt").constData()), 0);
        }
    }
    ASSERT_TRUE(trash.restore(moved.item, true).ok());
    EXPECT_EQ(read(path("place/a.txt")), "old");
    EXPECT_FALSE(present(moved.item.infoPath));
}

TEST_F(TrashCanTest, ALinkIsMovedAndErasedAsALink)
{
    file("place/target/kept.txt", "kept");
    ASSERT_EQ(::symlink(path("place/target").constData(), path("place/link").constData()), 0);
    file("place/folder/deep/f.txt");
    ASSERT_EQ(::symlink(path("place/target").constData(), path("place/folder/deep/inner").constData()), 0);
    TrashCan trash = trashCan();
    const TrashCan::MoveResult link = trash.moveToTrash(path("place/link"));
    ASSERT_TRUE(link.ok());
    EXPECT_TRUE(S_ISLNK(modeOf(link.item.trashedPath)));
    EXPECT_EQ(read(path("place/target/kept.txt")), "kept");

    const TrashCan::MoveResult folder = trash.moveToTrash(path("place/folder"));
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(trash.erase(folder.item).ok());
    ASSERT_TRUE(trash.erase(link.item).ok());
    EXPECT_FALSE(present(folder.item.trashedPath));
    EXPECT_FALSE(present(link.item.trashedPath));
    EXPECT_EQ(read(path("place/target/kept.txt")), "kept");
    EXPECT_TRUE(trash.list().isEmpty());
}

TEST_F(TrashCanTest, AFolderKeepsTheDirectorySizesUpToDate)
{
    file("home/.local/share/Trash/directorysizes", "9 1 other\n");
    file("place/folder/a", "123");
    file("place/folder/sub/b", "4567");
    TrashCan trash = trashCan();
    const TrashCan::MoveResult moved = trash.moveToTrash(path("place/folder"));
    ASSERT_TRUE(moved.ok());
    struct stat info {};
    ASSERT_EQ(::stat(moved.item.infoPath.constData(), &info), 0);
    EXPECT_EQ(read(homeTrash() + "/directorysizes"), "9 1 other\n7 " + QByteArray::number(info.st_mtim.tv_sec) + " folder\n");
    ASSERT_TRUE(trash.restore(moved.item, false).ok());
    EXPECT_EQ(read(homeTrash() + "/directorysizes"), "9 1 other\n");
}

TEST_F(TrashCanTest, ListingSkipsInfoFilesThatAreBrokenOrAlone)
{
    file("place/a.txt");
    TrashCan trash = trashCan();
    ASSERT_TRUE(trash.moveToTrash(path("place/a.txt")).ok());
    file("home/.local/share/Trash/info/alone.trashinfo", "[Trash Info]\nPath=/x/alone\n");
    file("home/.local/share/Trash/files/broken", "b");
    file("home/.local/share/Trash/info/broken.trashinfo", "Path=/x/broken\n");
    file("home/.local/share/Trash/files/pipe", "p");
    ASSERT_EQ(::mkfifo((homeTrash() + "/info/pipe.trashinfo").constData(), 0600), 0);
    const QList<TrashCan::Item> items = trash.list();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.front().originalPath, path("place/a.txt"));
}

TEST_F(TrashCanTest, AnUnsafeTrashIsRefusedAndTheItemStays)
{
    const struct {
        const char* why;
        std::function<void(TrashCanTest&)> spoil;
    } cases[] = {
        {"the trash is a link",
         [](TrashCanTest& test) {
             QDir().mkpath(QString::fromLocal8Bit(test.path("elsewhere")));
             QDir().mkpath(QString::fromLocal8Bit(test.path("home/.local/share")));
             ASSERT_EQ(::symlink(test.path("elsewhere").constData(), test.homeTrash().constData()), 0);
         }},
        {"info is a file", [](TrashCanTest& test) { test.file("home/.local/share/Trash/info", ""); }},
        {"the trash is another user's",
         [](TrashCanTest& test) {
             QDir().mkpath(QString::fromLocal8Bit(test.homeTrash()));
             ASSERT_EQ(::chown(test.homeTrash().constData(), OrdinaryUser::Id, OrdinaryUser::Id), 0);
         }},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.why);
        ASSERT_TRUE(QDir(QString::fromLocal8Bit(path("home"))).removeRecursively());
        if (getuid() != 0 && std::string(one.why) == "the trash is another user's")
            continue;
        one.spoil(*this);
        file("place/a.txt", "stays");
        TrashCan trash = trashCan();
        const TrashCan::MoveResult moved = trash.moveToTrash(path("place/a.txt"));
        EXPECT_EQ(moved.problem, TrashCan::Problem::UnsafeTrash);
        EXPECT_EQ(read(path("place/a.txt")), "stays");
        EXPECT_TRUE(QDir(QString::fromLocal8Bit(path("elsewhere"))).isEmpty());
    }
}

TEST_F(TrashCanTest, ARenameThatFailsTakesItsInfoBackAndTellsWhy)
{
    // As an ordinary user, whose trash is writable but the item's folder is not.
    file("place/locked/a.txt", "stays");
    ASSERT_EQ(::chmod(m_base.constData(), 0755), 0);
    ASSERT_EQ(::chmod(path("place").constData(), 0755), 0);
    ASSERT_EQ(::chmod(path("place/locked").constData(), 0555), 0);
    QDir().mkpath(QString::fromLocal8Bit(path("home")));
    ASSERT_EQ(::chown(path("home").constData(), OrdinaryUser::Id, OrdinaryUser::Id), 0);
    const QByteArray trashFolder = homeTrash();
    const QByteArray item = path("place/locked/a.txt");
    const int code = OrdinaryUser::run([&] {
        TrashCan trash(trashFolder, platform::MountTable::readMountinfo());
        const TrashCan::MoveResult moved = trash.moveToTrash(item);
        if (moved.problem != TrashCan::Problem::FileSystem || moved.error != platform::FsError::AccessDenied)
            return 1;
        if (!QDir(QString::fromLocal8Bit(trashFolder + "/info")).isEmpty())
            return 2;
        return present(item) ? 0 : 3;
    });
    if (code == OrdinaryUser::Unavailable)
        GTEST_SKIP() << "cannot run as an ordinary user";
    EXPECT_EQ(code, 0);
}

TEST_F(TrashCanTest, AnItemOnAnotherFileSystemGoesToTheTrashAtItsTop)
{
    QDir().mkpath(QString::fromLocal8Bit(path("place/card")));
    ScopedMount::mountPrivately();
    ScopedMount card(path("place/card"), "tmpfs", "size=4m");
    if (!card.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    file("place/card/music/song.ogg", "la");
    TrashCan trash = trashCan();
    const TrashCan::MoveResult moved = trash.moveToTrash(path("place/card/music/song.ogg"));
    ASSERT_TRUE(moved.ok()) << int(moved.problem) << ' ' << int(moved.error);
    const QByteArray top = path("place/card/.Trash-") + QByteArray::number(getuid());
    EXPECT_EQ(moved.item.trashedPath, top + "/files/song.ogg");
    for (const char* part : {"", "/files", "/info"})
        EXPECT_EQ(modeOf(top + part) & 07777, 0700u) << part;
    // Renamed on the card itself: the same inode, nothing copied.
    struct stat st {};
    ASSERT_EQ(::lstat(moved.item.trashedPath.constData(), &st), 0);
    EXPECT_EQ(st.st_ino, moved.item.identity.inode);
    EXPECT_EQ(static_cast<quint64>(st.st_dev), moved.item.identity.device);
    EXPECT_TRUE(read(moved.item.infoPath).contains("\nPath=music/song.ogg\n"));
    EXPECT_FALSE(present(homeTrash()));
    const QList<TrashCan::Item> items = trash.list();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.front().originalPath, path("place/card/music/song.ogg"));
    ASSERT_TRUE(trash.restore(items.front(), false).ok());
    EXPECT_EQ(read(path("place/card/music/song.ogg")), "la");
}

}  // namespace

namespace {

TEST_F(TrashCanTest, WithoutATrashOnItsOwnFileSystemAnItemStaysAndIsNeverCopied)
{
    QDir().mkpath(QString::fromLocal8Bit(path("place/card")));
    ScopedMount::mountPrivately();
    ScopedMount card(path("place/card"), "tmpfs", "size=4m");
    if (!card.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    file("place/card/song.ogg", "la");
    ASSERT_TRUE(card.remountReadOnly());
    TrashCan trash = trashCan();
    const TrashCan::MoveResult moved = trash.moveToTrash(path("place/card/song.ogg"));
    EXPECT_EQ(moved.problem, TrashCan::Problem::NoTrash);
    EXPECT_EQ(read(path("place/card/song.ogg")), "la");
    EXPECT_FALSE(present(homeTrash()));
}

TEST_F(TrashCanTest, NamesKeepTheirExactBytes)
{
    const QByteArray name("caf\xe9 %41\x01.txt");  // Latin-1, a percent sign and a control byte
    const QByteArray item = path("place/") + name;
    const int fd = ::open(item.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    TrashCan trash = trashCan();
    const TrashCan::MoveResult moved = trash.moveToTrash(item);
    ASSERT_TRUE(moved.ok());
    EXPECT_EQ(moved.item.trashedPath, homeTrash() + "/files/" + name);
    const QList<TrashCan::Item> items = trash.list();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.front().originalPath, item);
    ASSERT_TRUE(trash.restore(items.front(), false).ok());
    EXPECT_TRUE(present(item));
    // Qt's own clean-up goes by text and cannot name it.
    EXPECT_EQ(::unlink(item.constData()), 0);
}

}  // namespace
