// The history of steps: the last one first, and only so many.
#include "fileops/UndoHistory.h"

#include <gtest/gtest.h>

namespace {

class NumberedStep : public UndoStep {
public:
    explicit NumberedStep(int number) : m_number(number) {}
    QString label() const override { return QString::number(m_number); }
    bool check(QString&) const override { return true; }
    void undo(JobContext&, UndoOutcome&) override {}

private:
    int m_number;
};

TEST(UndoHistory, TheLastStepComesFirstAndTheOldestGoOnceItIsFull)
{
    UndoHistory history;
    EXPECT_TRUE(history.isEmpty());
    EXPECT_EQ(history.last(), nullptr);
    EXPECT_EQ(history.takeLast(), nullptr);
    history.record(nullptr);  // an operation that did nothing leaves no step
    EXPECT_TRUE(history.isEmpty());

    const int recorded = UndoHistory::Depth + 5;
    for (int number = 0; number < recorded; ++number)
        history.record(std::make_unique<NumberedStep>(number));
    ASSERT_EQ(history.size(), UndoHistory::Depth);
    ASSERT_NE(history.last(), nullptr);
    EXPECT_EQ(history.last()->label(), QString::number(recorded - 1));
    for (int number = recorded - 1; number >= recorded - UndoHistory::Depth; --number) {
        const std::unique_ptr<UndoStep> step = history.takeLast();
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->label(), QString::number(number));
    }
    EXPECT_TRUE(history.isEmpty());  // the five oldest went
}

}  // namespace
