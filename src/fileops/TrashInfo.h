#pragma once

#include <QByteArray>
#include <QDateTime>

// The ".trashinfo" file that the desktop's trash keeps beside every trashed item: where the
// item was and when it was trashed. Pure functions over bytes, since the files come from any
// program that shares the trash.
namespace TrashInfo {

struct Info {
    // The original place as the file holds it, decoded to host bytes: absolute for the home
    // trash, relative to the top of its mount for a trash at the top of a mount.
    QByteArray path;
    // Local time; invalid when the file has none or one that cannot be read, which still
    // leaves the item restorable.
    QDateTime deletionDate;
};

// Percent-encodes host bytes as trash-cli and the desktops do (RFC 2396): letters, digits,
// "-_.~" and "/" stay, every other byte becomes "%XX".
QByteArray encodePath(const QByteArray& path);
// The bytes of a percent-encoded path; false for a broken escape or an encoded NUL.
[[nodiscard]] bool decodePath(const QByteArray& text, QByteArray& out);

// "YYYY-MM-DDThh:mm:ss" of a local time.
QByteArray dateText(const QDateTime& time);

// The whole file for an item at `path` (host bytes, as it goes into Path=).
QByteArray compose(const QByteArray& path, const QDateTime& deletionDate);

// Reads a file's content. False when it is no trash info: no "[Trash Info]" group, no Path
// in it, or a Path that is empty, badly encoded, holds a NUL or a "." or ".." component (which
// would lead a restore somewhere other than where the item was). Files larger than
// MaxSize are refused unread.
constexpr qsizetype MaxSize = 64 * 1024;
[[nodiscard]] bool parse(const QByteArray& content, Info& out);

}  // namespace TrashInfo
