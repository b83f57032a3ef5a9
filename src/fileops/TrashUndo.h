#pragma once

#include "fileops/TrashCan.h"
#include "fileops/UndoHistory.h"
#include "platform/PhonePath.h"

#include <QList>

// A move to the trash, taken back by putting what it moved back where it was: only while each
// item in the trash is still the one moved there, and only into a name that is free again, so
// that the undo never replaces anything. Widget-free, as every step is.
class TrashUndo : public UndoStep {
public:
    // `moved` is what the move put into the trash; `root` maps the original places to the
    // paths the user sees.
    TrashUndo(QList<TrashCan::Item> moved, platform::PathMapper root)
        : m_moved(std::move(moved)), m_root(std::move(root))
    {
    }
    QString label() const override;
    [[nodiscard]] bool check(QString& differs) const override;
    void undo(JobContext& context, UndoOutcome& outcome) override;

private:
    // The phone path of an original place, or its host path when it lies outside the root.
    QString shown(const QByteArray& hostPath) const;

    QList<TrashCan::Item> m_moved;
    platform::PathMapper m_root;
};
