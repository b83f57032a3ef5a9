#include "fileops/TrashDialog.h"

#include "dialogs/JobDialog.h"
#include "dialogs/MessageBox.h"
#include "fileops/TrashText.h"
#include "platform/PhonePath.h"
#include "resources/Commands.h"
#include "resources/DialogTemplates.h"
#include "resources/UnnumberedTexts.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

TrashDialog::TrashDialog(TrashCan& trashCan, std::function<QString(const QByteArray&)> placeText, QWidget* parent)
    : PhoneDialog(DialogTemplates::Trash, parent), m_trashCan(trashCan), m_placeText(std::move(placeText))
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 4, 0, 0);
    m_emptyLine = new QLabel(Txt::text(Txt::TrashIsEmpty));
    m_emptyLine->setContentsMargins(4, 0, 0, 0);
    m_emptyLine->setWordWrap(true);
    layout->addWidget(m_emptyLine);
    m_list = new QTreeWidget;
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels(
        {Txt::text(Txt::TrashColumnName), Txt::text(Txt::TrashColumnPlace), Txt::text(Txt::TrashColumnDate)});
    m_list->header()->resizeSection(0, 90);
    m_list->header()->resizeSection(1, 70);
    layout->addWidget(m_list, 1);
    setContent(content);
}

bool TrashDialog::initialise()
{
    fill(0);
    m_list->setFocus();
    return true;
}

void TrashDialog::fill(int row)
{
    m_items = m_trashCan.list();
    m_list->clear();
    for (const TrashCan::Item& item : m_items) {
        const qsizetype slash = item.originalPath.lastIndexOf('/');
        const QString name = platform::PathMapper::nameFromHost(item.originalPath.mid(slash + 1));
        const QByteArray folder = slash <= 0 ? QByteArray("/") : item.originalPath.left(slash);
        // As "ls -l" does, to fit the narrow screen: the time within this year, else the year.
        const bool thisYear = item.deletionDate.date().year() == QDate::currentDate().year();
        const QString date = item.deletionDate.isValid() ? item.deletionDate.toString(
                                 thisYear ? QStringLiteral("MM-dd hh:mm") : QStringLiteral("yyyy-MM-dd"))
                                                         : QString();
        new QTreeWidgetItem(m_list, {name, m_placeText(folder), date});
    }
    const bool empty = m_items.isEmpty();
    m_emptyLine->setVisible(empty);
    m_list->setVisible(!empty);
    if (!empty)
        m_list->setCurrentItem(m_list->topLevelItem(std::clamp(row, 0, int(m_items.size()) - 1)));
}

int TrashDialog::currentRow() const
{
    QTreeWidgetItem* item = m_list->currentItem();
    return item ? m_list->indexOfTopLevelItem(item) : -1;
}

void TrashDialog::runJob(const std::function<TrashCan::Result()>& work, const QString& item)
{
    TrashCan::Result result;
    JobDialog::run(this, Txt::text(Txt::Deleting), [&](JobContext& context) {
        context.setCurrentItem(item);
        result = work();
    });
    if (!result.ok())
        MessageBox::error(this, TrashText::message(Txt::CannotDeleteFromTrash, item, result));
}

void TrashDialog::restoreCurrent()
{
    const int row = currentRow();
    if (row < 0 || row >= m_items.size())
        return;
    const TrashCan::Item& item = m_items.at(row);
    const QString place = m_placeText(item.originalPath);
    TrashCan::Result result = m_trashCan.restore(item, false);
    if (result.error == platform::FsError::AlreadyExists) {
        if (MessageBox::question(this, Txt::text(Txt::RestoreReplaceQuestion).arg(place)) != Cmd::Yes)
            return;
        result = m_trashCan.restore(item, true);
    }
    if (!result.ok()) {
        MessageBox::error(this, TrashText::message(Txt::CannotRestore, place, result));
        fill(row);
        return;
    }
    m_restoredPath = item.originalPath;
    end(Cmd::Ok);
}

void TrashDialog::eraseCurrent()
{
    const int row = currentRow();
    if (row < 0 || row >= m_items.size())
        return;
    const TrashCan::Item item = m_items.at(row);
    const QString place = m_placeText(item.originalPath);
    if (MessageBox::question(this, Txt::text(Txt::DeleteFromTrashQuestion).arg(place)) != Cmd::Yes)
        return;
    runJob([this, item] { return m_trashCan.erase(item); }, place);
    fill(row);
}

void TrashDialog::emptyAll()
{
    if (m_items.isEmpty() || MessageBox::question(this, Txt::text(Txt::EmptyTrashQuestion)) != Cmd::Yes)
        return;
    QByteArray failed;
    TrashCan::Result result;
    JobDialog::run(this, Txt::text(Txt::Deleting), [&](JobContext&) { result = m_trashCan.empty(&failed); });
    if (!result.ok())
        MessageBox::error(this, TrashText::message(Txt::CannotDeleteFromTrash, m_placeText(failed), result));
    fill(0);
}

bool TrashDialog::onCommand(int commandId)
{
    switch (commandId) {
    case Cmd::Ok: restoreCurrent(); return true;
    case Cmd::TrashDeleteForGood: eraseCurrent(); return true;
    case Cmd::TrashEmpty: emptyAll(); return true;
    default: return false;
    }
}
