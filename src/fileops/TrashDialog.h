#pragma once

#include "dialogs/PhoneDialog.h"
#include "fileops/TrashCan.h"

#include <functional>

class QLabel;
class QTreeWidget;

// "Trash": the items of every trash, newest first, with where they were and when they went.
// "Restore" puts the current one back (asking before it replaces an item in the way) and
// ends the page so that the main window can show it; "Menu" deletes one, or all, for good.
class TrashDialog : public PhoneDialog {
    Q_OBJECT
public:
    // `placeText` turns a host path into the text shown for it.
    TrashDialog(TrashCan& trashCan, std::function<QString(const QByteArray&)> placeText, QWidget* parent = nullptr);

    // The host path of the item restored, once the page ended with Cmd::Ok.
    QByteArray restoredPath() const { return m_restoredPath; }

protected:
    bool initialise() override;
    bool onCommand(int commandId) override;

private:
    void fill(int row);
    int currentRow() const;
    void restoreCurrent();
    void eraseCurrent();
    void emptyAll();
    // Runs trash work that may take long (a large folder) as a job; a failure is told.
    void runJob(const std::function<TrashCan::Result()>& work, const QString& item);

    TrashCan& m_trashCan;
    std::function<QString(const QByteArray&)> m_placeText;
    QList<TrashCan::Item> m_items;
    QTreeWidget* m_list;
    QLabel* m_emptyLine;
    QByteArray m_restoredPath;
};
