#pragma once

#include "platform/FsError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <map>

// The desktop's trash (the freedesktop.org trash, as trash-cli and the desktops keep it), over
// host paths: one trash per file system, so that an item is only ever renamed into it, never
// copied. The home trash ($XDG_DATA_HOME/Trash) takes what lies on its own file system; any
// other mount has its own at its top ($top/.Trash/$uid when the administrator made a shared
// sticky ".Trash", else $top/.Trash-$uid). Widget-free; a job may use it on its worker.
class TrashCan {
public:
    // Why something could not be done, beyond what the file system said.
    enum class Problem {
        None,
        FileSystem,   // see `error`
        NoTrash,      // no trash can be had on the item's file system
        UnsafeTrash,  // the trash folder is a link, not a folder, or not the user's own
        InTrash,      // the item is a trash itself, or inside one
        Changed,      // the trashed item is no longer the one that was moved
    };

    // What identifies the item that was moved, so that a later restore can tell that the
    // trashed item is still that one.
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modified = 0;  // seconds since 1970
        bool isFolder = false;
    };

    // One item in a trash.
    struct Item {
        QByteArray trashFolder;   // the trash that holds it (with its "files" and "info")
        QByteArray trashedPath;   // trashFolder/files/NAME
        QByteArray infoPath;      // trashFolder/info/NAME.trashinfo
        QByteArray originalPath;  // where it was, absolute
        QDateTime deletionDate;
        Identity identity;
    };

    struct [[nodiscard]] Result {
        Problem problem = Problem::None;
        platform::FsError error = platform::FsError::None;
        bool ok() const { return problem == Problem::None; }
    };
    struct [[nodiscard]] MoveResult : Result {
        Item item;  // what was trashed, where it went and what it was
    };

    // `homeTrash` is the home trash folder (homeTrashFolder() in the program); `mountinfo` the
    // text of /proc/self/mountinfo, read once for a run of many moves.
    TrashCan(QByteArray homeTrash, QByteArray mountinfo);
    // The home trash of this user: $XDG_DATA_HOME/Trash, else ~/.local/share/Trash.
    static QByteArray homeTrashFolder();

    // Renames the item at `hostPath` into the trash of its own file system, after its trash
    // info is written. A link is moved as a link. On any failure the item stays where it was.
    MoveResult moveToTrash(const QByteArray& hostPath);

    // Every item of every trash that can be found (the home trash and the trashes at the top
    // of every mount), newest first. Info files without their item, and ones that cannot be
    // read, are left out.
    QList<Item> list() const;

    // Puts a trashed item back where it was, making the folders on the way. An item in the
    // way gives AlreadyExists unless `replace`, which deletes it first. An item whose identity
    // is known (inode not 0) must still be the one trashed (Changed otherwise).
    Result restore(const Item& item, bool replace);
    // Deletes a trashed item for good, everything in a folder, links never followed.
    Result erase(const Item& item);
    // Deletes every item of every trash; stops at the first that resists, whose original
    // place goes to `failedPath`.
    Result empty(QByteArray* failedPath = nullptr);

private:
    struct Trash {
        QByteArray folder;
        QByteArray top;  // the mount top its Path= is relative to; empty for the home trash
    };
    // The trash for an item on device `device` at `canonicalPath`, made when missing.
    Result trashFor(quint64 device, const QByteArray& canonicalPath, Trash& out);
    // The top of the mount that holds `canonicalPath` on device `device`.
    QByteArray mountTop(quint64 device, const QByteArray& canonicalPath) const;
    QList<Trash> allTrashes() const;

    QByteArray m_homeTrash;
    QByteArray m_mountinfo;
    std::map<quint64, Trash> m_trashOfDevice;
};
