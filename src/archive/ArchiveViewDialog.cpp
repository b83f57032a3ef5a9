#include "archive/ArchiveViewDialog.h"

#include "archive/ArchiveViewModel.h"
#include "archive/ZipDirectory.h"
#include "dialogs/FolderPicker.h"
#include "resources/Commands.h"
#include "resources/DialogTemplates.h"
#include "resources/StringTable.h"
#include "resources/UnnumberedTexts.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

ArchiveViewDialog::ArchiveViewDialog(platform::FileSystem& fileSystem, const ZipDirectory& directory,
                                     const QString& archiveName, QWidget* parent)
    : PhoneDialog(DialogTemplates::ArchiveView, parent),
      m_fileSystem(fileSystem),
      m_directory(directory),
      m_model(new ArchiveViewModel(directory, this))
{
    setWindowTitle(archiveName);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* texts = new QWidget;
    auto* row = new QHBoxLayout(texts);
    row->setContentsMargins(4, 2, 4, 2);
    m_counts = new QLabel;
    m_marks = new QLabel;
    row->addWidget(m_counts, 1);
    row->addWidget(m_marks);
    column->addWidget(texts);

    m_list = new QTreeView;
    m_list->setModel(m_model);
    m_list->setUniformRowHeights(true);  // a folder of many entries lays out in no time
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAllColumnsShowFocus(true);
    m_list->setIndentation(10);
    // The name takes what the size and the date leave; their widths come from the font, since
    // fitting a column to its contents would read every row.
    const QFontMetrics metrics(m_model->smallFont());
    QHeaderView* header = m_list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(ArchiveViewModel::NameColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(ArchiveViewModel::SizeColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(ArchiveViewModel::DateColumn, QHeaderView::Fixed);
    // Room for the text and the margins a row's cell draws around it.
    const int margins = 2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1) + 4;
    header->resizeSection(ArchiveViewModel::SizeColumn,
                          metrics.horizontalAdvance(QStringLiteral("999.99 MB")) + margins);
    header->resizeSection(ArchiveViewModel::DateColumn,
                          metrics.horizontalAdvance(QStringLiteral("2000-00-00")) + margins);
    column->addWidget(m_list, 1);
    setContent(content);
    m_list->installEventFilter(this);
    showCounts();
}

bool ArchiveViewDialog::initialise()
{
    if (m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(0, 0));
    m_list->setFocus();
    return true;
}

void ArchiveViewDialog::showCounts()
{
    m_counts->setText(
        m_directory.unreadableCount() > 0
            ? Txt::text(Txt::ArchiveEntriesUnreadable).arg(m_directory.entryCount()).arg(m_directory.unreadableCount())
            : Txt::text(Txt::ArchiveEntries).arg(m_directory.entryCount()));
    m_marks->setText(Txt::text(Txt::ArchiveMarked).arg(m_model->markCount()));
}

void ArchiveViewDialog::toggleMark()
{
    if (m_model->toggleMark(m_list->currentIndex())) {
        // The rows inside and above the one marked show it as well.
        m_list->viewport()->update();
        showCounts();
    }
}

void ArchiveViewDialog::unzipSelected()
{
    std::vector<int> nodes = m_model->markedNodes();
    if (nodes.empty() && m_list->currentIndex().isValid())
        nodes.push_back(m_model->nodeOf(m_list->currentIndex()));
    if (nodes.empty())
        return;
    FolderPicker picker(m_fileSystem, Str::text(Str::UnzipTo), Str::text(Str::UnzipToPrompt));
    if (picker.run(this) != Cmd::Ok) {
        m_list->setFocus();
        return;
    }
    m_destination = picker.chosenPath();
    m_chosen = m_directory.entriesUnder(nodes);
    end(Cmd::UnzipSelectedTo);
}

bool ArchiveViewDialog::onCommand(int commandId)
{
    switch (commandId) {
    case Cmd::UnzipSelectedTo: unzipSelected(); return true;
    case Cmd::MarkEntry: toggleMark(); return true;
    case Cmd::ClearEntryMarks:
        m_model->clearMarks();
        m_list->viewport()->update();
        showCounts();
        return true;
    default: return false;
    }
}

// The keypad's keys on the list: the list would take `*` and `#` as the start of a name to
// look for, and has no use for the action key.
bool ArchiveViewDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Asterisk:
        case Qt::Key_F8: sendCommand(Cmd::MarkEntry); return true;
        case Qt::Key_NumberSign:
        case Qt::Key_F9: sendCommand(Cmd::ClearEntryMarks); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (const QModelIndex current = m_list->currentIndex(); current.isValid() && !key->isAutoRepeat())
                m_list->setExpanded(current.siblingAtColumn(0), !m_list->isExpanded(current.siblingAtColumn(0)));
            return true;
        default: break;
        }
    }
    return PhoneDialog::eventFilter(watched, event);
}
