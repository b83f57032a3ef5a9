#include "archive/ArchiveFile.h"

#include "archive/EntryData.h"
#include "archive/EntryName.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include <ioapi.h>
#include <unzip.h>

#include <unistd.h>

using platform::FsError;

// The archive's file as the ZIP library's input: it reads through the one handle that was
// checked to be a regular file, never opening the path again (a name can be swapped for a
// named pipe in between). The library looks for the end record only in the last 65,535 bytes,
// so one followed by a comment of the greatest length would not be found: it is shown the
// file as ending with that record, the comment (which it is never asked for) left out.
struct ArchiveFile::Input {
    // The library reads the directory a few bytes at a time; it is served from a window of the
    // file read in one go, and every read leaves the file's own position where it is.
    static constexpr qint64 Window = 64 * 1024;

    QFile& file;
    qint64 end = 0;
    qint64 position = 0;
    bool failed = false;
    QByteArray window{};
    qint64 windowAt = -1;

    qint64 read(char* data, qint64 want)
    {
        qint64 got = 0;
        while (got < want) {
            const qint64 at = position + got;
            if (windowAt < 0 || at < windowAt || at >= windowAt + window.size()) {
                if (want - got >= Window)
                    break;  // a large read goes to the file itself
                window.resize(std::min<qint64>(Window, end - at));
                const ssize_t count = ::pread(file.handle(), window.data(), static_cast<size_t>(window.size()),
                                              static_cast<off_t>(at));
                if (count < 0) {
                    if (errno == EINTR)
                        continue;
                    windowAt = -1;
                    return -1;
                }
                window.truncate(count);
                windowAt = at;
                if (count == 0)
                    return got;
            }
            const qint64 take = std::min<qint64>(want - got, windowAt + window.size() - at);
            std::copy_n(window.constData() + (at - windowAt), take, data + got);
            got += take;
        }
        while (got < want) {
            const ssize_t count = ::pread(file.handle(), data + got, static_cast<size_t>(want - got),
                                          static_cast<off_t>(position + got));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return -1;
            if (count == 0)
                break;
            got += count;
        }
        return got;
    }

    zlib_filefunc64_def functions()
    {
        zlib_filefunc64_def io{};
        io.opaque = this;
        io.zopen64_file = [](voidpf opaque, const void*, int) -> voidpf { return opaque; };
        io.zread_file = [](voidpf opaque, voidpf, void* data, uLong size) -> uLong {
            auto* self = static_cast<Input*>(opaque);
            const qint64 want = std::min<qint64>(static_cast<qint64>(size), self->end - self->position);
            if (want <= 0)
                return 0;
            // The directory is read a few bytes at a time, nearly always from the window.
            if (const qint64 at = self->position - self->windowAt;
                self->windowAt >= 0 && at >= 0 && at + want <= self->window.size()) {
                std::copy_n(self->window.constData() + at, want, static_cast<char*>(data));
                self->position += want;
                return static_cast<uLong>(want);
            }
            const qint64 got = self->read(static_cast<char*>(data), want);
            if (got < 0) {
                self->failed = true;
                return 0;
            }
            self->position += got;
            return static_cast<uLong>(got);
        };
        io.zwrite_file = [](voidpf, voidpf, const void*, uLong) -> uLong { return 0; };
        io.ztell64_file = [](voidpf opaque, voidpf) -> ZPOS64_T {
            return static_cast<ZPOS64_T>(static_cast<Input*>(opaque)->position);
        };
        // The offset is unsigned, but the library moves back with it too (a step from the
        // current place that wrapped around), as fseeko would take it: it is read as signed.
        io.zseek64_file = [](voidpf opaque, voidpf, ZPOS64_T offset, int origin) -> long {
            auto* self = static_cast<Input*>(opaque);
            const qint64 base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                                : origin == ZLIB_FILEFUNC_SEEK_END ? self->end
                                                                   : self->position;
            const auto step = static_cast<qint64>(offset);
            if ((step > 0 && base > std::numeric_limits<qint64>::max() - step) || base + step < 0)
                return -1;
            self->position = base + step;
            return 0;
        };
        io.zclose_file = [](voidpf, voidpf) -> int { return 0; };
        io.zerror_file = [](voidpf opaque, voidpf) -> int { return static_cast<Input*>(opaque)->failed ? 1 : 0; };
        return io;
    }
};

namespace {

constexpr quint64 Marker32 = 0xFFFFFFFFu;

unzFile handle(void* archive) { return static_cast<unzFile>(archive); }

// An archive that holds no entry at all is a lone end-of-directory record, which the ZIP
// library may refuse to open: it is told apart from a file that is no archive.
bool isEmptyArchive(QFile& file)
{
    const qint64 end = EntryData::endRecord(file);
    if (end < 0 || !file.seek(end))
        return false;
    const QByteArray record = file.read(22);
    return record.size() == 22 && record.at(10) == 0 && record.at(11) == 0;
}

// The unpacked size of a record whose 32-bit field holds the ZIP64 marker: the ZIP library
// Debian ships hands the marker on, and the size stands first in the ZIP64 extra field. Every
// length is checked against what is left; a field that is not there leaves the marker.
quint64 fullSize(quint64 size, const QByteArray& extra)
{
    if (size != Marker32)
        return size;
    for (qsizetype at = 0; at + 4 <= extra.size();) {
        const auto byte = [&](qsizetype i) { return static_cast<quint64>(static_cast<quint8>(extra.at(i))); };
        const quint64 id = byte(at) | byte(at + 1) << 8;
        const auto length = static_cast<qsizetype>(byte(at + 2) | byte(at + 3) << 8);
        if (id == 0x0001 && length >= 8 && at + 4 + 8 <= extra.size()) {
            quint64 value = 0;
            for (int i = 7; i >= 0; --i)
                value = value << 8 | byte(at + 4 + i);
            return value;
        }
        at += 4 + length;
    }
    return size;
}

}  // namespace

ArchiveFile::ArchiveFile() = default;

ArchiveFile::~ArchiveFile()
{
    if (m_archive)
        unzClose(handle(m_archive));
}

ArchiveFile::Opened ArchiveFile::open(const QByteArray& hostPath)
{
    // The user pointed at the archive, so a link there is followed; but only a regular file is
    // read, and the open never waits (a named pipe would hold it until a writer came).
    m_openError = platform::openRegularFile(hostPath, platform::Links::Follow, m_file);
    if (m_openError != FsError::None)
        return Opened::CannotOpen;
    const qint64 endRecord = EntryData::endRecord(m_file);
    m_input.reset(new Input{m_file, endRecord >= 0 ? endRecord + 22 : m_file.size()});
    zlib_filefunc64_def io = m_input->functions();
    m_archive = unzOpen2_64("", &io);
    if (!m_archive)
        return isEmptyArchive(m_file) ? Opened::NoEntries : Opened::CannotOpen;
    m_leading = EntryData::leadingBytes(m_file);
    unz_global_info64 global;
    if (unzGetGlobalInfo64(handle(m_archive), &global) != UNZ_OK || unzGoToFirstFile(handle(m_archive)) != UNZ_OK)
        return Opened::NoEntries;
    m_entryCount = static_cast<qint64>(global.number_entry);
    return Opened::Yes;
}

bool ArchiveFile::current(Entry& out)
{
    // Buffers that hold the longest name and extra field a record can have (their lengths are
    // 16 bits), so that one call reads the record whole and no name is cut short.
    if (m_nameBuffer.isEmpty()) {
        m_nameBuffer.resize(0x10000);
        m_extraBuffer.resize(0x10000);
    }
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(handle(m_archive), &info, m_nameBuffer.data(), static_cast<uLong>(m_nameBuffer.size()),
                                m_extraBuffer.data(), static_cast<uLong>(m_extraBuffer.size()), nullptr, 0)
            != UNZ_OK
        || info.size_filename > 0xFFFF || info.size_file_extra > 0xFFFF)
        return false;
    const QByteArray stored = m_nameBuffer.left(static_cast<qsizetype>(info.size_filename));
    const QByteArray extra = m_extraBuffer.left(static_cast<qsizetype>(info.size_file_extra));
    out.name = EntryName::decode(stored, static_cast<quint16>(info.flag), extra);
    out.size = fullSize(static_cast<quint64>(info.uncompressed_size), extra);
    out.dosTime = static_cast<quint32>(info.dosDate);
    return true;
}

qint64 ArchiveFile::currentRecord() const { return static_cast<qint64>(unzGetOffset64(handle(m_archive))); }

bool ArchiveFile::next()
{
    const int step = unzGoToNextFile(handle(m_archive));
    // A directory that breaks off part-way leaves the entries after it unread.
    m_brokeOff = step != UNZ_OK && step != UNZ_END_OF_LIST_OF_FILE;
    return step == UNZ_OK;
}
