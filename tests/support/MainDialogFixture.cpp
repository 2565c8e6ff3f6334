// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/MainDialogFixture.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <utility>

#include "framework/QtBridge.h"
#include "port/ParallelPort.h"

namespace test {

// Passes everything on to the test host and notes the moment of each sleep.
class MainDialogTest::SleepWatch final : public fw::IHost {
public:
    // Each method passes straight through to the test host except Sleep, which calls onSleep
    // first.
    SleepWatch(TestHost& host, std::function<void()> onSleep) : m_host(host), m_onSleep(std::move(onSleep)) {}

    INT_PTR RunModal(CDialog& dialog) override { return m_host.RunModal(dialog); }
    int MessageBox(CWnd* owner, const std::string& text, const std::string& caption, UINT type) override
    {
        return m_host.MessageBox(owner, text, caption, type);
    }
    bool GetOpenFileName(CWnd* owner, const std::string& filter, std::string& path) override
    {
        return m_host.GetOpenFileName(owner, filter, path);
    }
    void Sleep(std::uint32_t ms) override
    {
        // Called before the host sleeps, so atSleep records the state just before each pause.
        m_onSleep();
        m_host.Sleep(ms);
    }
    std::int64_t NowMicroseconds() override { return m_host.NowMicroseconds(); }
    platform::ISettingsStore& Settings() override { return m_host.Settings(); }
    platform::IPortBackend& Port() override { return m_host.Port(); }

private:
    TestHost& m_host;
    std::function<void()> m_onSleep;
};

// Members are built in declaration order: m_nothing before port, and m_sleepWatch before m_setup,
// which is given the watch as its host.
MainDialogTest::MainDialogTest()
    : port(m_nothing),
      m_sleepWatch(std::make_unique<SleepWatch>(host, [this] { atSleep.push_back(Now()); })),
      m_setup(SetUpBrovik(*m_sleepWatch))
{
    UseChip();
    host.SetPort(port);
    // Each box records the status and a full Moment; the status is empty while no window exists.
    host.onBox = [this](const ShownBox&) {
        statusAtBox.push_back(dlg && dlg->m_hWnd ? Status() : std::string());
        atBox.push_back(Now());
    };
    // Stores port 1, which matches the one base address, LPT1, that UseChip's rig answers at.
    StorePort(1);
    dlg = std::make_unique<CBrovikDlg>();
}

MainDialogTest::~MainDialogTest()
{
    // The dialog is destroyed first; then the main-window pointer that Start set to it is cleared.
    dlg.reset();
    theApp.m_pMainWnd = nullptr;
}

void MainDialogTest::UseChip(const sim::ChipContents& contents, const sim::ChipFaults& faults)
{
    static constexpr std::uint16_t kBases[] = {CParallelPort::kLpt1Address};
    // The old rig is released before the new one is built on the same host.
    rig.reset();
    rig = std::make_unique<sim::SimulatedRig>(host, kBases, contents, faults);
    chip = &rig->chip;
    simPort = &rig->port;
    // The recording port now reaches the new simulated port; chip and simPort point into rig until
    // the next UseChip.
    port.Retarget(*simPort);
    WatchPins();
}

void MainDialogTest::WatchPins()
{
    // The real starting levels are captured, so the first callback compares against the pins as
    // they are, not against defaults.
    const sim::PinLevels initial{simPort->PinLevel(sim::Adapter::kSckPin), simPort->PinLevel(sim::Adapter::kMosiPin),
                                 simPort->PinLevel(sim::Adapter::kResetControlPin),
                                 simPort->PinLevel(sim::Adapter::kMisoPin)};
    receiving = {};
    // The lambda keeps its own copy of before and updates it after each call, so every call sees
    // the previous levels.
    chip->SetPinObserver([this, before = initial](const sim::PinLevels& now) mutable {
        OnPins(before, now);
        before = now;
    });
}

void MainDialogTest::OnPins(const sim::PinLevels& before, const sim::PinLevels& now)
{
    // Any change of reset-control drops a partial command. A rise with SCK and MOSI high is a
    // release: after three commands, 3 is pushed to releases.
    if (before.resetControl != now.resetControl) {
        if (now.resetControl && now.sck && now.mosi) {
            NoteAfterLastCommand();
            releases.push_back(commands.size());
        }
        receiving = {};
    }
    // Bits are taken only on rising SCK edges while reset-control is low.
    if (now.resetControl || before.sck || !now.sck)
        return;
    // The first bit of a new command is when the previous command's statusAfter and barAfter are
    // taken.
    if (receiving.bits == 0)
        NoteAfterLastCommand();
    // Bits shift in MSB first; after 24 bits, a value of 0x200123 is split into the bytes 0x20,
    // 0x01 and 0x23.
    receiving.value = (receiving.value << 1) | (now.mosi ? 1u : 0u);
    if (++receiving.bits < 24)
        return;
    commands.push_back({{static_cast<std::uint8_t>(receiving.value >> 16), static_cast<std::uint8_t>(receiving.value >> 8),
                         static_cast<std::uint8_t>(receiving.value)},
                        {},
                        {}});
    // Cleared so that the next command's first bit, or the next release, fills in this command's
    // statusAfter.
    m_lastCommandNoted = false;
    receiving = {};
}

void MainDialogTest::NoteAfterLastCommand()
{
    // Skipped when already noted or when no window exists; commands is never empty past this
    // check, because the flag goes false only right after a push.
    if (m_lastCommandNoted || !dlg || !dlg->m_hWnd)
        return;
    commands.back().statusAfter = Status();
    commands.back().barAfter = Bar();
    m_lastCommandNoted = true;
}

Moment MainDialogTest::Now()
{
    const bool hasWindow = dlg && dlg->m_hWnd;
    // Without a window, the status is empty and the bar is default.
    return {hasWindow ? Status() : std::string(), hasWindow ? Bar() : BarState{}, TargetReleased(), commands.size()};
}

bool MainDialogTest::TargetReleased() const
{
    return simPort->PinLevel(sim::Adapter::kSckPin) && simPort->PinLevel(sim::Adapter::kMosiPin) &&
           simPort->PinLevel(sim::Adapter::kResetControlPin);
}

void MainDialogTest::StorePort(int portNumber) { host.WriteProfileInt("BROVIK", "LPT PORT", portNumber); }

void MainDialogTest::StoreDelays(int bit, int byte)
{
    host.WriteProfileInt("BROVIK", "DELAY BIT", bit);
    host.WriteProfileInt("BROVIK", "DELAY BYTE", byte);
}

void MainDialogTest::Start()
{
    theApp.m_pMainWnd = dlg.get();
    ASSERT_TRUE(dlg->Create());
    // Keyboard focus needs the window to be the active one.
    QWidget* window = fw::WidgetOf(dlg->m_hWnd);
    QApplication::setActiveWindow(window);
    // An ASSERT in this helper returns only from Start; the calling test goes on unless it checks
    // for a fatal failure.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

void MainDialogTest::Click(int id)
{
    QWidget* widget = fw::WidgetOf(dlg->GetDlgItemHandle(id));
    ASSERT_NE(widget, nullptr) << "no control " << id;
    QTest::mouseClick(widget, Qt::LeftButton);
}

std::string MainDialogTest::Status() { return dlg->m_progress.GetWindowText(); }

BarState MainDialogTest::Bar()
{
    PBRANGE range{};
    // PBM_GETRANGE fills range with the bar's low and high bounds.
    dlg->m_progress.SendMessage(PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));
    return {range.iLow, range.iHigh, dlg->m_progress.GetPos()};
}

void MainDialogTest::LoadImage(const std::vector<std::uint8_t>& bytes)
{
    // The whole image is zeroed first, so nothing from a longer earlier image is left;
    // m_lastAddress is the last index, 7 for eight bytes.
    std::fill(std::begin(dlg->m_image), std::end(dlg->m_image), 0);
    std::copy(bytes.begin(), bytes.end(), dlg->m_image);
    dlg->m_lastAddress = static_cast<std::uint32_t>(bytes.size() - 1);
}

} // namespace test
