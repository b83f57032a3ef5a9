#include "fileops/TrashCan.h"

#include "fileops/TrashInfo.h"
#include "platform/MountTable.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::FsError;

namespace {

using Result = TrashCan::Result;

Result failure(int errnoValue)
{
    Result result;
    result.problem = TrashCan::Problem::FileSystem;
    result.error = platform::fsErrorFromErrno(errnoValue);
    return result;
}

Result problem(TrashCan::Problem what, FsError error = FsError::None)
{
    Result result;
    result.problem = what;
    result.error = error;
    return result;
}

QByteArray uidText() { return QByteArray::number(static_cast<qulonglong>(::getuid())); }

QByteArray parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

QByteArray joined(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

bool within(const QByteArray& path, const QByteArray& folder)
{
    return path == folder || path.startsWith(folder.endsWith('/') ? folder : folder + '/');
}

// A trash folder is used only when it is a real folder of this user: a link there, or a
// folder someone else made, could hand what the user trashes to another place or person.
Result makeOwnFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return failure(errno);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return failure(errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return problem(TrashCan::Problem::UnsafeTrash);
    return {};
}

// Makes the folders of a path that are missing, with `mode` (less the umask).
Result makeFolders(const QByteArray& path, mode_t mode)
{
    struct stat st {};
    if (::stat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? Result() : failure(ENOTDIR);
    const QByteArray parent = parentOf(path);
    if (parent != path) {
        const Result above = makeFolders(parent, mode);
        if (!above.ok())
            return above;
    }
    if (::mkdir(path.constData(), mode) != 0 && errno != EEXIST)
        return failure(errno);
    return {};
}

bool writeAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t written = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// Renames without replacing anything that appeared at the target meanwhile; a file system
// that cannot promise that is checked just before instead.
int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

std::vector<QByteArray> entryNames(DIR* folder)
{
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return names;
}

// Deletes the item `name` of an open folder: a file or a link itself, a folder with all it
// holds, depth first. The trash lies outside the folder the tree shows, so this walk goes by
// host names; like every walk of the program it opens each folder once and never enters a link.
int removeAt(int folderFd, const QByteArray& name)
{
    struct stat st {};
    if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(folderFd, name.constData(), 0) == 0 ? 0 : errno;
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    // The names are read whole before any goes, so that the listing is not read while it changes.
    int error = 0;
    for (const QByteArray& child : entryNames(folder))
        if ((error = removeAt(fd, child)) != 0)
            break;
    ::closedir(folder);
    if (error != 0)
        return error;
    return ::unlinkat(folderFd, name.constData(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int removePath(const QByteArray& path)
{
    const int parent = ::open(parentOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return errno;
    const int error = removeAt(parent, nameOf(path));
    ::close(parent);
    return error;
}

// The bytes of the files in a folder, at any depth; links count as themselves.
qint64 folderBytes(int folderFd)
{
    DIR* folder = ::fdopendir(folderFd);
    if (!folder) {
        ::close(folderFd);
        return 0;
    }
    qint64 total = 0;
    for (const QByteArray& name : entryNames(folder)) {
        struct stat st {};
        if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const int child = ::openat(folderFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                total += folderBytes(child);
        } else {
            total += st.st_size;
        }
    }
    ::closedir(folder);
    return total;
}

// The trash's "directorysizes" cache, kept only where some program started it: one line for
// every trashed folder, "size mtime name", replaced whole so that no reader sees half of it.
void rewriteDirectorySizes(const QByteArray& trashFolder, const QByteArray& dropName, const QByteArray& addLine)
{
    const QByteArray path = trashFolder + "/directorysizes";
    QFile file(QString::fromLocal8Bit(path));
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || !file.open(QIODevice::ReadOnly))
        return;
    QByteArray content;
    const QByteArray encoded = TrashInfo::encodePath(dropName);
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty() || (!dropName.isEmpty() && line.split(' ').value(2) == encoded))
            continue;
        content += line + '\n';
    }
    content += addLine;
    QByteArray temporary = trashFolder + "/directorysizes.XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return;
    const bool written = writeAll(fd, content);
    ::close(fd);
    if (!written || ::rename(temporary.constData(), path.constData()) != 0)
        ::unlink(temporary.constData());
}

TrashCan::Identity identityOf(const struct stat& st)
{
    TrashCan::Identity identity;
    identity.device = static_cast<quint64>(st.st_dev);
    identity.inode = static_cast<quint64>(st.st_ino);
    identity.size = static_cast<qint64>(st.st_size);
    identity.modified = static_cast<qint64>(st.st_mtim.tv_sec);
    identity.isFolder = S_ISDIR(st.st_mode);
    return identity;
}

// The info file of `path`, read only when it is a small regular file.
bool readInfo(const QByteArray& path, QByteArray& out)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= TrashInfo::MaxSize;
    out.resize(ok ? static_cast<qsizetype>(st.st_size) : 0);
    qsizetype done = 0;
    while (ok && done < out.size()) {
        const ssize_t got = ::read(fd, out.data() + done, static_cast<size_t>(out.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        ok = got > 0;
        done += ok ? got : 0;
    }
    ::close(fd);
    return ok;
}

}  // namespace

TrashCan::TrashCan(QByteArray homeTrash, QByteArray mountinfo)
    : m_homeTrash(std::move(homeTrash)), m_mountinfo(std::move(mountinfo))
{
}

QByteArray TrashCan::homeTrashFolder()
{
    QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // A relative value is to be ignored, as the base-directory rules say.
    if (!dataHome.startsWith('/'))
        dataHome = qgetenv("HOME") + "/.local/share";
    return dataHome + "/Trash";
}

QByteArray TrashCan::mountTop(quint64 device, const QByteArray& canonicalPath) const
{
    QByteArray best;
    for (const platform::MountTable::Mount& mount : platform::MountTable::parse(m_mountinfo)) {
        if (!within(canonicalPath, mount.mountPoint) || mount.mountPoint.size() <= best.size())
            continue;
        struct stat st {};
        if (::stat(mount.mountPoint.constData(), &st) == 0 && static_cast<quint64>(st.st_dev) == device)
            best = mount.mountPoint;
    }
    if (!best.isEmpty())
        return best;
    // Without a mount table that says, the highest folder on the same device is the top.
    QByteArray top = parentOf(canonicalPath);
    for (;;) {
        const QByteArray up = parentOf(top);
        struct stat st {};
        if (up == top || ::stat(up.constData(), &st) != 0 || static_cast<quint64>(st.st_dev) != device)
            return top;
        top = up;
    }
}

Result TrashCan::trashFor(quint64 device, const QByteArray& canonicalPath, Trash& out)
{
    if (const auto known = m_trashOfDevice.find(device); known != m_trashOfDevice.end()) {
        out = known->second;
        return {};
    }
    // The home trash's device is that of the nearest folder of it that exists.
    QByteArray probe = m_homeTrash;
    struct stat st {};
    while (::stat(probe.constData(), &st) != 0 && probe != "/")
        probe = parentOf(probe);
    Trash trash;
    if (static_cast<quint64>(st.st_dev) == device) {
        if (const Result made = makeFolders(parentOf(m_homeTrash), 0700); !made.ok())
            return made;
        if (const Result made = makeOwnFolder(m_homeTrash); !made.ok())
            return made;
        trash.folder = m_homeTrash;
    } else {
        trash.top = mountTop(device, canonicalPath);
        // A shared ".Trash" that the administrator made sticky holds one folder per user;
        // one that is a link or not sticky must not be used.
        const QByteArray shared = joined(trash.top, ".Trash");
        if (::lstat(shared.constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0
            && makeOwnFolder(shared + '/' + uidText()).ok())
            trash.folder = shared + '/' + uidText();
        else if (const Result made = makeOwnFolder(joined(trash.top, ".Trash-" + uidText())); made.ok())
            trash.folder = joined(trash.top, ".Trash-" + uidText());
        else
            return made.problem == Problem::UnsafeTrash ? made : problem(Problem::NoTrash, made.error);
    }
    for (const char* part : {"/files", "/info"})
        if (const Result made = makeOwnFolder(trash.folder + part); !made.ok())
            return made;
    m_trashOfDevice[device] = trash;
    out = trash;
    return {};
}

TrashCan::MoveResult TrashCan::moveToTrash(const QByteArray& hostPath)
{
    MoveResult result;
    const auto fail = [&result](const Result& why) {
        result.problem = why.problem;
        result.error = why.error;
        return result;
    };
    const QByteArray name = nameOf(hostPath);
    if (name.isEmpty() || name == "." || name == "..")
        return fail(failure(EINVAL));
    // The folder is made canonical, never the item: a link is trashed as itself.
    char* real = ::realpath(parentOf(hostPath).constData(), nullptr);
    if (!real)
        return fail(failure(errno));
    const QByteArray path = joined(QByteArray(real), name);
    std::free(real);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return fail(failure(errno));
    Trash trash;
    if (const Result found = trashFor(static_cast<quint64>(st.st_dev), path, trash); !found.ok())
        return fail(found);
    if (within(path, trash.folder) || within(trash.folder, path))
        return fail(problem(Problem::InTrash));
    const QByteArray infoText = trash.top.isEmpty() ? path : path.mid(trash.top == "/" ? 1 : trash.top.size() + 1);
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray content = TrashInfo::compose(infoText, now);
    // The info file (NAME.trashinfo) must fit a name's limit of 255 bytes, with room for a number.
    const QByteArray base = name.left(200);
    QByteArray infoPath;
    QByteArray trashedPath;
    for (int number = 1;; ++number) {
        if (number > 100000)
            return fail(failure(EEXIST));
        const QByteArray trashName = number == 1 ? base : base + '.' + QByteArray::number(number);
        infoPath = trash.folder + "/info/" + trashName + ".trashinfo";
        trashedPath = trash.folder + "/files/" + trashName;
        // The info is made first and exclusively: the name is then ours against every other
        // program trashing at the same time.
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return fail(failure(errno));
        struct stat other {};
        if (::lstat(trashedPath.constData(), &other) == 0) {
            ::close(fd);
            ::unlink(infoPath.constData());
            continue;
        }
        const bool written = writeAll(fd, content);
        const int writeError = errno;
        if (::close(fd) != 0 || !written) {
            ::unlink(infoPath.constData());
            return fail(failure(written ? errno : writeError));
        }
        const int moveError = renameNoReplace(path, trashedPath);
        if (moveError == EEXIST) {
            ::unlink(infoPath.constData());
            continue;
        }
        if (moveError != 0) {
            ::unlink(infoPath.constData());
            return fail(failure(moveError));
        }
        break;
    }
    if (S_ISDIR(st.st_mode)) {
        const int fd = ::open(trashedPath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat info {};
        if (fd >= 0 && ::stat(infoPath.constData(), &info) == 0)
            rewriteDirectorySizes(trash.folder, QByteArray(),
                                  QByteArray::number(folderBytes(fd)) + ' ' + QByteArray::number(info.st_mtim.tv_sec)
                                      + ' ' + TrashInfo::encodePath(nameOf(trashedPath)) + '\n');
        else if (fd >= 0)
            ::close(fd);
    }
    result.item.trashFolder = trash.folder;
    result.item.trashedPath = trashedPath;
    result.item.infoPath = infoPath;
    result.item.originalPath = path;
    result.item.deletionDate = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch());
    result.item.identity = identityOf(st);
    return result;
}

QList<TrashCan::Trash> TrashCan::allTrashes() const
{
    QList<Trash> candidates{{m_homeTrash, QByteArray()}};
    for (const platform::MountTable::Mount& mount : platform::MountTable::parse(m_mountinfo)) {
        if (platform::MountTable::isPseudoFileSystem(mount.fileSystemType))
            continue;
        candidates.append({joined(mount.mountPoint, ".Trash/" + uidText()), mount.mountPoint});
        candidates.append({joined(mount.mountPoint, ".Trash-" + uidText()), mount.mountPoint});
    }
    // A folder seen through two mounts (a bind mount) is one trash.
    std::set<std::pair<quint64, quint64>> seen;
    QList<Trash> trashes;
    for (const Trash& trash : candidates) {
        struct stat st {};
        if (::lstat(trash.folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        if (seen.insert({static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)}).second)
            trashes.append(trash);
    }
    return trashes;
}

QList<TrashCan::Item> TrashCan::list() const
{
    QList<Item> items;
    for (const Trash& trash : allTrashes()) {
        DIR* folder = ::opendir((trash.folder + "/info").constData());
        if (!folder)
            continue;
        for (const QByteArray& infoName : entryNames(folder)) {
            if (!infoName.endsWith(".trashinfo"))
                continue;
            const QByteArray name = infoName.chopped(10);
            Item item;
            item.trashFolder = trash.folder;
            item.infoPath = trash.folder + "/info/" + infoName;
            item.trashedPath = trash.folder + "/files/" + name;
            QByteArray content;
            TrashInfo::Info info;
            struct stat st {};
            if (name.isEmpty() || !readInfo(item.infoPath, content) || !TrashInfo::parse(content, info)
                || ::lstat(item.trashedPath.constData(), &st) != 0)
                continue;
            if (info.path.startsWith('/'))
                item.originalPath = info.path;
            else if (!trash.top.isEmpty())
                item.originalPath = joined(trash.top, info.path);
            else
                continue;  // the home trash holds absolute places only
            item.deletionDate = info.deletionDate;
            item.identity = identityOf(st);
            items.append(item);
        }
        ::closedir(folder);
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.deletionDate > b.deletionDate; });
    return items;
}

Result TrashCan::restore(const Item& item, bool replace)
{
    struct stat st {};
    if (::lstat(item.trashedPath.constData(), &st) != 0)
        return failure(errno);
    // An inode number is soon used again once its file is gone: size and time must match too.
    const Identity now = identityOf(st);
    if (item.identity.inode != 0
        && (now.device != item.identity.device || now.inode != item.identity.inode || now.size != item.identity.size
            || now.modified != item.identity.modified || now.isFolder != item.identity.isFolder))
        return problem(Problem::Changed);
    if (const Result made = makeFolders(parentOf(item.originalPath), 0777); !made.ok())
        return made;
    struct stat existing {};
    if (::lstat(item.originalPath.constData(), &existing) == 0) {
        if (!replace)
            return problem(Problem::FileSystem, FsError::AlreadyExists);
        // A file is replaced by the rename itself, so it is never gone before its successor
        // is in place; a folder, or anything of another kind than the item, goes first.
        if (S_ISDIR(existing.st_mode) || S_ISDIR(st.st_mode)) {
            if (const int error = removePath(item.originalPath); error != 0)
                return failure(error);
        }
        if (::rename(item.trashedPath.constData(), item.originalPath.constData()) != 0)
            return failure(errno);
    } else if (const int error = renameNoReplace(item.trashedPath, item.originalPath); error != 0) {
        return failure(error);
    }
    ::unlink(item.infoPath.constData());
    if (S_ISDIR(st.st_mode))
        rewriteDirectorySizes(item.trashFolder, nameOf(item.trashedPath), QByteArray());
    return {};
}

Result TrashCan::erase(const Item& item)
{
    struct stat st {};
    const bool isFolder = ::lstat(item.trashedPath.constData(), &st) == 0 && S_ISDIR(st.st_mode);
    if (const int error = removePath(item.trashedPath); error != 0 && error != ENOENT)
        return failure(error);
    // The info goes last: an item whose delete stopped half-way stays listed.
    if (::unlink(item.infoPath.constData()) != 0 && errno != ENOENT)
        return failure(errno);
    if (isFolder)
        rewriteDirectorySizes(item.trashFolder, nameOf(item.trashedPath), QByteArray());
    return {};
}

Result TrashCan::empty(QByteArray* failedPath)
{
    for (const Item& item : list()) {
        if (const Result erased = erase(item); !erased.ok()) {
            if (failedPath)
                *failedPath = item.originalPath;
            return erased;
        }
    }
    return {};
}
