// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/BenchHost.h"

#include "framework/Presentation.h"
#include "platform/Sleep.h"

namespace bench {

BenchHost::BenchHost(SleepMode mode) : m_mode(mode) {}

// No dialog is shown; every modal run counts as OK.
INT_PTR BenchHost::RunModal(CDialog&) { return IDOK; }

int BenchHost::MessageBox(CWnd*, const std::string& text, const std::string&, UINT)
{
    // Each box's text is kept and answered with OK, so a benchmark can check that none appeared.
    boxes.push_back(text);
    return IDOK;
}

bool BenchHost::GetOpenFileName(CWnd*, const std::string&, std::string& path)
{
    if (openFilePath.empty())
        return false;
    path = openFilePath;
    return true;
}

void BenchHost::Sleep(std::uint32_t ms)
{
    ++m_sleepCount;
    m_prescribedMilliseconds += ms;
    // A recorded sleep shows pending paints and then moves the virtual clock by exactly ms,
    // without waiting.
    if (m_mode == SleepMode::Recorded) {
        fw::PresentPaints();
        m_virtualClock.Advance(ms);
        return;
    }
    // The deadline is fixed before the hook runs, so the hook's time is spent inside the sleep.
    const std::int64_t deadline = platform::MonotonicMicroseconds() + std::int64_t{ms} * 1000;
    if (m_duringEachSleep)
        m_duringEachSleep();
    fw::SleepPresentingUntil(deadline);
    // This adds up how far past the deadline each sleep ended: asking for 1 ms and ending at 1.08
    // ms adds 80.
    m_overshootMicroseconds += platform::MonotonicMicroseconds() - deadline;
}

std::int64_t BenchHost::NowMicroseconds()
{
    return m_mode == SleepMode::Recorded ? m_virtualClock.NowMicroseconds() : platform::MonotonicMicroseconds();
}

void BenchHost::ResetSleepTotals()
{
    m_sleepCount = 0;
    m_prescribedMilliseconds = 0;
    m_overshootMicroseconds = 0;
}

} // namespace bench
