#include "tree/TickingNameDelegate.h"

#include "tree/NameTicker.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <chrono>

TickingNameDelegate::TickingNameDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), m_view(view)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TickingNameDelegate::tick);
}

qint64 TickingNameDelegate::now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TickingNameDelegate::restart(const QModelIndex& index)
{
    // The row the cursor left is repainted by the view as it loses its highlight; its name is
    // then painted still.
    m_index = index;
    m_offset = 0;
    m_overflow = 0;
    m_restStartedMs = now();
    // Only one timer restart per key: a held arrow costs nothing more.
    if (index.isValid())
        m_timer.start(NameTicker::RestMs);
    else
        m_timer.stop();
}

void TickingNameDelegate::tick()
{
    if (!m_index.isValid() || m_overflow <= 0) {
        // A name that fits never moves; nor does one whose row has not been painted.
        m_timer.stop();
        if (m_offset != 0 && m_index.isValid())
            m_view->viewport()->update(m_view->visualRect(m_index));
        m_offset = 0;
        return;
    }
    const qint64 elapsed = now() - m_restStartedMs;
    const int offset = NameTicker::offsetAt(elapsed, m_overflow);
    if (offset != m_offset) {
        m_offset = offset;
        m_view->viewport()->update(m_view->visualRect(m_index));
    }
    m_timer.start(static_cast<int>(NameTicker::nextChangeAfter(elapsed, m_overflow)));
}

QRect TickingNameDelegate::textPlace(const QStyleOptionViewItem& option)
{
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect place = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
    // The margin the style leaves on either side of an item's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return place.adjusted(margin, 0, -margin, 0);
}

void TickingNameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (m_index != index) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem laidOut = option;
    initStyleOption(&laidOut, index);
    const QRect place = textPlace(laidOut);
    const QString text = laidOut.text;
    const int width = laidOut.fontMetrics.horizontalAdvance(text);
    m_overflow = width - place.width();
    if (m_offset <= 0 || m_overflow <= 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The style paints the row without its text: background, highlight, icon and check box.
    laidOut.text.clear();
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &laidOut, painter, widget);

    const QPalette::ColorGroup group = !(laidOut.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (laidOut.state & QStyle::State_Active) ? QPalette::Active
                                                                                : QPalette::Inactive;
    const QPalette::ColorRole role = laidOut.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                            : QPalette::Text;
    painter->save();
    painter->setClipRect(place);
    painter->setFont(laidOut.font);
    painter->setPen(laidOut.palette.color(group, role));
    const QRect moved(place.left() - std::min(m_offset, m_overflow), place.top(), width + 1, place.height());
    painter->drawText(moved, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}
