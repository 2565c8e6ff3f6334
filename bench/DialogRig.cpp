// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/DialogRig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <stdexcept>

#include "app/Brovik.h"
#include "framework/QtBridge.h"

namespace bench {
namespace {

// This is the divisor that turns counted SCK edges into whole commands.
constexpr std::size_t kBitsPerCommand = 24;

platform::IClock& ChipClock(SleepMode mode, BenchHost& host, platform::IClock& monotonic)
{
    // In Real mode the chip keeps monotonic time; in Recorded mode it uses the host, whose clock a
    // recorded sleep moves.
    return mode == SleepMode::Real ? monotonic : static_cast<platform::IClock&>(host);
}

// Forced redraws paint only a window that is on the (offscreen) screen.
void WaitUntilExposed(QWidget* window)
{
    QElapsedTimer waited;
    waited.start();
    // Events are processed in 10 ms slices until the window has a native handle and is exposed.
    // After 5 s it gives up by throwing.
    while (!(window->windowHandle() && window->windowHandle()->isExposed())) {
        Require(waited.elapsed() < 5000, "the dialog window was never exposed");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // One more pass handles events still pending once the window is exposed.
    QCoreApplication::processEvents();
}

} // namespace

void Require(bool condition, const char* what)
{
    if (!condition)
        throw std::runtime_error(what);
}

DialogRig::DialogRig(SleepMode mode, const sim::ChipContents& contents)
    : host(mode),
      m_rig(ChipClock(mode, host, m_monotonicClock), std::span<const std::uint16_t>(&kLpt1, 1), contents),
      m_setup(SetUpBrovik(host)),
      chip(m_rig.chip),
      simPort(m_rig.port)
{
    // Port accesses through the host now reach the simulated rig at LPT1.
    host.SetPort(simPort);
    host.WriteProfileInt("BROVIK", "LPT PORT", 1);
    host.WriteProfileInt("BROVIK", "DELAY BIT", 1);
    host.WriteProfileInt("BROVIK", "DELAY BYTE", 1);
    m_dialog = std::make_unique<CBrovikDlg>();
    theApp.m_pMainWnd = m_dialog.get();
    Require(m_dialog->Create(), "the main dialog could not be created");
    WaitUntilExposed(fw::WidgetOf(m_dialog->m_hWnd));
}

DialogRig::~DialogRig()
{
    // The dialog is destroyed first, then theApp is left with no pointer to it.
    m_dialog.reset();
    theApp.m_pMainWnd = nullptr;
}

std::size_t DialogRig::CommandsSentBy(const std::function<void()>& operation)
{
    std::size_t risingEdges = 0;
    // The starting level is taken from the port, so an edge at the very first observed change is
    // judged correctly.
    bool sckWasHigh = simPort.PinLevel(sim::Adapter::kSckPin);
    chip.SetPinObserver([&](const sim::PinLevels& pins) {
        // Only low-to-high SCK changes made while resetControl is false are counted.
        if (pins.sck && !sckWasHigh && !pins.resetControl)
            ++risingEdges;
        sckWasHigh = pins.sck;
    });
    operation();
    // The observer captures locals by reference, so it is removed before they go away.
    chip.SetPinObserver({});
    // Releasing the target raises SCK once more, short of a whole command.
    return risingEdges / kBitsPerCommand;
}

} // namespace bench
