#include "dialogs/TimeLeft.h"

#include "resources/SizeText.h"
#include "resources/UnnumberedTexts.h"

#include <QLocale>

#include <chrono>
#include <cmath>

namespace {

TimeLeft::Clock& testClock()
{
    static TimeLeft::Clock clock;
    return clock;
}

// A measurement needs some span of its own: right after a fresh start two close samples would
// give a figure of pure noise.
constexpr qint64 ShortestSpanMs = 1000;

}  // namespace

void TimeLeft::sample(qint64 elapsedMs, qint64 done, qint64 total)
{
    m_total = total;
    m_latestMs = std::max(m_latestMs, elapsedMs);
    if (!m_samples.empty() && done < m_samples.back().done)
        m_samples.clear();
    // The newest sample replaces the one before it when that one came too soon after its own
    // predecessor: the list then holds about one sample each SampleSpacingMs, however often
    // the page asks.
    if (m_samples.size() >= 2 && m_samples.back().ms - m_samples[m_samples.size() - 2].ms < SampleSpacingMs)
        m_samples.back() = {m_latestMs, done};
    else
        m_samples.push_back({m_latestMs, done});
    // The oldest sample kept is the last one at or before the window's start, so that the
    // measurement spans the whole window once the task has run that long.
    while (m_samples.size() >= 2 && m_samples[1].ms <= m_latestMs - WindowMs)
        m_samples.pop_front();
}

void TimeLeft::clear()
{
    m_samples.clear();
    m_total = 0;
    m_latestMs = 0;
}

std::optional<double> TimeLeft::perSecond() const
{
    if (m_latestMs < ShowAfterMs || m_samples.size() < 2)
        return std::nullopt;
    const Sample& first = m_samples.front();
    const Sample& last = m_samples.back();
    const qint64 span = last.ms - first.ms;
    if (span < ShortestSpanMs)
        return std::nullopt;
    return double(last.done - first.done) * 1000.0 / double(span);
}

std::optional<qint64> TimeLeft::secondsLeft() const
{
    const std::optional<double> rate = perSecond();
    if (!rate || m_total <= 0 || m_samples.empty())
        return std::nullopt;
    const qint64 remaining = std::max<qint64>(0, m_total - m_samples.back().done);
    if (remaining == 0)
        return 0;
    // Less than one unit a minute is standing still: no time could be told that means anything.
    if (*rate * 60.0 < 1.0)
        return std::nullopt;
    return static_cast<qint64>(std::ceil(double(remaining) / *rate));
}

QString TimeLeft::text() const
{
    const std::optional<double> rate = perSecond();
    if (!rate)
        return QString();
    QString speed;
    if (m_counting == Counting::Bytes) {
        speed = Txt::text(Txt::BytesPerSecond).arg(sizeText(std::llround(*rate), SizeUnits::Progress));
    } else {
        // A slow count keeps a decimal, so that 0.4 items a second does not read as none.
        const QString count = *rate > 0.0 && *rate < 10.0 ? QLocale().toString(*rate, 'f', 1)
                                                          : QLocale().toString(std::llround(*rate));
        speed = Txt::text(Txt::ItemsPerSecond).arg(count);
    }
    const std::optional<qint64> left = secondsLeft();
    return left ? Txt::text(Txt::SpeedAndTimeLeft).arg(speed, durationText(*left)) : speed;
}

QString TimeLeft::durationText(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QString secondsText = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return QStringLiteral("%1:%2").arg(minutes).arg(secondsText);
    return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(secondsText);
}

qint64 TimeLeft::now()
{
    if (const Clock& clock = testClock())
        return clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TimeLeft::setClock(Clock clock) { testClock() = std::move(clock); }
