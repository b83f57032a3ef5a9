#include "tree/NameTicker.h"

#include <algorithm>

namespace NameTicker {

namespace {

// The time the name takes to move over its whole overflow.
qint64 travelMs(int overflow) { return (qint64(overflow) * 1000 + PixelsPerSecond - 1) / PixelsPerSecond; }

qint64 cycleMs(int overflow) { return RestMs + travelMs(overflow) + EndRestMs; }

}  // namespace

int offsetAt(qint64 elapsedMs, int overflow)
{
    if (overflow <= 0 || elapsedMs < RestMs)
        return 0;
    const qint64 inCycle = elapsedMs % cycleMs(overflow);
    if (inCycle < RestMs)
        return 0;
    const qint64 moved = (inCycle - RestMs) * PixelsPerSecond / 1000;
    return static_cast<int>(std::min<qint64>(moved, overflow));
}

qint64 nextChangeAfter(qint64 elapsedMs, int overflow)
{
    if (overflow <= 0)
        return RestMs;
    const qint64 cycle = cycleMs(overflow);
    const qint64 inCycle = std::max<qint64>(0, elapsedMs) % cycle;
    // The first pixel of the move comes a little after the rest.
    const qint64 firstPixelMs = (1000 + PixelsPerSecond - 1) / PixelsPerSecond;
    if (inCycle < RestMs)
        return RestMs - inCycle + firstPixelMs;
    const qint64 moving = inCycle - RestMs;
    if (moving < travelMs(overflow)) {
        // The moment the next whole pixel is reached.
        const qint64 pixel = moving * PixelsPerSecond / 1000 + 1;
        const qint64 at = (pixel * 1000 + PixelsPerSecond - 1) / PixelsPerSecond;
        return std::max<qint64>(1, at - moving);
    }
    return cycle - inCycle;
}

}  // namespace NameTicker
