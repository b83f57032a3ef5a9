// The name of the current row scrolls across it when it does not fit, in the real folder tree
// over a temporary folder, moved by a clock the test sets: what the row shows, which part of the
// screen is repainted, and that a key stops it.
#include "platform/linux/LinuxFileSystem.h"
#include "settings/Settings.h"
#include "tree/FolderTree.h"
#include "tree/NameTicker.h"
#include "tree/TickingNameDelegate.h"
#include "tree/TreeImageList.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const char LongName[] = "A name far too long for one row of a phone screen, which has to scroll.txt";
const char ShortName[] = "b.txt";

// Notes the region of every paint of the viewport.
class PaintWatch : public QObject {
public:
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

class TickingNameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {LongName, ShortName}) {
            QFile out(m_root.filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        }
        m_tree.populate(QString(), nullptr);
        m_tree.resize(240, 200);
        m_tree.show();
        m_tree.setFocus();
        m_tree.nameTicker()->setClock([this] { return m_now; });
    }
    TreeNode* node(const char* name)
    {
        for (int row = 0; TreeNode* item = m_tree.topLevelNode(row); ++row)
            if (item->text == QString::fromUtf8(name))
                return item;
        return nullptr;
    }
    // What the tree shows now, with every update painted.
    QImage screen()
    {
        QCoreApplication::processEvents();
        return m_tree.viewport()->grab().toImage();
    }
    QRect currentRow() const { return m_tree.visualRect(m_tree.currentIndex()); }
    // Lets `ms` pass on the ticker's clock and ticks as its timer would.
    void advance(qint64 ms)
    {
        m_now += ms;
        m_tree.nameTicker()->tick();
    }

    qint64 m_now = 1000000;
    QTemporaryDir m_root;
    platform::LinuxFileSystem m_fileSystem{platform::PathMapper(QFile::encodeName(m_root.path()))};
    Settings m_settings;
    TreeImageList m_images;
    FolderTree m_tree{m_fileSystem, m_settings, m_images};
};

TEST_F(TickingNameTest, ALongNameScrollsAfterARestAndOnlyItsRowIsRepainted)
{
    m_tree.setCurrentNode(node(LongName));
    const QImage still = screen();
    const QRect row = currentRow();
    advance(NameTicker::RestMs / 2);
    EXPECT_EQ(m_tree.nameTicker()->offset(), 0) << "moved before a second of rest";
    EXPECT_TRUE(m_tree.nameTicker()->isTicking());

    // What the ticker has repainted, before a grab paints the whole viewport.
    PaintWatch watch;
    m_tree.viewport()->installEventFilter(&watch);
    advance(NameTicker::RestMs);
    QCoreApplication::processEvents();
    m_tree.viewport()->removeEventFilter(&watch);
    const QImage moved = screen();
    EXPECT_GT(m_tree.nameTicker()->offset(), 0);
    EXPECT_NE(moved, still) << "the row looks the same once its name has moved";
    EXPECT_FALSE(watch.painted.isEmpty()) << "the ticker repainted nothing";
    EXPECT_TRUE(row.contains(watch.painted.boundingRect())) << "the ticker repainted beyond its row";
    // Outside the row nothing changed.
    for (int y = 0; y < still.height(); ++y) {
        if (y >= row.top() && y <= row.bottom())
            continue;
        for (int x = 0; x < still.width(); ++x) {
            ASSERT_EQ(moved.pixel(x, y), still.pixel(x, y)) << x << "," << y;
        }
    }

    // Further on, the end of the name shows, then it snaps back.
    advance(3000);
    const int further = m_tree.nameTicker()->offset();
    EXPECT_GT(further, 0);
    EXPECT_NE(screen(), moved);
}

TEST_F(TickingNameTest, AKeyStopsTheNameAndItSnapsBack)
{
    m_tree.setCurrentNode(node(LongName));
    const QImage still = screen();
    advance(NameTicker::RestMs + 1000);
    ASSERT_GT(m_tree.nameTicker()->offset(), 0);
    ASSERT_NE(screen(), still);

    // Down to the short name and back up: the long one stands still again, and rests anew.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_tree, &press);
        EXPECT_EQ(m_tree.nameTicker()->offset(), 0) << "still moving after a key";
    }
    ASSERT_EQ(m_tree.currentNode(), node(LongName));
    EXPECT_EQ(screen(), still) << "the name did not snap back";
    advance(NameTicker::RestMs / 2);
    EXPECT_EQ(m_tree.nameTicker()->offset(), 0);
}

TEST_F(TickingNameTest, AShortNameNeverTicks)
{
    m_tree.setCurrentNode(node(ShortName));
    const QImage still = screen();
    for (int i = 0; i < 5; ++i) {
        advance(NameTicker::RestMs);
        EXPECT_EQ(m_tree.nameTicker()->offset(), 0);
    }
    EXPECT_FALSE(m_tree.nameTicker()->isTicking()) << "the timer keeps waking for a name that fits";
    EXPECT_EQ(screen(), still);
}

}  // namespace
