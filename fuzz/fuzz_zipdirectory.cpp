// Reads arbitrary bytes as a ZIP archive's directory, as "View contents..." does: whatever the
// bytes, it must end, and the tree it gives must hold together (each row under its parent at
// its place, names that are single components, entries within the directory).
#include "archive/ZipDirectory.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    QFile archive(folder.filePath(QStringLiteral("a.zip")));
    if (!archive.open(QIODevice::WriteOnly))
        return 0;
    archive.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    archive.close();

    ZipDirectory directory;
    if (directory.read(QFile::encodeName(archive.fileName()), nullptr) != ZipDirectory::Outcome::Done)
        return 0;
    std::vector<int> top;
    for (int node = 1; node < directory.nodeCount(); ++node) {
        const ZipDirectory::Node& at = directory.node(node);
        if (at.parent < 0 || at.parent >= directory.nodeCount() || !directory.node(at.parent).isFolder)
            std::abort();
        if (directory.child(at.parent, at.row) != node)
            std::abort();
        if (at.name.isEmpty() || at.name == u"." || at.name == u".." || at.name.contains(u'/')
            || at.name.contains(u'\\'))
            std::abort();
        if (at.entry >= directory.entryCount())
            std::abort();
        if (at.parent == ZipDirectory::Root)
            top.push_back(node);
    }
    const std::vector<bool> all = directory.entriesUnder(top);
    if (static_cast<qint64>(all.size()) != directory.entryCount())
        std::abort();
    return 0;
}
