#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <utility>
#include <vector>

class JobContext;

// What taking a step back did, for the window to show and tell once the job has ended.
struct UndoOutcome {
    // What the user is told, in order: why nothing was undone, or what was left as it is.
    QStringList messages;
    // Items that are no longer there (the outermost of what went): their rows leave the tree.
    QStringList gone;
    // Items that are back under their former names or places: shown, the last one selected.
    QStringList restored;
    // Items renamed back in place: {the name they had, the name they have again}.
    std::vector<std::pair<QString, QString>> renamed;
    // Set when Cancel stopped the work part-way: what is left of the step can be taken back
    // later, so the step goes back on the history.
    bool stopped = false;
};

// One operation that can be taken back. A step records what the operation made right after it
// succeeded, and takes it back only while that is still as it was left: an item that was
// changed, replaced or moved away since is never touched. Widget-free: check() and undo() run
// on a job's worker thread and touch only the disk.
class UndoStep {
public:
    virtual ~UndoStep() = default;

    // The menu text, "Undo rename".
    virtual QString label() const = 0;
    // True when what the operation made is still as it left it and can be taken back; else
    // `differs` says what differs, for the user, and nothing may be changed.
    [[nodiscard]] virtual bool check(QString& differs) const = 0;
    // Takes the operation back (after a check() that held). What was taken back leaves the
    // step, so that a stopped undo keeps only the rest.
    virtual void undo(JobContext& context, UndoOutcome& outcome) = 0;
};

// The operations of this run that can be taken back, the last one first. Kept in memory only,
// and only so many: the oldest go once the history is full.
class UndoHistory {
public:
    static constexpr int Depth = 50;

    void record(std::unique_ptr<UndoStep> step);
    bool isEmpty() const { return m_steps.empty(); }
    int size() const { return static_cast<int>(m_steps.size()); }
    // The step the next undo takes back; null when there is none.
    const UndoStep* last() const { return m_steps.empty() ? nullptr : m_steps.back().get(); }
    std::unique_ptr<UndoStep> takeLast();

private:
    std::deque<std::unique_ptr<UndoStep>> m_steps;
};
