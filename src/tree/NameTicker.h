#pragma once

#include <QtGlobal>

// How the name of the current row scrolls when it is wider than the row, as on a phone: it rests
// for a second, moves left at an even pace until its end shows, rests there, snaps back and
// starts again. Only the time decides where it stands, so a paint at any moment agrees with the
// timer. Holds no widget.
namespace NameTicker {

// The rest before the name moves, after the cursor has come to the row and after each snap back.
constexpr qint64 RestMs = 1000;
// Slow enough to read while it moves.
constexpr int PixelsPerSecond = 35;
// The rest with the end of the name in view.
constexpr qint64 EndRestMs = 1000;

// How far (in pixels, 0 to `overflow`) the name has moved `elapsedMs` after the cursor came to
// rest on it, when it is `overflow` pixels wider than its place; 0 for a name that fits.
int offsetAt(qint64 elapsedMs, int overflow);
// How long after `elapsedMs` the offset changes next: when the timer is to wake.
qint64 nextChangeAfter(qint64 elapsedMs, int overflow);

}  // namespace NameTicker
