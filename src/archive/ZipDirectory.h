#pragma once

#include "platform/FsError.h"

#include <QByteArray>
#include <QString>

#include <vector>

class JobContext;

// The entries of an archive as the tree they unpack into, read from the archive's directory
// alone (no entry's data) through the same reader and name rules as unpacking: each entry sits
// where unpacking places it ("../x" as "x", "/etc/x" under "etc", "a\b" under "a"), folders
// implied by the paths are folders too, and a name with nothing left to place ("/", "..") is
// left out, as unpacking makes nothing of it. Read on a job's worker; widget-free.
class ZipDirectory {
public:
    enum class Outcome {
        Done,
        CannotOpen,  // not a ZIP archive, or unreadable (openError says why, when it was the file)
        NoEntries,   // an archive without a first entry
        Stopped,
    };

    // One row of the tree. Kept small: an archive may hold hundreds of thousands of entries.
    struct Node {
        QString name;         // one component of the placed path; empty for the root
        quint64 size = 0;     // unpacked size of a file
        quint32 dosTime = 0;  // the entry's date and time in the DOS form; 0 when it has none
        qint32 parent = -1;
        qint32 entry = -1;      // the entry's place in the directory; -1 for a folder only implied
        qint32 firstChild = 0;  // into the children of all folders, in their order
        qint32 childCount = 0;
        qint32 row = 0;  // its place among its parent's children
        bool isFolder = false;
    };
    static constexpr int Root = 0;

    // Reads the directory of the archive at the host path `archive`; `context` (may be null)
    // gets the progress and the stop flag.
    Outcome read(const QByteArray& archive, JobContext* context);
    platform::FsError openError() const { return m_openError; }

    // Entries walked in the directory.
    qint64 entryCount() const { return m_entryCount; }
    // Entries whose record could not be read, and those after a directory that breaks off and
    // the end record still counts.
    qint64 unreadableCount() const { return m_unreadable; }

    int nodeCount() const { return static_cast<int>(m_nodes.size()); }
    const Node& node(int index) const { return m_nodes[static_cast<size_t>(index)]; }
    // The child at `row` of the folder node `folder`; children are sorted as a folder's listing
    // is: folders first, then by name without regard to case.
    int child(int folder, int row) const { return m_children[static_cast<size_t>(node(folder).firstChild + row)]; }

    // Which entries (by their place in the directory) `nodes` and everything below them hold.
    std::vector<bool> entriesUnder(const std::vector<int>& nodes) const;

private:
    void sortChildren();

    std::vector<Node> m_nodes;
    std::vector<qint32> m_children;
    platform::FsError m_openError = platform::FsError::None;
    qint64 m_entryCount = 0;
    qint64 m_unreadable = 0;
};
