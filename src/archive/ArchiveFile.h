#pragma once

#include "platform/FsError.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

// An archive's file opened for the ZIP library and walked along its directory, one entry at a
// time: what unpacking and the look inside an archive both read, so that both see the same
// entries under the same names. Only the directory's records are read here, never an entry's
// data. Widget-free.
class ArchiveFile {
public:
    enum class Opened {
        Yes,         // positioned on the first entry
        CannotOpen,  // not a ZIP archive, or unreadable (openError says why, when it was the file)
        NoEntries,   // an archive without a first entry
    };

    // What the directory says of the entry at hand.
    struct Entry {
        QString name;         // decoded as EntryName::decode reads it, before placement
        quint64 size = 0;     // unpacked size, 64-bit where the record holds its ZIP64 field
        quint32 dosTime = 0;  // the record's date and time, in the DOS form (local time)
    };

    ArchiveFile();
    ~ArchiveFile();
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    // `hostPath` is read only when it is a regular file (a link there is followed), and the
    // open never waits.
    [[nodiscard]] Opened open(const QByteArray& hostPath);
    // Why the file itself could not be opened (NotRegularFile for a named pipe, a device or a
    // socket); None when it opened but held no archive.
    platform::FsError openError() const { return m_openError; }

    // Entries the archive's end record counts.
    qint64 entryCount() const { return m_entryCount; }

    // The entry at hand; false when its record cannot be read.
    [[nodiscard]] bool current(Entry& out);
    // Where the entry at hand's directory record starts, as the ZIP library counts.
    qint64 currentRecord() const;
    // Steps to the next entry; false at the end of the directory, or where it breaks off
    // (brokeOff() then tells).
    [[nodiscard]] bool next();
    bool brokeOff() const { return m_brokeOff; }

    // The file and its leading bytes, for reading an entry's data (EntryData).
    QFile& file() { return m_file; }
    qint64 leading() const { return m_leading; }

private:
    struct Input;
    QFile m_file;
    std::unique_ptr<Input> m_input;
    void* m_archive = nullptr;  // the ZIP library's handle
    platform::FsError m_openError = platform::FsError::None;
    qint64 m_entryCount = 0;
    qint64 m_leading = 0;
    bool m_brokeOff = false;
    QByteArray m_nameBuffer;
    QByteArray m_extraBuffer;
};
