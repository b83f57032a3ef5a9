// Where a name too wide for its row stands as it scrolls, moment by moment, and when the
// ticker's timer has to wake next.
#include "tree/NameTicker.h"

#include <gtest/gtest.h>

namespace {

using namespace NameTicker;

// A name 70 px too wide takes two seconds to move over at 35 px/s.
constexpr int Overflow = 70;
constexpr qint64 Travel = Overflow * 1000 / PixelsPerSecond;
constexpr qint64 Cycle = RestMs + Travel + EndRestMs;

TEST(NameTicker, RestsMovesRestsAndSnapsBack)
{
    static_assert(Travel == 2000);
    const struct { qint64 ms; int offset; } cases[] = {
        {0, 0}, {RestMs - 1, 0},                         // resting after the cursor came
        {RestMs, 0}, {RestMs + 1000, 35},                // moving at its pace
        {RestMs + Travel - 1, Overflow - 1},
        {RestMs + Travel, Overflow},                     // the end in view, resting
        {Cycle - 1, Overflow},
        {Cycle, 0}, {Cycle + RestMs - 1, 0},             // snapped back, resting again
        {Cycle + RestMs + 500, 17},                      // and moving again
        {10 * Cycle + RestMs + Travel, Overflow},        // for as long as the cursor stays
    };
    for (const auto& row : cases)
        EXPECT_EQ(offsetAt(row.ms, Overflow), row.offset) << row.ms;
}

TEST(NameTicker, ANameThatFitsNeverMoves)
{
    for (const int overflow : {0, -1, -200})
        for (const qint64 ms : {qint64(0), RestMs, RestMs + 5000, qint64(100000)})
            EXPECT_EQ(offsetAt(ms, overflow), 0) << overflow << " at " << ms;
}

// The timer wakes when the offset changes, and not in between: at the first pixel after the rest,
// once a pixel while moving, once after the rest at the end.
TEST(NameTicker, TheTimerWakesWhenTheNameMovesNext)
{
    const struct { qint64 ms; qint64 next; } cases[] = {
        {0, RestMs + 29}, {400, RestMs - 400 + 29},
        {RestMs, 29}, {RestMs + 29, 29}, {RestMs + 57, 1},  // 35 px/s: a pixel each 28.6 ms
        {RestMs + Travel, EndRestMs}, {Cycle - 10, 10},
        {Cycle, RestMs + 29},
    };
    for (const auto& row : cases) {
        const qint64 next = nextChangeAfter(row.ms, Overflow);
        EXPECT_EQ(next, row.next) << row.ms;
        EXPECT_EQ(offsetAt(row.ms + next - 1, Overflow), offsetAt(row.ms, Overflow)) << "woken late at " << row.ms;
        EXPECT_NE(offsetAt(row.ms + next, Overflow), offsetAt(row.ms, Overflow)) << "woken for nothing at " << row.ms;
    }
}

}  // namespace
