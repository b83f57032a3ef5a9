#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTimer>

#include <functional>

class QAbstractItemView;

// Paints the rows of the folder tree as the style does, and lets the name of the current row
// scroll across it when the row is too narrow for it (see NameTicker): that name is drawn whole,
// moved left and cut at the edges of its place, where the style would cut it short with "...".
// Its timer wakes only when the name moves next, and repaints that one row and nothing else.
class TickingNameDelegate : public QStyledItemDelegate {
public:
    using Clock = std::function<qint64()>;

    explicit TickingNameDelegate(QAbstractItemView* view);

    // The cursor has come to `index`: a name that has moved snaps back, and the new one rests
    // before it moves.
    void restart(const QModelIndex& index);
    // How far the current name has moved, in pixels; 0 while it stands still.
    int offset() const { return m_offset; }
    // True while the timer waits to move the name.
    bool isTicking() const { return m_timer.isActive(); }
    // Moves the name to where the clock says it is by now, as the timer does.
    void tick();
    // The milliseconds the ticker follows; tests set a clock of their own so that they need not
    // wait. An empty one restores the steady clock.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    qint64 now() const;
    // The place of the text in a row, inside the margins the style keeps around it.
    static QRect textPlace(const QStyleOptionViewItem& option);

    QAbstractItemView* m_view;
    QTimer m_timer;
    Clock m_clock;
    QPersistentModelIndex m_index;
    qint64 m_restStartedMs = 0;
    int m_offset = 0;
    // How much wider than its place the current name was when its row was last painted: the
    // paint knows the row's font and layout, so the ticker need not lay the row out itself.
    mutable int m_overflow = 0;
};
