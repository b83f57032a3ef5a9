// The rows of the look inside an archive: marks that stand for a folder's insides, and dates.
#include "ZipBuilder.h"

#include "archive/ArchiveViewModel.h"
#include "archive/ZipDirectory.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ArchiveViewModel, DatesAreShownWhereTheRecordHoldsOne)
{
    const struct { quint32 dosTime; const char* shown; } cases[] = {
        {0x00210000u, "1980-01-01"},
        {(45u << 25 | 12u << 21 | 31u << 16) | (23u << 11 | 59u << 5 | 29u), "2025-12-31"},
        {0, ""},
        {(45u << 25 | 13u << 21 | 1u << 16), ""},             // a thirteenth month
        {(45u << 25 | 2u << 21 | 30u << 16), ""},             // 30 February
        {(45u << 25 | 1u << 21 | 1u << 16) | 24u << 11, ""},  // hour 24
    };
    for (const auto& row : cases)
        EXPECT_EQ(ArchiveViewModel::dateText(row.dosTime), QString::fromUtf8(row.shown)) << row.dosTime;
}

// A marked folder stands for all inside it: the rows below show marked and cannot be unmarked
// alone, marks below it go into it, and a folder with marks below shows half marked.
TEST(ArchiveViewModel, AMarkedFolderStandsForAllInsideIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("a.zip")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ZipBuilder().add("d/e/f.txt", "f").add("d/g.txt", "g").add("h.txt", "h").bytes());
    file.close();
    ZipDirectory directory;
    ASSERT_EQ(directory.read(QFile::encodeName(file.fileName()), nullptr), ZipDirectory::Outcome::Done);
    ArchiveViewModel model(directory);
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex d = model.index(0, 0);
    const QModelIndex h = model.index(1, 0);
    const QModelIndex e = model.index(0, 0, d);
    const QModelIndex g = model.index(1, 0, d);
    const QModelIndex f = model.index(0, 0, e);
    ASSERT_EQ(f.data().toString(), QStringLiteral("f.txt"));
    ASSERT_EQ(model.parent(f), e);
    ASSERT_EQ(model.parent(e), d);
    const auto states = [&] {
        QString text;
        for (const QModelIndex& row : {d, e, f, g, h})
            text += QString::number(row.data(Qt::CheckStateRole).toInt());
        return text;  // 0 unmarked, 1 half, 2 marked; in the order d e f g h
    };

    EXPECT_TRUE(model.toggleMark(f));
    EXPECT_EQ(states(), QStringLiteral("11200"));
    EXPECT_TRUE(model.toggleMark(d));  // takes f's mark into its own
    EXPECT_EQ(states(), QStringLiteral("22220"));
    EXPECT_EQ(model.markCount(), 1);
    EXPECT_FALSE(model.toggleMark(g));  // inside a marked folder: stays marked
    EXPECT_EQ(states(), QStringLiteral("22220"));
    EXPECT_TRUE(model.toggleMark(h));
    EXPECT_EQ(model.markCount(), 2);
    EXPECT_EQ(directory.entriesUnder(model.markedNodes()), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(model.toggleMark(d));  // unmarked: nothing inside stays marked
    EXPECT_EQ(states(), QStringLiteral("00002"));
    EXPECT_EQ(directory.entriesUnder(model.markedNodes()), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(model.toggleMark(e));
    model.clearMarks();
    EXPECT_EQ(states(), QStringLiteral("00000"));
    EXPECT_EQ(model.markCount(), 0);
}

}  // namespace
