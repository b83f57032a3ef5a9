#pragma once

#include "dialogs/PhoneDialog.h"

#include <QString>

#include <vector>

class ArchiveViewModel;
class QLabel;
class QTreeView;
class ZipDirectory;
namespace platform {
class FileSystem;
}

// "View contents...": the entries of an archive as the tree they unpack into, each with its
// size and date. `*` marks a row (a marked folder stands for all inside it), `#` takes every
// mark away, the action key opens and closes a folder. "Unzip selected to..." asks where with
// the folder picker and ends the page with that command; the caller then unpacks the chosen
// entries (chosenEntries()) into a new folder there. Back ends it with 2.
class ArchiveViewDialog : public PhoneDialog {
    Q_OBJECT
public:
    // `directory` must outlive the dialog.
    ArchiveViewDialog(platform::FileSystem& fileSystem, const ZipDirectory& directory, const QString& archiveName,
                      QWidget* parent = nullptr);

    // After the page ended with Cmd::UnzipSelectedTo: the folder picked, and the entries to
    // unpack by their place in the directory (the marked rows and all inside them; the row the
    // cursor was on when nothing was marked).
    QString destination() const { return m_destination; }
    const std::vector<bool>& chosenEntries() const { return m_chosen; }

    QTreeView* list() const { return m_list; }
    ArchiveViewModel* entries() const { return m_model; }

protected:
    bool initialise() override;
    bool onCommand(int commandId) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggleMark();
    void unzipSelected();
    void showCounts();

    platform::FileSystem& m_fileSystem;
    const ZipDirectory& m_directory;
    ArchiveViewModel* m_model;
    QTreeView* m_list;
    QLabel* m_counts;
    QLabel* m_marks;
    QString m_destination;
    std::vector<bool> m_chosen;
};
