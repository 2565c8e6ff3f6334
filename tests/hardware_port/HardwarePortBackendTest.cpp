// SPDX-License-Identifier: GPL-2.0-or-later
// The hardware back end against a fake kernel: which way each port is
// reached, what reaches the kernel, and what the user is told.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <linux/ppdev.h>
#include <map>
#include <string>
#include <sys/ioctl.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/AppName.h"
#include "framework/Host.h"
#include "platform/MemorySettings.h"
#include "framework/Setup.h"
#include "backends/HardwarePort.h"

namespace {

using Calls = std::vector<std::string>;

// Formats a value as "0x" and uppercase hex digits, zero-padded to the given width, so Hex(0x37A,
// 3) gives "0x37A" and Hex(0x0B, 2) gives "0x0B"; the 16-byte buffer holds "0x", eight digits and
// the terminator.
std::string Hex(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// Turns a ppdev ioctl request into its name for the call log. A request not in the table is logged
// as eight hex digits, so an unexpected request still shows up in a failed comparison.
std::string RequestName(unsigned long request)
{
    static const std::map<unsigned long, std::string> names = {
        {PPRELEASE, "PPRELEASE"},   {PPDATADIR, "PPDATADIR"},
        {PPRDATA, "PPRDATA"},       {PPWDATA, "PPWDATA"},     {PPRSTATUS, "PPRSTATUS"},
        {PPRCONTROL, "PPRCONTROL"}, {PPWCONTROL, "PPWCONTROL"}};
    const auto found = names.find(request);
    return found == names.end() ? Hex(static_cast<unsigned>(request), 8) : found->second;
}

// Answers as configured and logs every call in a readable form.
class FakePortSystem final : public hw::IPortSystem {
public:
    // Returned by each Parports call. Each entry pairs a parport number with its base address, so
    // {2, 0x378} stands for /dev/parport2 at 0x378.
    std::vector<hw::ParportInfo> parports;
    std::map<std::string, int> openResults; // missing devices give -ENOENT
    // Returned by every Claim: 0 hands the port over, and a negative errno refuses it.
    int claimResult = 0;
    // Only the request that enables port access returns this; disabling always reports success.
    int iopermResult = 0;
    // The byte each read request puts in its argument; a request not set here reads 0.
    std::map<unsigned long, unsigned char> registerReads;
    // Returned by every Inb, whatever the address.
    std::uint8_t inbValue = 0;
    // Every call in order, so tests compare whole sequences and can see that something was not
    // called.
    Calls calls;

    std::vector<hw::ParportInfo> Parports() override
    {
        // Logged so that tests see each time the back end rereads the list.
        calls.push_back("list");
        return parports;
    }
    int Open(const std::string& device) override
    {
        calls.push_back("open " + device);
        const auto found = openResults.find(device);
        // A device with no entry behaves as absent. A nonnegative entry is the descriptor that
        // later claim, ioctl and close calls log.
        return found == openResults.end() ? -ENOENT : found->second;
    }
    int Claim(int fd) override
    {
        calls.push_back("claim " + std::to_string(fd));
        return claimResult;
    }
    int Ioctl(int fd, unsigned long request, void* argument) override
    {
        std::string call = "ioctl " + std::to_string(fd) + " " + RequestName(request);
        // The argument's type follows the request: writes log the byte passed, PPDATADIR logs its
        // int direction, and reads fill the byte from registerReads. Every request succeeds.
        if (request == PPWDATA || request == PPWCONTROL)
            call += " " + Hex(*static_cast<unsigned char*>(argument), 2);
        else if (request == PPDATADIR)
            call += " " + std::to_string(*static_cast<int*>(argument));
        else if (request == PPRDATA || request == PPRSTATUS || request == PPRCONTROL)
            *static_cast<unsigned char*>(argument) = registerReads[request];
        calls.push_back(call);
        return 0;
    }
    void Close(int fd) override { calls.push_back("close " + std::to_string(fd)); }
    int Ioperm(std::uint16_t from, unsigned count, bool on) override
    {
        calls.push_back("ioperm " + Hex(from, 3) + " " + std::to_string(count) + (on ? " on" : " off"));
        // A failure can therefore only show on the request that enables access, and the closing
        // "off" always succeeds.
        return on ? iopermResult : 0;
    }
    std::uint8_t Inb(std::uint16_t address) override
    {
        calls.push_back("inb " + Hex(address, 3));
        return inbValue;
    }
    void Outb(std::uint16_t address, std::uint8_t value) override
    {
        calls.push_back("outb " + Hex(address, 3) + " " + Hex(value, 2));
    }
};

// One message box as it was asked for.
struct Box {
    std::string text;
    std::string caption;
    UINT type;
};

// A host whose modal dialogs cancel and whose file dialog chooses nothing; it keeps each message
// box it is asked to show.
class RecordingHost final : public fw::IHost {
public:
    std::vector<Box> boxes;
    // Runs inside MessageBox before it returns, to act like port accesses made while the box is
    // still open.
    std::function<void()> whileBoxIsOpen;

    INT_PTR RunModal(CDialog&) override { return IDCANCEL; }
    int MessageBox(CWnd*, const std::string& text, const std::string& caption, UINT type) override
    {
        boxes.push_back({text, caption, type});
        if (whileBoxIsOpen)
            whileBoxIsOpen();
        return IDOK;
    }
    bool GetOpenFileName(CWnd*, const std::string&, std::string&) override { return false; }
    void Sleep(std::uint32_t) override {}
    platform::ISettingsStore& Settings() override { return settings_; }
    platform::IPortBackend& Port() override { return noPort_; }
    std::int64_t NowMicroseconds() override { return 0; }

private:
    platform::MemorySettings settings_;
    platform::NoPortBackend noPort_;
};

class HardwarePortTest : public ::testing::Test {
protected:
    FakePortSystem system_;
    RecordingHost host_;
    // Built from host_, which is declared before it and so is constructed first.
    const fw::Setup setup_{host_};
};

// On a port the kernel lists, the device named by its number is opened and claimed, and the data
// direction is set forward once. Each register maps to one ioctl: base to data, base+2 to control,
// and base+1 read as status. The write to status reaches nothing, and bytes pass unchanged both
// ways.
TEST_F(HardwarePortTest, PpdevIsClaimedOnceAndCarriesRawRegisterBytes)
{
    // Only the listed port whose base matches the address is opened; parport0 at 0x3BC is never
    // touched.
    system_.parports = {{0, 0x3BC}, {2, 0x378}};
    system_.openResults["/dev/parport2"] = 7;
    system_.registerReads = {{PPRDATA, 0x5A}, {PPRSTATUS, 0x87}, {PPRCONTROL, 0x04}};
    {
        hw::HardwarePortBackend port(system_);
        port.Out(0x378, 0xA5);
        port.Out(0x37A, 0x0B);
        port.Out(0x379, 0xFF);
        EXPECT_EQ(port.In(0x378), 0x5A);
        EXPECT_EQ(port.In(0x379), 0x87);
        EXPECT_EQ(port.In(0x37A), 0x04);
        EXPECT_EQ(system_.calls, (Calls{"list", "open /dev/parport2", "claim 7", "ioctl 7 PPDATADIR 0",
                                        "ioctl 7 PPWDATA 0xA5", "ioctl 7 PPWCONTROL 0x0B", "ioctl 7 PPRDATA",
                                        "ioctl 7 PPRSTATUS", "ioctl 7 PPRCONTROL"}));
        // Cleared so that the check below sees only what destruction does.
        system_.calls.clear();
    }
    // Destroying the back end releases the port before it closes the descriptor.
    EXPECT_EQ(system_.calls, (Calls{"ioctl 7 PPRELEASE", "close 7"}));
    EXPECT_TRUE(host_.boxes.empty());
}

struct DirectCase {
    const char* name;
    bool listed;
    int openResult;
    // The calls expected before the back end falls back to ioperm.
    Calls attempts;
};

// Lets gtest print a parameter by its case name.
void PrintTo(const DirectCase& c, std::ostream* out) { *out << c.name; }

class DirectIoTest : public HardwarePortTest, public ::testing::WithParamInterface<DirectCase> {};

// Whether ppdev is refused, absent, or the port is not listed, access switches to inb and outb on
// the three registers. Access is enabled once at the first access and disabled on destruction, and
// no box is shown.
TEST_P(DirectIoTest, FallsBackToDirectPortIo)
{
    const DirectCase& c = GetParam();
    // When the port is unlisted there is no device to open, so openResult is never used and the
    // log holds only "list".
    if (c.listed)
        system_.parports = {{0, 0x378}};
    system_.openResults["/dev/parport0"] = c.openResult;
    system_.inbValue = 0x78;
    {
        hw::HardwarePortBackend port(system_);
        port.Out(0x37A, 0x0B);
        EXPECT_EQ(port.In(0x379), 0x78);
        port.Out(0x378, 0x01);
    }
    Calls expected = c.attempts;
    expected.insert(expected.end(), {"ioperm 0x378 3 on", "outb 0x37A 0x0B", "inb 0x379", "outb 0x378 0x01",
                                     "ioperm 0x378 3 off"});
    EXPECT_EQ(system_.calls, expected);
    EXPECT_TRUE(host_.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Fallbacks, DirectIoTest,
    ::testing::Values(DirectCase{"PpdevRefused", true, -EACCES, {"list", "open /dev/parport0"}},
                      DirectCase{"PpdevNotLoaded", true, -ENOENT, {"list", "open /dev/parport0"}},
                      DirectCase{"NotReportedByTheKernel", false, 5, {"list"}}),
    [](const auto& info) { return std::string(info.param.name); });

// said and notSaid are phrases that must, or must not, appear in the one box shown.
struct UnreachableCase {
    const char* name;
    bool listed;
    int openResult;
    int iopermResult;
    std::uint16_t base;
    Calls attempts;
    std::vector<std::string> said;
    std::vector<std::string> notSaid;
};

void PrintTo(const UnreachableCase& c, std::ostream* out) { *out << c.name; }

class UnreachablePortTest : public HardwarePortTest, public ::testing::WithParamInterface<UnreachableCase> {};

// Six writes and six reads over two rounds cause one attempt and one box. Reads of an unreachable
// port give 0xFF, and writes reach nothing.
TEST_P(UnreachablePortTest, TellsTheUserOnceAndReachesNothing)
{
    const UnreachableCase& c = GetParam();
    if (c.listed)
        system_.parports = {{0, c.base}};
    system_.openResults["/dev/parport0"] = c.openResult;
    system_.iopermResult = c.iopermResult;
    {
        hw::HardwarePortBackend port(system_);
        for (int round = 0; round < 2; ++round) {
            for (std::uint16_t address = c.base; address <= c.base + 2; ++address) {
                port.Out(address, 0x00);
                EXPECT_EQ(port.In(address), 0xFF) << Hex(address, 3);
            }
        }
        // What an operation asks before it goes on: each register of the
        // port, and nothing beyond it.
        for (std::uint16_t address = c.base; address <= c.base + 2; ++address)
            EXPECT_TRUE(port.Unreachable(address)) << Hex(address, 3);
        // Unreachable covers only the three registers from base, so one address below or above is
        // not reported.
        EXPECT_FALSE(port.Unreachable(static_cast<std::uint16_t>(c.base + 3)));
        EXPECT_FALSE(port.Unreachable(static_cast<std::uint16_t>(c.base - 1)));
    }
    // The whole log equals the attempts. Nothing is retried during this back end's life, and no
    // "off" follows an enable that failed.
    EXPECT_EQ(system_.calls, c.attempts);
    ASSERT_EQ(host_.boxes.size(), 1u);
    const Box& box = host_.boxes[0];
    EXPECT_EQ(box.caption, platform::ApplicationName());
    // A box with an OK button and an exclamation icon, titled with the application name.
    EXPECT_EQ(box.type, MB_OK | MB_ICONEXCLAMATION);
    for (const std::string& words : c.said)
        EXPECT_NE(box.text.find(words), std::string::npos) << "missing \"" << words << "\" in:\n" << box.text;
    for (const std::string& words : c.notSaid)
        EXPECT_EQ(box.text.find(words), std::string::npos) << "unexpected \"" << words << "\" in:\n" << box.text;
}

// Each cause has its own advice. -EACCES points to the "lp" group, -ENOENT to loading ppdev, an
// unlisted port to parport_pc, and -ENOSYS says port I/O is not available without naming
// CAP_SYS_RAWIO. The unlisted 0x1000 is never given to ioperm, even though ioperm would succeed.
INSTANTIATE_TEST_SUITE_P(
    Causes, UnreachablePortTest,
    ::testing::Values(
        UnreachableCase{"PermissionDenied", true, -EACCES, -EPERM, 0x378,
                        {"list", "open /dev/parport0", "ioperm 0x378 3 on"},
                        {"0x378", "/dev/parport0", "permission denied", "\"lp\"", "log in again", "not permitted",
                         "CAP_SYS_RAWIO"},
                        {"modprobe"}},
        UnreachableCase{"PpdevNotLoaded", true, -ENOENT, -EPERM, 0x378,
                        {"list", "open /dev/parport0", "ioperm 0x378 3 on"},
                        {"0x378", "/dev/parport0", "sudo modprobe ppdev", "CAP_SYS_RAWIO"},
                        {"\"lp\""}},
        UnreachableCase{"NotReportedByTheKernel", false, 5, -EPERM, 0x278,
                        {"list", "ioperm 0x278 3 on"},
                        {"reports no parallel port at 0x278", "modprobe parport_pc", "CAP_SYS_RAWIO"},
                        {"/dev/parport"}},
        UnreachableCase{"NoPortIoOnThisMachine", true, -EACCES, -ENOSYS, 0x3BC,
                        {"list", "open /dev/parport0", "ioperm 0x3BC 3 on"},
                        {"0x3BC", "/dev/parport0", "not available"},
                        {"CAP_SYS_RAWIO"}},
        UnreachableCase{"NotAParallelPortAddress", false, 5, 0, 0x1000,
                        {"list"},
                        {"0x1000", "standard addresses"},
                        {"/dev/parport"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Ports are told apart by base: 0x27A belongs to 0x278 and 0x379 to 0x378. Three addresses over
// two rounds therefore give two boxes, in order of first access.
TEST_F(HardwarePortTest, EachUnreachablePortIsReportedOnItsOwn)
{
    system_.iopermResult = -EPERM;
    hw::HardwarePortBackend port(system_);
    for (int round = 0; round < 2; ++round) {
        port.Out(0x378, 0x00);
        port.Out(0x27A, 0x00);
        port.In(0x379);
    }
    ASSERT_EQ(host_.boxes.size(), 2u);
    EXPECT_NE(host_.boxes[0].text.find("0x378"), std::string::npos);
    EXPECT_NE(host_.boxes[1].text.find("0x278"), std::string::npos);
}

// An access made while the box is open returns 0xFF. It neither rereads the list, retries ioperm
// nor opens a second box.
TEST_F(HardwarePortTest, AccessWhileTheBoxIsOpenDoesNotAskAgain)
{
    system_.iopermResult = -EPERM;
    hw::HardwarePortBackend port(system_);
    host_.whileBoxIsOpen = [&] {
        EXPECT_EQ(port.In(0x379), 0xFF);
        port.Out(0x378, 0x01);
    };
    EXPECT_EQ(port.In(0x378), 0xFF);
    EXPECT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(system_.calls, (Calls{"list", "ioperm 0x378 3 on"}));
}

// said lists phrases that the single box must contain.
struct ClaimRefusedCase {
    const char* name;
    int claimResult;
    std::vector<std::string> said;
};

void PrintTo(const ClaimRefusedCase& c, std::ostream* out) { *out << c.name; }

class ClaimRefusedTest : public HardwarePortTest, public ::testing::WithParamInterface<ClaimRefusedCase> {};

// Even with the privilege for direct I/O, a port the kernel would not hand
// over is left alone.
TEST_P(ClaimRefusedTest, IsReportedAndNeverDrivenDirectly)
{
    const ClaimRefusedCase& c = GetParam();
    system_.parports = {{1, 0x378}};
    system_.openResults["/dev/parport1"] = 5;
    system_.claimResult = c.claimResult;
    system_.iopermResult = 0;
    {
        hw::HardwarePortBackend port(system_);
        port.Out(0x378, 0x00);
        port.Out(0x37A, 0x01);
        EXPECT_EQ(port.In(0x379), 0xFF);
    }
    // The refused descriptor is closed and ioperm is never called, even though it would succeed,
    // and the box does not name CAP_SYS_RAWIO.
    EXPECT_EQ(system_.calls, (Calls{"list", "open /dev/parport1", "claim 5", "close 5"}));
    ASSERT_EQ(host_.boxes.size(), 1u);
    for (const std::string& words : c.said)
        EXPECT_NE(host_.boxes[0].text.find(words), std::string::npos) << "missing \"" << words << "\" in:\n"
                                                                      << host_.boxes[0].text;
    EXPECT_EQ(host_.boxes[0].text.find("CAP_SYS_RAWIO"), std::string::npos) << host_.boxes[0].text;
}

// -EBUSY tells the user that another program holds the device; other errors say it could not be
// claimed.
INSTANTIATE_TEST_SUITE_P(
    Claims, ClaimRefusedTest,
    ::testing::Values(ClaimRefusedCase{"InUse", -EBUSY,
                                       {"0x378", "/dev/parport1 is in use by another program",
                                        "close the other program that uses /dev/parport1"}},
                      ClaimRefusedCase{"OtherFailure", -EIO, {"0x378", "/dev/parport1 could not be claimed"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Operation after operation on one back end, as the dialog program runs them.
class RetryTest : public HardwarePortTest {
protected:
    // One operation's worth of accesses: each register written and read.
    void Operation(std::uint16_t base)
    {
        // After BeginOperation, the tests below see the list read again, and a port that failed
        // before is tried and reported again.
        port_.BeginOperation();
        for (int round = 0; round < 2; ++round) {
            // Writes data and control and reads status, so each operation touches all three
            // registers.
            port_.Out(base, 0x01);
            port_.Out(base + 2, 0x00);
            port_.In(base + 1);
        }
    }

    // Built from system_ in the base fixture, which is constructed before this member.
    hw::HardwarePortBackend port_{system_};
};

TEST_F(RetryTest, AFixedCauseWorksInTheNextOperationWithoutARestart)
{
    system_.parports = {{0, 0x378}};
    system_.iopermResult = -EPERM;
    // Before any access nothing has been tried, so nothing is unreachable.
    EXPECT_FALSE(port_.Unreachable(0x378)) << "not tried yet";
    Operation(0x378);
    // Two rounds of accesses, yet only one attempt.
    EXPECT_EQ(system_.calls, (Calls{"list", "open /dev/parport0", "ioperm 0x378 3 on"})) << "tried once per operation";
    EXPECT_TRUE(port_.Unreachable(0x378));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].text.find("sudo modprobe ppdev"), std::string::npos) << host_.boxes[0].text;

    system_.calls.clear();
    // The device now opens as descriptor 4, as if ppdev had been loaded.
    system_.openResults["/dev/parport0"] = 4;
    Operation(0x378);
    // The second operation reaches the port through ppdev. It claims once and sets the direction
    // once, then each round writes data, writes control and reads status.
    EXPECT_EQ(system_.calls, (Calls{"list", "open /dev/parport0", "claim 4", "ioctl 4 PPDATADIR 0",
                                    "ioctl 4 PPWDATA 0x01", "ioctl 4 PPWCONTROL 0x00", "ioctl 4 PPRSTATUS",
                                    "ioctl 4 PPWDATA 0x01", "ioctl 4 PPWCONTROL 0x00", "ioctl 4 PPRSTATUS"}));
    EXPECT_EQ(host_.boxes.size(), 1u) << "a port reached says nothing";
    EXPECT_FALSE(port_.Unreachable(0x378));

    system_.calls.clear();
    Operation(0x378);
    // Each operation rereads the list, but the claim from the operation before is kept.
    EXPECT_EQ(system_.calls.front(), "list") << "the list is read again";
    EXPECT_EQ(std::count(system_.calls.begin(), system_.calls.end(), "claim 4"), 0) << "claimed once, kept";
}

TEST_F(RetryTest, APortTheKernelListsLaterIsFoundByItsNewListing)
{
    system_.iopermResult = -EPERM;
    // 0xD010 is not listed, so the box says the kernel reports no port there.
    Operation(0xD010);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].text.find("reports no parallel port at 0xD010"), std::string::npos) << host_.boxes[0].text;

    system_.calls.clear();
    // Listed later as number 1, the port is opened as /dev/parport1 and claimed, and no second box
    // appears.
    system_.parports = {{0, 0x378}, {1, 0xD010}};
    system_.openResults["/dev/parport1"] = 6;
    Operation(0xD010);
    ASSERT_GE(system_.calls.size(), 3u);
    EXPECT_EQ(Calls(system_.calls.begin(), system_.calls.begin() + 3), (Calls{"list", "open /dev/parport1", "claim 6"}));
    EXPECT_EQ(host_.boxes.size(), 1u);
}

TEST_F(RetryTest, APortStillUnreachableIsReportedOncePerOperation)
{
    system_.parports = {{0, 0x378}};
    system_.openResults["/dev/parport0"] = 3;
    // Three operations on a busy port each claim and report once, and every report has the same
    // text.
    system_.claimResult = -EBUSY;
    for (int operation = 0; operation < 3; ++operation)
        Operation(0x378);
    ASSERT_EQ(host_.boxes.size(), 3u);
    for (const Box& box : host_.boxes)
        EXPECT_EQ(box.text, host_.boxes[0].text);
    EXPECT_EQ(std::count(system_.calls.begin(), system_.calls.end(), "claim 3"), 3);

    system_.calls.clear();
    // Once claiming succeeds, the next operation takes the port with the same descriptor and shows
    // no box.
    system_.claimResult = 0;
    Operation(0x378);
    ASSERT_GE(system_.calls.size(), 3u);
    EXPECT_EQ(Calls(system_.calls.begin(), system_.calls.begin() + 3), (Calls{"list", "open /dev/parport0", "claim 3"}))
        << "the other program has let go";
    EXPECT_EQ(host_.boxes.size(), 3u);
}

} // namespace
