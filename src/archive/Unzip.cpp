#include "archive/Unzip.h"

#include "archive/ArchiveFile.h"
#include "archive/EntryData.h"
#include "archive/EntryName.h"
#include "jobs/JobContext.h"
#include "platform/FileSystem.h"
#include "platform/PhonePath.h"

#include <QFile>

#include <algorithm>
#include <memory>
#include <vector>

using platform::DirEntry;
using platform::FsError;
using platform::OpenFolder;

namespace {

// The folders of the entry before: the next entry usually lies in the same folder, which is
// then not looked up again.
class FolderChain {
public:
    explicit FolderChain(platform::FileSystem& fileSystem, const OpenFolder& root)
        : m_fileSystem(fileSystem), m_root(root)
    {
    }

    // The open folder for `names` below the root, made where missing; a file or a link in
    // the way is no folder (NotAFolder), and no link is ever gone through.
    FsError reach(const QStringList& names, const OpenFolder*& out)
    {
        qsizetype same = 0;
        while (same < names.size() && same < static_cast<qsizetype>(m_chain.size())
               && m_names.at(same) == names.at(same))
            ++same;
        m_chain.resize(static_cast<size_t>(same));
        m_names = m_names.mid(0, same);
        for (qsizetype i = same; i < names.size(); ++i) {
            const OpenFolder& parent = i == 0 ? m_root : *m_chain.back();
            DirEntry existing;
            if (m_fileSystem.entryAt(parent, names.at(i), existing) != FsError::None) {
                if (const FsError error = m_fileSystem.createFolderAt(parent, names.at(i));
                    error != FsError::None && error != FsError::AlreadyExists)
                    return error;
            }
            auto folder = std::make_unique<OpenFolder>();
            if (const FsError error = m_fileSystem.openChild(parent, names.at(i), *folder); error != FsError::None)
                return error;
            m_chain.push_back(std::move(folder));
            m_names << names.at(i);
        }
        out = names.isEmpty() ? &m_root : m_chain.back().get();
        return FsError::None;
    }

private:
    platform::FileSystem& m_fileSystem;
    const OpenFolder& m_root;
    std::vector<std::unique_ptr<OpenFolder>> m_chain;
    QStringList m_names;
};

// The first free name for a file in `folder`: the name itself, else "1_ name", "2_ name" ...
QString freeName(platform::FileSystem& fileSystem, const OpenFolder& folder, const QString& name)
{
    DirEntry existing;
    QString candidate = name;
    // Only a name that is there is taken; one that cannot be looked up at all (no host form)
    // is left for the creation to refuse.
    for (int number = 1; fileSystem.entryAt(folder, candidate, existing) == FsError::None; ++number)
        candidate = QStringLiteral("%1_ %2").arg(number).arg(name);
    return candidate;
}

// Unpacks the file entry whose local header is at `offset` into `folder` under a free form of
// `name`. The checksum is known only once the whole entry has been read: until then the file
// has no name, and one found wrong never gets it. Cancelled when the job was stopped.
FsError writeEntryFile(platform::FileSystem& fileSystem, QFile& archiveFile, qint64 leading, qint64 offset,
                       const OpenFolder& folder, const QString& name, JobContext* context)
{
    EntryData data;
    FsError error = EntryData::open(archiveFile, leading, offset, data);
    if (error != FsError::None)
        return error;
    std::unique_ptr<platform::NewFile> out;
    error = fileSystem.createFileAt(folder, freeName(fileSystem, folder, name), out);
    if (error == FsError::None)
        error = data.unpack(
            [&](const char* bytes, qint64 size) {
                if (context)
                    context->bytesDone += size;
                return out->write(bytes, size);
            },
            [&] { return context && context->stopRequested(); });
    if (error == FsError::None)
        error = out->commit();
    return error;
}

}  // namespace

Unzip::Result Unzip::extract(platform::FileSystem& fileSystem, const QByteArray& archivePath, const OpenFolder& target,
                             JobContext* context, const std::vector<bool>* only)
{
    Result result;
    ArchiveFile archive;
    switch (archive.open(archivePath)) {
    case ArchiveFile::Opened::Yes: break;
    case ArchiveFile::Opened::CannotOpen:
        result.outcome = Outcome::CannotOpen;
        result.openError = archive.openError();
        return result;
    case ArchiveFile::Opened::NoEntries: result.outcome = Outcome::NoEntries; return result;
    }
    // Entries left out by the caller's choice are not counted: the totals are of what was asked.
    const auto chosen = [only](qint64 index) {
        return !only || (index < static_cast<qint64>(only->size()) && (*only)[static_cast<size_t>(index)]);
    };
    result.entries = only ? static_cast<qint64>(std::count(only->begin(), only->end(), true)) : archive.entryCount();
    if (context)
        context->itemsTotal = result.entries;

    FolderChain folders(fileSystem, target);
    const auto skip = [&](const QString& name, FsError error) {
        if (result.skipped++ == 0) {
            result.firstSkipped = name;
            result.firstError = error;
        }
    };
    qint64 index = 0;
    for (bool more = true; more; more = archive.next(), ++index) {
        if (context && context->stopRequested()) {
            result.outcome = Outcome::Stopped;
            return result;
        }
        if (!chosen(index))
            continue;
        if (context)
            ++context->itemsDone;
        ArchiveFile::Entry entry;
        if (!archive.current(entry)) {
            skip(QString(), FsError::IoError);
            continue;
        }
        const QString& name = entry.name;
        const EntryName::Placement placement = EntryName::place(name);
        if (context)
            context->setCurrentItem(name);
        if (placement.isEmpty())
            continue;  // a name with nothing left to place ("/", "../")
        const OpenFolder* folder = nullptr;
        if (const FsError error = folders.reach(placement.folders, folder); error != FsError::None) {
            skip(name, error);
            continue;
        }
        if (placement.isFolder) {
            ++result.written;
            continue;
        }
        const FsError error = writeEntryFile(fileSystem, archive.file(), archive.leading(), archive.currentRecord(),
                                             *folder, placement.file, context);
        if (error == FsError::Cancelled) {
            result.outcome = Outcome::Stopped;
            return result;
        }
        if (error != FsError::None) {
            skip(name, error);
            continue;
        }
        ++result.written;
    }
    // A directory that breaks off part-way leaves the entries after it unread: they count.
    if (archive.brokeOff())
        skip(QString(), FsError::IoError);
    return result;
}
