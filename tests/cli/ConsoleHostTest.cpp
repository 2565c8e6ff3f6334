// SPDX-License-Identifier: GPL-2.0-or-later
// The console host: settings in memory, boxes as lines on the error stream,
// dialogs never shown, the file dialog answered once, and virtual time.
#include <chrono>
#include <sstream>

#include <gtest/gtest.h>

#include "cli/ConsoleHost.h"
#include "cli/SessionClock.h"
#include "cli/StatusPrinter.h"
#include "framework/Dialog.h"
#include "res/resource.h"

namespace {

using cli::ConsoleHost;
using cli::SessionClock;
using cli::StatusPrinter;

class ConsoleHostTest : public ::testing::Test {
protected:
    platform::NoPortBackend port;
    SessionClock clock{SessionClock::Mode::Virtual};
    // Both streams in one, to see what comes before what.
    std::ostringstream terminal;
    StatusPrinter status{terminal, StatusPrinter::Style::InPlace};
    // Declared after port, clock and status because it is built from all three, and members are
    // built in declaration order.
    ConsoleHost host{port, clock, status, terminal};
};

// An unknown key gives back whatever default the caller passes, here -7. Section and key are
// matched without regard to case, so "brovik"/"lpt port" finds the value written under
// "BROVIK"/"LPT PORT". A value written under one section is not seen under another key or another
// section.
TEST_F(ConsoleHostTest, SettingsLiveInMemoryAndMatchWithoutCase)
{
    EXPECT_EQ(host.GetProfileInt("BROVIK", "LPT PORT", -7), -7);
    EXPECT_TRUE(host.WriteProfileInt("BROVIK", "LPT PORT", 2));
    EXPECT_EQ(host.GetProfileInt("brovik", "lpt port", 0), 2);
    EXPECT_EQ(host.GetProfileInt("BROVIK", "DELAY BIT", 0), 0);
    EXPECT_EQ(host.GetProfileInt("OTHER", "LPT PORT", 0), 0);
}

TEST_F(ConsoleHostTest, ABoxEndsTheStatusLineAndPrintsItsTextAsOneLine)
{
    // The in-place status line starts with a carriage return and ends with an erase-to-end-of-line
    // escape, so the first box has to end that line with a newline before writing its own text.
    status.Show("Blank Check 1%", {0, 8192, 0});
    host.MessageBox(nullptr, "File not intel hex format\n", "brovik-cli", MB_OK);
    host.MessageBox(nullptr, "first line\n\nlast line", "brovik-cli", MB_OK | MB_ICONHAND);
    // Each box text ends on exactly one newline: the text that already ends in "\n" gets no second
    // one, and the multi-line text keeps its blank line and gets one at the end.
    EXPECT_EQ(terminal.str(), "\r[" + std::string(30, '-') + "] Blank Check 1%\x1b[K\n"
                              "File not intel hex format\nfirst line\n\nlast line\n");
    // Both boxes count as faults, with or without an icon.
    EXPECT_EQ(host.FaultsReported(), 2);
}

// RunModal answers IDOK without creating a window, counts one fault and writes a line that names
// the dialog by its template number.
TEST_F(ConsoleHostTest, ADialogIsNeverShownAndAskingForOneIsAFault)
{
    CDialog notice(IDD_LPT);
    EXPECT_EQ(host.RunModal(notice), IDOK);
    EXPECT_EQ(notice.m_hWnd, nullptr);
    EXPECT_EQ(host.FaultsReported(), 1);
    EXPECT_NE(terminal.str().find("dialog 131"), std::string::npos) << terminal.str();
}

// Without a prepared answer the dialog fails and leaves path as it was. AnswerFileDialog arms a
// single answer that the next call uses up, after which it cancels again. None of this counts as a
// fault.
TEST_F(ConsoleHostTest, TheFileDialogAnswersOnceThenCancels)
{
    std::string path = "unchanged";
    EXPECT_FALSE(host.GetOpenFileName(nullptr, "Hex File|*.hex||", path));
    EXPECT_EQ(path, "unchanged");
    host.AnswerFileDialog("/tmp/a.hex");
    EXPECT_TRUE(host.GetOpenFileName(nullptr, "Hex File|*.hex||", path));
    EXPECT_EQ(path, "/tmp/a.hex");
    EXPECT_FALSE(host.GetOpenFileName(nullptr, "Hex File|*.hex||", path));
    EXPECT_EQ(host.FaultsReported(), 0);
}

// Sleeps of 800 and 40 ms move the host's clock by 840000 µs, and that clock is the same one the
// fixture holds. Less than 100 ms of real time may pass, so nothing actually sleeps.
TEST_F(ConsoleHostTest, VirtualSleepsAdvanceTheClockAtOnce)
{
    const auto started = std::chrono::steady_clock::now();
    const std::int64_t before = host.NowMicroseconds();
    host.Sleep(800);
    host.Sleep(40);
    EXPECT_EQ(host.NowMicroseconds() - before, 840000);
    EXPECT_EQ(clock.NowMicroseconds(), host.NowMicroseconds());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(100));
}

} // namespace
