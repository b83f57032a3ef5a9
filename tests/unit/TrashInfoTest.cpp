// The ".trashinfo" files shared with the desktop's trash: written as trash-cli writes them, and
// read without trusting them.
#include "fileops/TrashInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(TrashInfo, WritesWhatTheDesktopReadsAndReadsItBack)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    const struct {
        QByteArray path;
        QByteArray encoded;
    } cases[] = {
        {"/home/u/a b.txt", "/home/u/a%20b.txt"},
        {"Music/x-y_z.~1", "Music/x-y_z.~1"},
        {"/tmp/100%", "/tmp/100%25"},
        {"/\xe2\x99\xab\xff\x01", "/%E2%99%AB%FF%01"},  // any bytes, not only UTF-8
        {"/a\nPath=/etc/passwd", "/a%0APath%3D/etc/passwd"},
    };
    for (const auto& one : cases) {
        const QByteArray file = TrashInfo::compose(one.path, when);
        EXPECT_EQ(file, "[Trash Info]\nPath=" + one.encoded + "\nDeletionDate=2026-03-04T05:06:07\n");
        TrashInfo::Info info;
        ASSERT_TRUE(TrashInfo::parse(file, info)) << file.constData();
        EXPECT_EQ(info.path, one.path);
        EXPECT_EQ(info.deletionDate, when);
    }
}

TEST(TrashInfo, RefusesFilesThatAreNoTrashInfoOrLeadElsewhere)
{
    const struct {
        const char* why;
        QByteArray content;
        bool accepted;
        QByteArray path;
    } cases[] = {
        {"lowercase escapes and CRLF", "[Trash Info]\r\nPath=/a%2fb%e2%99%ab\r\nDeletionDate=x\r\n", true,
         "/a/b\xe2\x99\xab"},
        {"first Path wins", "[Trash Info]\nPath=/one\nPath=/two\n", true, "/one"},
        {"keys of another group are not ours", "[Other]\nPath=/evil\n[Trash Info]\nPath=/good\n", true, "/good"},
        {"empty", "", false, {}},
        {"no group", "Path=/a\n", false, {}},
        {"Path only in another group", "[Trash Info]\n[X]\nPath=/a\n", false, {}},
        {"empty Path", "[Trash Info]\nPath=\n", false, {}},
        {"escape cut short", "[Trash Info]\nPath=/a%4\n", false, {}},
        {"escape not hex", "[Trash Info]\nPath=/a%zz\n", false, {}},
        {"encoded NUL", "[Trash Info]\nPath=/a%00b\n", false, {}},
        {"raw NUL", QByteArray("[Trash Info]\nPath=/a\0b\n", 21), false, {}},
        {"climbs out", "[Trash Info]\nPath=Music/../../etc/x\n", false, {}},
        {"encoded climb", "[Trash Info]\nPath=%2E%2E/x\n", false, {}},
        {"too large", "[Trash Info]\nPath=/a\n" + QByteArray(TrashInfo::MaxSize, '#'), false, {}},
    };
    for (const auto& one : cases) {
        TrashInfo::Info info;
        EXPECT_EQ(TrashInfo::parse(one.content, info), one.accepted) << one.why;
        if (one.accepted) {
            EXPECT_EQ(info.path, one.path) << one.why;
        }
    }
    TrashInfo::Info info;
    ASSERT_TRUE(TrashInfo::parse("[Trash Info]\nPath=/a\nDeletionDate=yesterday\n", info));
    EXPECT_FALSE(info.deletionDate.isValid());
}

}  // namespace
