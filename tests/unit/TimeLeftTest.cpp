// The speed and time-left line of the progress pages: fed samples as a page would feed them,
// with the elapsed time given, so that no case waits for the clock.
#include "dialogs/TimeLeft.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Feeds `perSecond` units a second from `fromMs` to `toMs`, a sample each 100 ms, as the
// pages' refresh does; returns the count reached.
qint64 feed(TimeLeft& estimate, qint64 fromMs, qint64 toMs, qint64 startDone, double perSecond, qint64 total)
{
    qint64 done = startDone;
    for (qint64 ms = fromMs; ms <= toMs; ms += 100) {
        done = startDone + static_cast<qint64>(perSecond * double(ms - fromMs) / 1000.0);
        estimate.sample(ms, done, total);
    }
    return done;
}

class TimeLeftTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(m_before); }

private:
    QLocale m_before;
};

TEST_F(TimeLeftTest, NothingIsShownBeforeTwoSecondsOfWork)
{
    const struct { qint64 untilMs; bool shown; } cases[] = {
        {500, false}, {1900, false}, {TimeLeft::ShowAfterMs - 1, false}, {TimeLeft::ShowAfterMs, true}, {9000, true},
    };
    for (const auto& row : cases) {
        TimeLeft estimate;
        feed(estimate, 0, row.untilMs - row.untilMs % 100, 0, 1000.0, 100000);
        estimate.sample(row.untilMs, 1000 * row.untilMs / 1000, 100000);
        EXPECT_EQ(estimate.perSecond().has_value(), row.shown) << row.untilMs;
        EXPECT_EQ(!estimate.text().isEmpty(), row.shown) << row.untilMs;
    }
}

// The figure follows the pace of the last few seconds, and a single burst moves it only by what
// the burst adds over that span: it would be ten times the speed between two samples.
TEST_F(TimeLeftTest, TheSpeedIsSmoothedOverTheLastSeconds)
{
    TimeLeft estimate;
    const qint64 total = 1'000'000'000;
    qint64 done = feed(estimate, 0, 10000, 0, 1'000'000.0, total);
    ASSERT_TRUE(estimate.perSecond());
    EXPECT_NEAR(*estimate.perSecond(), 1'000'000.0, 1.0);

    // One second's worth arrives in one refresh.
    done += 1'000'000;
    estimate.sample(10100, done, total);
    ASSERT_TRUE(estimate.perSecond());
    EXPECT_GT(*estimate.perSecond(), 1'000'000.0);
    EXPECT_LT(*estimate.perSecond(), 1'300'000.0) << "a burst makes the figure jump";

    // A new, slower pace takes over once the window has passed over the old one.
    done = feed(estimate, 10200, 20000, done, 250'000.0, total);
    EXPECT_NEAR(*estimate.perSecond(), 250'000.0, 1000.0);
    EXPECT_EQ(estimate.secondsLeft(), (total - done + 249'999) / 250'000);
}

TEST_F(TimeLeftTest, WhatIsShownWithAndWithoutATotal)
{
    using enum TimeLeft::Counting;
    const struct { TimeLeft::Counting counting; double perSecond; qint64 total; const char* text; } cases[] = {
        // 1536 bytes a second with 72 s of work left.
        {Bytes, 1536.0, 1536 * 3 + 1536 * 72, "1.50 kB/s, 1:12 left"},
        {Bytes, 2621440.0, 2621440LL * 3 + 2621440LL * 3723, "2.50 MB/s, 1:02:03 left"},
        // With no total, the speed alone.
        {Bytes, 1536.0, 0, "1.50 kB/s"},
        {Items, 120.0, 360 + 120 * 40, "120 items/s, 0:40 left"},
        {Items, 2.0, 0, "2.0 items/s"},
        // Work that stands still has no time left to tell.
        {Bytes, 0.0, 5000, "0 bytes/s"},
        {Items, 0.0, 10, "0 items/s"},
    };
    for (const auto& row : cases) {
        TimeLeft estimate(row.counting);
        // Three seconds at the row's pace; its total leaves the time the row shows.
        feed(estimate, 0, 3000, 0, row.perSecond, row.total);
        EXPECT_EQ(estimate.text(), QString::fromUtf8(row.text)) << row.text;
    }
}

TEST_F(TimeLeftTest, ACountThatGoesBackStartsAfresh)
{
    TimeLeft estimate;
    qint64 done = feed(estimate, 0, 4000, 0, 10000.0, 100000);
    ASSERT_TRUE(estimate.perSecond());
    // The next file (or sender) counts from zero: nothing until a second of its own is measured.
    estimate.sample(4100, 0, 50000);
    EXPECT_FALSE(estimate.perSecond());
    EXPECT_TRUE(estimate.text().isEmpty());
    done = feed(estimate, 4100, 5100, 0, 5000.0, 50000);
    ASSERT_TRUE(estimate.perSecond());
    EXPECT_NEAR(*estimate.perSecond(), 5000.0, 1.0);
    EXPECT_EQ(estimate.secondsLeft(), (50000 - done) / 5000);
}

TEST_F(TimeLeftTest, FinishedWorkHasNothingLeft)
{
    TimeLeft estimate(TimeLeft::Counting::Items);
    feed(estimate, 0, 3000, 0, 10.0, 30);
    EXPECT_EQ(estimate.secondsLeft(), 0);
    EXPECT_EQ(estimate.text(), QStringLiteral("10 items/s, 0:00 left"));
}

TEST_F(TimeLeftTest, DurationsInMinutesAndHours)
{
    const struct { qint64 seconds; const char* text; } cases[] = {
        {0, "0:00"}, {9, "0:09"}, {72, "1:12"}, {3599, "59:59"}, {3600, "1:00:00"}, {3723, "1:02:03"},
        {36000 + 59 * 60 + 59, "10:59:59"}, {-5, "0:00"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(TimeLeft::durationText(row.seconds), QString::fromUtf8(row.text)) << row.seconds;
}

TEST_F(TimeLeftTest, TheClockCanBeSetByATest)
{
    qint64 fake = 123456;
    TimeLeft::setClock([&fake] { return fake; });
    EXPECT_EQ(TimeLeft::now(), 123456);
    fake += 2000;
    EXPECT_EQ(TimeLeft::now(), 125456);
    TimeLeft::setClock({});
    const qint64 first = TimeLeft::now();
    EXPECT_GE(TimeLeft::now(), first) << "the steady clock never goes back";
}

}  // namespace
