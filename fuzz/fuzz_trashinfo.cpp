// Feeds arbitrary bytes to the reader of ".trashinfo" files, which any program sharing the
// trash may have written. What it accepts must be written back and read again to the same path.
#include "fileops/TrashInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TrashInfo::Info info;
    if (TrashInfo::parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), info)) {
        TrashInfo::Info again;
        if (!TrashInfo::parse(TrashInfo::compose(info.path, QDateTime::currentDateTime()), again)
            || again.path != info.path)
            std::abort();
    }
    return 0;
}
