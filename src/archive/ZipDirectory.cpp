#include "archive/ZipDirectory.h"

#include "archive/ArchiveFile.h"
#include "archive/EntryName.h"
#include "jobs/JobContext.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace {

// The stop flag is looked at, and the progress told, once per this many entries.
constexpr qint64 StepsPerLook = 1024;

// Names without regard to case, as QString::compare does, but with the ASCII start of the two
// names (most names are ASCII) compared here: Qt folds every character through its tables,
// which costs most of the sorting of a folder of 100,000 names.
int compareWithoutCase(const QString& a, const QString& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x >= 0x80 || y >= 0x80)
            return QStringView(a).mid(i).compare(QStringView(b).mid(i), Qt::CaseInsensitive);
        const char16_t foldedX = x >= u'A' && x <= u'Z' ? char16_t(x + 32) : x;
        const char16_t foldedY = y >= u'A' && y <= u'Z' ? char16_t(y + 32) : y;
        if (foldedX != foldedY)
            return foldedX < foldedY ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

}  // namespace

ZipDirectory::Outcome ZipDirectory::read(const QByteArray& archivePath, JobContext* context)
{
    m_nodes.assign(1, Node{});
    m_nodes.front().isFolder = true;
    m_children.clear();
    m_entryCount = 0;
    m_unreadable = 0;
    ArchiveFile archive;
    switch (archive.open(archivePath)) {
    case ArchiveFile::Opened::Yes: break;
    case ArchiveFile::Opened::CannotOpen: m_openError = archive.openError(); return Outcome::CannotOpen;
    case ArchiveFile::Opened::NoEntries: return Outcome::NoEntries;
    }
    if (context)
        context->itemsTotal = archive.entryCount();
    // A node for each entry, as the end record counts them (a damaged count is not trusted
    // beyond what a directory of the file's size could hold: 46 bytes a record).
    m_nodes.reserve(static_cast<size_t>(std::min(archive.entryCount(), archive.file().size() / 46)) + 1);

    // Folders by their placed path ("a/b"); the folders of the entry before are kept, since the
    // next entry usually lies in the same folder.
    QHash<QString, qint32> folderByPath;
    QStringList chainNames;
    QStringList chainPaths;
    std::vector<qint32> chain;
    const auto folderOf = [&](const QStringList& names) {
        qsizetype same = 0;
        while (same < names.size() && same < chainNames.size() && chainNames.at(same) == names.at(same))
            ++same;
        chainNames.resize(same);
        chainPaths.resize(same);
        chain.resize(static_cast<size_t>(same));
        for (qsizetype i = same; i < names.size(); ++i) {
            const QString path = i == 0 ? names.at(i) : chainPaths.at(i - 1) + u'/' + names.at(i);
            qint32& found = folderByPath[path];
            if (found == 0) {
                found = static_cast<qint32>(m_nodes.size());
                Node folder;
                folder.name = names.at(i);
                folder.parent = chain.empty() ? Root : chain.back();
                folder.isFolder = true;
                m_nodes.push_back(std::move(folder));
            }
            chainNames << names.at(i);
            chainPaths << path;
            chain.push_back(found);
        }
        return chain.empty() ? qint32(Root) : chain.back();
    };

    for (bool more = true; more; more = archive.next()) {
        const qint64 index = m_entryCount++;
        if (index % StepsPerLook == 0 && context) {
            if (context->stopRequested())
                return Outcome::Stopped;
            context->itemsDone = index;
        }
        ArchiveFile::Entry entry;
        if (!archive.current(entry)) {
            ++m_unreadable;
            continue;
        }
        const EntryName::Placement placement = EntryName::place(entry.name);
        if (placement.isEmpty())
            continue;
        const qint32 folder = folderOf(placement.folders);
        if (placement.isFolder) {
            // The folder is shown once, however many entries name it; the first gives its date.
            Node& shown = m_nodes[static_cast<size_t>(folder)];
            if (shown.entry < 0) {
                shown.entry = static_cast<qint32>(index);
                shown.dosTime = entry.dosTime;
            }
            continue;
        }
        Node file;
        file.name = placement.file;
        file.size = entry.size;
        file.dosTime = entry.dosTime;
        file.parent = folder;
        file.entry = static_cast<qint32>(index);
        m_nodes.push_back(std::move(file));
    }
    if (archive.brokeOff())
        m_unreadable += std::max<qint64>(1, archive.entryCount() - m_entryCount);
    if (context)
        context->itemsDone = m_entryCount;
    sortChildren();
    return Outcome::Done;
}

void ZipDirectory::sortChildren()
{
    // Every node but the root, grouped by parent in one pass (in the directory's order within a
    // group), then each group put in the order of a listing; the directory's order decides
    // between equal names. Archives are mostly written in that order already, which is checked
    // before any group is sorted.
    for (size_t index = 1; index < m_nodes.size(); ++index)
        ++m_nodes[static_cast<size_t>(m_nodes[index].parent)].childCount;
    qint32 slot = 0;
    for (Node& node : m_nodes) {
        node.firstChild = slot;
        slot += node.childCount;
        node.childCount = 0;
    }
    m_children.resize(m_nodes.size() - 1);
    for (size_t index = 1; index < m_nodes.size(); ++index) {
        Node& parent = m_nodes[static_cast<size_t>(m_nodes[index].parent)];
        m_children[static_cast<size_t>(parent.firstChild + parent.childCount++)] = static_cast<qint32>(index);
    }
    const auto before = [this](qint32 left, qint32 right) {
        const Node& a = m_nodes[static_cast<size_t>(left)];
        const Node& b = m_nodes[static_cast<size_t>(right)];
        if (a.isFolder != b.isFolder)
            return a.isFolder;
        if (const int order = compareWithoutCase(a.name, b.name); order != 0)
            return order < 0;
        if (const int order = a.name.compare(b.name); order != 0)
            return order < 0;
        return left < right;
    };
    for (const Node& folder : m_nodes) {
        const auto first = m_children.begin() + folder.firstChild;
        const auto last = first + folder.childCount;
        if (!std::is_sorted(first, last, before))
            std::sort(first, last, before);
        for (auto at = first; at != last; ++at)
            m_nodes[static_cast<size_t>(*at)].row = static_cast<qint32>(at - first);
    }
}

std::vector<bool> ZipDirectory::entriesUnder(const std::vector<int>& nodes) const
{
    std::vector<bool> chosen(static_cast<size_t>(m_entryCount), false);
    std::vector<int> waiting(nodes.begin(), nodes.end());
    while (!waiting.empty()) {
        const Node& at = node(waiting.back());
        waiting.pop_back();
        if (at.entry >= 0)
            chosen[static_cast<size_t>(at.entry)] = true;
        for (int row = 0; row < at.childCount; ++row)
            waiting.push_back(m_children[static_cast<size_t>(at.firstChild + row)]);
    }
    return chosen;
}
