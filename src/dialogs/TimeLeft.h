#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <optional>

// The speed of a long task and the time it has left, as its progress page shows them in one
// line ("2.40 MB/s, 1:12 left"). Fed samples of how much is done; the speed is measured over the
// last few seconds, not since the start, so that it follows a change of pace, and over several
// seconds, not between two samples, so that a burst does not make the figure jump. Nothing is
// shown before the task has run for two seconds, when a first figure would mostly be noise.
// Holds no widget.
class TimeLeft {
public:
    // What the work counts: bytes ("2.40 MB/s") or items ("120 items/s").
    enum class Counting { Bytes, Items };

    // How long a task runs before its speed is shown.
    static constexpr qint64 ShowAfterMs = 2000;
    // The span of the samples the speed is measured over.
    static constexpr qint64 WindowMs = 5000;
    // Samples closer together than this are taken as one, so that a page refreshed very often
    // keeps a short list.
    static constexpr qint64 SampleSpacingMs = 50;

    explicit TimeLeft(Counting counting = Counting::Bytes) : m_counting(counting) {}

    Counting counting() const { return m_counting; }
    // `elapsedMs` is the time since the task started, never less than that of the sample
    // before; `total` is 0 or less while it is not known. A count that goes back (a new
    // sender, a new file) starts the measurement afresh.
    void sample(qint64 elapsedMs, qint64 done, qint64 total);
    // Forgets every sample and the time, for a measurement whose elapsed time starts again
    // from zero.
    void clear();

    // How much is done each second, once the task has run long enough to tell.
    std::optional<double> perSecond() const;
    // The whole seconds still needed at that speed; nothing while the total is not known or
    // the work stands still.
    std::optional<qint64> secondsLeft() const;
    // The line the page shows; empty until there is a speed to show.
    QString text() const;

    // "m:ss" under an hour, "h:mm:ss" from an hour on.
    static QString durationText(qint64 seconds);

    // The time the progress pages read, in milliseconds of a steady clock. Tests set a clock
    // of their own so that they need not wait for seconds to pass; an empty one restores the
    // steady clock. Read and set on the user-interface thread only.
    using Clock = std::function<qint64()>;
    static qint64 now();
    static void setClock(Clock clock);

private:
    struct Sample {
        qint64 ms;
        qint64 done;
    };
    Counting m_counting;
    std::deque<Sample> m_samples;
    qint64 m_total = 0;
    qint64 m_latestMs = 0;
};
