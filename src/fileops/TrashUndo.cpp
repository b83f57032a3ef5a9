#include "fileops/TrashUndo.h"

#include "fileops/FailureText.h"
#include "fileops/TrashText.h"
#include "jobs/JobContext.h"
#include "platform/FsError.h"
#include "resources/UnnumberedTexts.h"

#include <sys/stat.h>

#include <cerrno>

QString TrashUndo::label() const { return Txt::text(Txt::UndoMoveToTrash); }

QString TrashUndo::shown(const QByteArray& hostPath) const
{
    const QString phone = m_root.fromHost(hostPath);
    return phone.isEmpty() ? QString::fromLocal8Bit(hostPath) : phone;
}

bool TrashUndo::check(QString& differs) const
{
    for (const TrashCan::Item& item : m_moved) {
        const QString place = shown(item.originalPath);
        struct stat st {};
        if (::lstat(item.trashedPath.constData(), &st) != 0) {
            // Restored by hand, emptied, or the trash cannot be read: the step has nothing left.
            differs = errno == ENOENT ? Txt::text(Txt::UndoGone).arg(place)
                                      : Txt::text(Txt::UndoFailed).arg(place)
                                            + FailureText::reason(platform::fsErrorFromErrno(errno));
            return false;
        }
        // An inode number is soon used again: size and time must match too. A folder's own size
        // and time change with what is put into it, which the restore checks as well.
        const TrashCan::Identity& was = item.identity;
        if (quint64(st.st_dev) != was.device || quint64(st.st_ino) != was.inode || S_ISDIR(st.st_mode) != was.isFolder
            || qint64(st.st_size) != was.size || qint64(st.st_mtim.tv_sec) != was.modified) {
            differs = Txt::text(Txt::UndoChanged).arg(place, Txt::text(Txt::SinceTrashed));
            return false;
        }
        struct stat existing {};
        if (::lstat(item.originalPath.constData(), &existing) == 0) {
            differs = Txt::text(Txt::UndoNameTaken).arg(place);
            return false;
        }
    }
    return true;
}

void TrashUndo::undo(JobContext& context, UndoOutcome& outcome)
{
    // Restoring only renames; the trash of each item is named in the item itself.
    TrashCan trashCan(TrashCan::homeTrashFolder(), QByteArray());
    context.itemsTotal = m_moved.size();
    while (!m_moved.isEmpty()) {
        if (context.stopRequested()) {
            outcome.stopped = true;
            return;
        }
        const TrashCan::Item item = m_moved.takeFirst();
        const QString place = shown(item.originalPath);
        context.setCurrentItem(place);
        const TrashCan::Result restored = trashCan.restore(item, false);
        if (!restored.ok()) {
            outcome.messages << TrashText::message(Txt::UndoFailed, place, restored);
            continue;
        }
        if (!m_root.fromHost(item.originalPath).isEmpty())
            outcome.restored << place;
        ++context.itemsDone;
    }
}
