#include "fileops/TrashInfo.h"

#include <QList>

namespace TrashInfo {

namespace {

bool keptAsIs(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
           || c == '.' || c == '~' || c == '/';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A path whose components could climb out of where it claims to lead.
bool hasDotComponent(const QByteArray& path)
{
    for (const QByteArray& part : path.split('/'))
        if (part == "." || part == "..")
            return true;
    return false;
}

}  // namespace

QByteArray encodePath(const QByteArray& path)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(path.size());
    for (const char c : path) {
        if (keptAsIs(c)) {
            out.append(c);
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        out.append('%');
        out.append(Digits[byte >> 4]);
        out.append(Digits[byte & 0xF]);
    }
    return out;
}

bool decodePath(const QByteArray& text, QByteArray& out)
{
    out.clear();
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != '%') {
            if (c == '\0')
                return false;
            out.append(c);
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        const int high = hexValue(text.at(i + 1));
        const int low = hexValue(text.at(i + 2));
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return false;
        out.append(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return true;
}

QByteArray dateText(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
}

QByteArray compose(const QByteArray& path, const QDateTime& deletionDate)
{
    return "[Trash Info]\nPath=" + encodePath(path) + "\nDeletionDate=" + dateText(deletionDate) + '\n';
}

bool parse(const QByteArray& content, Info& out)
{
    out = Info();
    if (content.size() > MaxSize)
        return false;
    bool inGroup = false;
    bool seenGroup = false;
    bool havePath = false;
    QByteArray date;
    for (QByteArray line : content.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith('[')) {
            // Only the first "[Trash Info]" group counts; keys of any other group are not ours.
            inGroup = !seenGroup && line == "[Trash Info]";
            seenGroup = seenGroup || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        // The first of a repeated key wins, as the desktop's key files read.
        if (line.startsWith("Path=") && !havePath) {
            if (!decodePath(line.mid(5), out.path))
                return false;
            havePath = true;
        } else if (line.startsWith("DeletionDate=") && date.isEmpty()) {
            date = line.mid(13);
        }
    }
    if (!havePath || out.path.isEmpty() || hasDotComponent(out.path))
        return false;
    out.deletionDate = QDateTime::fromString(QString::fromLatin1(date), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    return true;
}

}  // namespace TrashInfo
