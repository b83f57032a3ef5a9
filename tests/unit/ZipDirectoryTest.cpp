// Reading an archive's directory as the tree it unpacks into: the same names and places as
// unpacking gives, 64-bit sizes, archives that are none, and the entries a marked folder holds.
#include "ZipBuilder.h"

#include "archive/ArchiveViewModel.h"
#include "archive/Unzip.h"
#include "archive/ZipDirectory.h"
#include "platform/linux/LinuxFileSystem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using platform::FsError;

class ZipDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QByteArray write(const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(QStringLiteral("a.zip"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return QFile::encodeName(path);
    }

    // Every node below `folder` as "name size #entry", folders ending in "/", indented two
    // blanks a level, in the order of the children.
    QStringList tree(const ZipDirectory& directory, int folder = ZipDirectory::Root, int depth = 0) const
    {
        QStringList lines;
        for (int row = 0; row < directory.node(folder).childCount; ++row) {
            const int child = directory.child(folder, row);
            const ZipDirectory::Node& node = directory.node(child);
            EXPECT_EQ(node.row, row);
            EXPECT_EQ(node.parent, folder);
            QString line = QString(depth * 2, u' ') + node.name;
            if (node.isFolder)
                line += u'/';
            else
                line += QStringLiteral(" %1").arg(node.size);
            if (node.entry >= 0)
                line += QStringLiteral(" #%1").arg(node.entry);
            lines << line;
            if (node.isFolder)
                lines << tree(directory, child, depth + 1);
        }
        return lines;
    }

    int find(const ZipDirectory& directory, const QString& name) const
    {
        for (int node = 0; node < directory.nodeCount(); ++node)
            if (directory.node(node).name == name)
                return node;
        ADD_FAILURE() << name.toStdString();
        return ZipDirectory::Root;
    }

    QTemporaryDir m_folder;
};

// Entries sit where unpacking puts them: hostile names inside, backslashes as separators,
// folders implied by paths as folders, a folder named twice shown once, a name with nothing
// to place left out; folders first, then names without regard to case.
TEST_F(ZipDirectoryTest, EntriesSitWhereUnpackingPlacesThem)
{
    ZipBuilder zip;
    zip.add("a/")                     // #0
        .add("a/b.txt", "bb")         // #1
        .add("x/b.txt", "one")        // #2
        .add("x/b.txt", "two!")       // #3
        .add("../../escape.txt", "e") // #4
        .add("/abs/p.txt", "p")       // #5
        .add("C:\\Windows\\x.dll")    // #6
        .add("a\\C.txt", "c")         // #7
        .add("..")                    // #8: nothing to place
        .add("a/")                    // #9: the same folder again
        .add("Zed.txt")               // #10
        .add("deep/er/most.txt", "m"); // #11
    ZipBuilder::Entry link;
    link.name = "link";
    link.data = "/etc/passwd";
    link.unixMode = 0120777;
    zip.add(link);  // #12: unpacked as a file holding its text
    ZipDirectory directory;
    ASSERT_EQ(directory.read(write(zip.bytes()), nullptr), ZipDirectory::Outcome::Done);
    EXPECT_EQ(directory.entryCount(), 13);
    EXPECT_EQ(directory.unreadableCount(), 0);
    const QStringList expected{
        QStringLiteral("a/ #0"),         QStringLiteral("  b.txt 2 #1"),   QStringLiteral("  C.txt 1 #7"),
        QStringLiteral("abs/"),          QStringLiteral("  p.txt 1 #5"),   QStringLiteral("deep/"),
        QStringLiteral("  er/"),         QStringLiteral("    most.txt 1 #11"), QStringLiteral("Windows/"),
        QStringLiteral("  x.dll 0 #6"),  QStringLiteral("x/"),             QStringLiteral("  b.txt 3 #2"),
        QStringLiteral("  b.txt 4 #3"),  QStringLiteral("escape.txt 1 #4"), QStringLiteral("link 11 #12"),
        QStringLiteral("Zed.txt 0 #10"),
    };
    EXPECT_EQ(tree(directory), expected);

    // A marked folder holds every entry below it, its own included; nothing else.
    const std::vector<bool> chosen = directory.entriesUnder({find(directory, QStringLiteral("a")),
                                                             find(directory, QStringLiteral("deep"))});
    std::vector<bool> wanted(13, false);
    for (const int entry : {0, 1, 7, 11})
        wanted[static_cast<size_t>(entry)] = true;
    EXPECT_EQ(chosen, wanted);
}

// Rows come in a listing's order, the same as Qt's comparison without regard to case gives,
// whatever the letters; equal names keep the directory's order.
TEST_F(ZipDirectoryTest, RowsComeInTheOrderOfAListing)
{
    QStringList names{QStringLiteral("b_x"), QStringLiteral("B.txt"), QStringLiteral("a"), QStringLiteral("A_"),
                      QStringLiteral("Ärger"), QStringLiteral("zeta"), QStringLiteral("Éa"), QStringLiteral("e"),
                      QStringLiteral("\u212Aelvin"), QStringLiteral("kelvin"), QStringLiteral("ab"), QStringLiteral("AB"),
                      QStringLiteral("a b"), QStringLiteral("a~"), QStringLiteral("[x]"), QStringLiteral("Zeta")};
    ZipBuilder zip;
    for (const QString& name : names)
        zip.add(name.toUtf8(), "x");
    ZipDirectory directory;
    ASSERT_EQ(directory.read(write(zip.bytes()), nullptr), ZipDirectory::Outcome::Done);
    QStringList shown;
    for (int row = 0; row < directory.node(ZipDirectory::Root).childCount; ++row)
        shown << directory.node(directory.child(ZipDirectory::Root, row)).name;
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        if (const int order = a.compare(b, Qt::CaseInsensitive); order != 0)
            return order < 0;
        return a.compare(b) < 0;
    });
    EXPECT_EQ(shown, names);
}

// Names are read as unpacking reads them, and sizes stored in ZIP64 fields are whole; the
// entry's date comes from its record.
TEST_F(ZipDirectoryTest, NamesAndSizesAreReadAsUnpackingReadsThem)
{
    const QByteArray korean = QByteArray("\xC7\xD1\xB1\xDB.txt");  // "한글.txt" in code page 949
    ZipBuilder zip;
    ZipBuilder::Entry big;
    big.name = "big.bin";
    big.data = QByteArray(5000, 'b');
    big.zip64 = true;  // the 32-bit size fields hold the marker
    ZipBuilder::Entry flagged;
    flagged.name = "\xC3\xA9t\xC3\xA9/n.txt";
    flagged.flags = 1 << 11;
    ZipBuilder::Entry unicode;
    unicode.name = korean;
    unicode.extra = ZipBuilder::unicodePath(korean, "\xE2\x9C\x93.txt");
    zip.add(big).add(korean, "k").add(flagged).add(unicode);
    for (const bool endRecords : {false, true}) {
        SCOPED_TRACE(endRecords ? "with the 64-bit end records" : "behind a program");
        if (endRecords)
            zip.zip64End().leading(QByteArray());
        else
            zip.leading(QByteArray("MZ self-extracting program ").repeated(40));
        ZipDirectory directory;
        ASSERT_EQ(directory.read(write(zip.bytes()), nullptr), ZipDirectory::Outcome::Done);
        const QStringList expected{QStringLiteral("été/"), QStringLiteral("  n.txt 0 #2"),
                                   QStringLiteral("big.bin 5000 #0"), QStringLiteral("✓.txt 0 #3"),
                                   QStringLiteral("한글.txt 1 #1")};
        EXPECT_EQ(tree(directory), expected);
        // ZipBuilder stamps every entry 1980-01-01 00:00.
        const ZipDirectory::Node& file = directory.node(find(directory, QStringLiteral("big.bin")));
        EXPECT_EQ(file.dosTime, 0x00210000u);
        EXPECT_EQ(ArchiveViewModel::dateText(file.dosTime), QStringLiteral("1980-01-01"));
    }
}

// What is no archive, or no longer a whole one, ends clearly, and a named pipe is never read.
TEST_F(ZipDirectoryTest, WhatIsNoArchiveEndsClearly)
{
    ZipDirectory directory;
    EXPECT_EQ(directory.read(write("this is no archive"), nullptr), ZipDirectory::Outcome::CannotOpen);
    EXPECT_EQ(directory.openError(), FsError::None);
    EXPECT_EQ(directory.read(write(ZipBuilder().bytes()), nullptr), ZipDirectory::Outcome::NoEntries);

    const QByteArray pipe = QFile::encodeName(m_folder.filePath(QStringLiteral("pipe.zip")));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0644), 0);
    EXPECT_EQ(directory.read(pipe, nullptr), ZipDirectory::Outcome::CannotOpen);
    EXPECT_EQ(directory.openError(), FsError::NotRegularFile);

    // A directory cut off in its middle: what was read is shown, and the rest counted.
    const QByteArray whole = ZipBuilder().add("one.txt", "1").add("two.txt", "2").add("three.txt", "3").bytes();
    QByteArray cut = whole;
    const qsizetype second = cut.indexOf("PK\x01\x02", cut.indexOf("PK\x01\x02") + 1);
    cut[second + 3] = 'X';  // the second record's signature broken
    ASSERT_EQ(directory.read(write(cut), nullptr), ZipDirectory::Outcome::Done);
    EXPECT_EQ(directory.unreadableCount(), 2);
    EXPECT_EQ(tree(directory), QStringList{QStringLiteral("one.txt 1 #0")});
}

// The entries a marked folder holds, unpacked with the same rules as a whole archive: only
// they come out, at the places the page showed, and nothing outside the folder.
TEST_F(ZipDirectoryTest, OnlyTheChosenEntriesAreUnpackedWhereTheyWereShown)
{
    ZipBuilder zip;
    zip.add("keep/a.txt", "a").add("../../keep/up.txt", "up").add("keep/sub/").add("other/b.txt", "b")
        .add("/etc/passwd", "p").add("loose.txt", "l").add("keep/..\\..\\c.txt", "c");
    const QByteArray archive = write(zip.bytes());
    ZipDirectory directory;
    ASSERT_EQ(directory.read(archive, nullptr), ZipDirectory::Outcome::Done);
    const std::vector<bool> chosen = directory.entriesUnder({find(directory, QStringLiteral("keep")),
                                                             find(directory, QStringLiteral("passwd"))});

    ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("root/out")));
    platform::LinuxFileSystem fileSystem{
        platform::PathMapper(QFile::encodeName(m_folder.filePath(QStringLiteral("root"))))};
    platform::OpenFolder out;
    ASSERT_EQ(fileSystem.openFolder(QStringLiteral("\\out"), out), FsError::None);
    const Unzip::Result result = Unzip::extract(fileSystem, archive, out, nullptr, &chosen);
    EXPECT_EQ(result.outcome, Unzip::Outcome::Done);
    EXPECT_EQ(result.entries, 5);
    EXPECT_EQ(result.skipped, 0);
    QStringList items;
    const QString root = m_folder.path();
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        items << it.next().mid(root.size() + 1);
    items.sort();
    const QStringList expected{
        QStringLiteral("a.zip"),           QStringLiteral("root"),           QStringLiteral("root/out"),
        QStringLiteral("root/out/etc"),    QStringLiteral("root/out/etc/passwd"), QStringLiteral("root/out/keep"),
        QStringLiteral("root/out/keep/a.txt"), QStringLiteral("root/out/keep/c.txt"), QStringLiteral("root/out/keep/sub"),
        QStringLiteral("root/out/keep/up.txt"),
    };
    EXPECT_EQ(items, expected);
}

}  // namespace
