// SPDX-License-Identifier: GPL-2.0-or-later
// Where the port and the delays of a run come from: the options, else the
// dialog program's stored settings, else the defaults.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

#include "cli/RunSettings.h"
#include "platform/IniFile.h"
#include "backends/ParportList.h"

namespace {

namespace fs = std::filesystem;
using cli::PortChoice;

class RunSettingsTest : public ::testing::Test {
protected:

    // Writes text as brovik.INI in the temporary directory and opens it. Any earlier file is
    // removed first, so each call starts fresh and an empty text means no file at all, not an
    // empty one.
    platform::IniFile Stored(const std::string& text) const
    {
        const fs::path path = dir_ / "brovik.INI";
        fs::remove(path);
        if (!text.empty())
            std::ofstream(path, std::ios::binary) << text;
        return platform::IniFile(path.string());
    }

    test::TempDir temp_;
    // Bound after temp_ is built, because it is declared after it; it stays valid for the
    // fixture's life.
    const fs::path& dir_ = temp_.Path();
};

// Each field comes from the options first, then the stored file, then a default. In the second
// row, stored port 2 and delays 3/4 meet options Lpt3 and bit delay 8, giving lptPort 3, bit delay
// 8 and byte delay 4 from the file. A missing delay resolves to 0. Stored values pass through
// unchanged, including 0, 11, 200 and -3, so the resolver clamps nothing.
TEST_F(RunSettingsTest, OptionsWinThenStoredValuesThenDefaults)
{
    struct Case {
        std::string stored;
        std::optional<PortChoice> port;
        std::optional<int> bitDelay, byteDelay;
        PortChoice expectedPort;
        int lptPort, bitDelayUsed, byteDelayUsed;
    };
    const Case cases[] = {
        {"[BROVIK]\nLPT PORT=2\nDELAY BIT=3\nDELAY BYTE=4\n", {}, {}, {}, PortChoice::Lpt2, 2, 3, 4},
        {"[BROVIK]\nLPT PORT=2\nDELAY BIT=3\nDELAY BYTE=4\n", PortChoice::Lpt3, 8, {}, PortChoice::Lpt3, 3, 8, 4},
        // The simulated adapter sits at LPT1, whatever was stored.
        // Stored delays reach the dialog as stored, which takes them as in its
        // own program: none or 0 becomes 1 there, and 11 is used as 11.
        {"[BROVIK]\nLPT PORT=3\n", PortChoice::Simulated, {}, {}, PortChoice::Simulated, 1, 0, 0},
        {"", PortChoice::Simulated, {}, 10, PortChoice::Simulated, 1, 0, 10},
        {"[BROVIK]\nLPT PORT=1\nDELAY BIT=0\nDELAY BYTE=11\n", {}, {}, {}, PortChoice::Lpt1, 1, 0, 11},
        {"[BROVIK]\nLPT PORT=1\nDELAY BIT=11\nDELAY BYTE=200\n", {}, 10, {}, PortChoice::Lpt1, 1, 10, 200},
        {"[BROVIK]\nLPT PORT=1\nDELAY BIT=-3\nDELAY BYTE=10\n", {}, {}, {}, PortChoice::Lpt1, 1, -3, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        cli::Options options;
        options.port = c.port;
        options.bitDelay = c.bitDelay;
        options.byteDelay = c.byteDelay;
        // The settings file is rebuilt for each case, so no case sees another's file.
        const auto resolved = cli::ResolveRunSettings(options, Stored(c.stored));
        const auto* settings = std::get_if<cli::RunSettings>(&resolved);
        // On failure the usage error's message is printed, to show why no settings came back.
        ASSERT_NE(settings, nullptr) << std::get<cli::UsageError>(resolved).message;
        EXPECT_EQ(settings->port, c.expectedPort);
        EXPECT_EQ(settings->lptPort, c.lptPort);
        EXPECT_EQ(settings->bitDelay, c.bitDelayUsed);
        EXPECT_EQ(settings->byteDelay, c.byteDelayUsed);
    }
}

// With no port among the options, the run cannot start when the file is missing, when LPT PORT is
// 0 or 4, or when the key sits in another section. The usage error tells the user to pass --port
// and names the settings file's path.
TEST_F(RunSettingsTest, WithoutAUsablePortTheRunCannotStart)
{
    for (const char* stored : {"", "[BROVIK]\nLPT PORT=0\n", "[BROVIK]\nLPT PORT=4\n", "[OTHER]\nLPT PORT=1\n"}) {
        SCOPED_TRACE(stored);
        const platform::IniFile ini = Stored(stored);
        const auto resolved = cli::ResolveRunSettings(cli::Options{}, ini);
        const auto* error = std::get_if<cli::UsageError>(&resolved);
        ASSERT_NE(error, nullptr);
        EXPECT_NE(error->message.find("pass --port"), std::string::npos);
        EXPECT_NE(error->message.find(ini.Path()), std::string::npos);
    }
}

// A port by address or device is driven as the dialog's LPT1, moved to its
// base; a device's base is the one the kernel reports for it.
TEST_F(RunSettingsTest, APortByAddressOrDeviceIsDrivenAsLpt1AtItsBase)
{
    // A port given by address is driven as lptPort 1 whatever the file holds (2 here), with the
    // address kept as the base it is moved to.
    cli::Options options;
    options.port = PortChoice::Address;
    options.portAddress = 0xD010;
    const auto resolved = cli::ResolveRunSettings(options, Stored("[BROVIK]\nLPT PORT=2\n"));
    const auto* settings = std::get_if<cli::RunSettings>(&resolved);
    ASSERT_NE(settings, nullptr) << std::get<cli::UsageError>(resolved).message;
    EXPECT_EQ(settings->port, PortChoice::Address);
    EXPECT_EQ(settings->lptPort, 1);
    EXPECT_EQ(settings->relocatedBase, 0xD010);

    // portAddress is still 0xD010 here, yet choosing Lpt2 leaves relocatedBase at 0, so the
    // address counts only for the Address choice.
    options.port = PortChoice::Lpt2;
    const auto lpt2 = cli::ResolveRunSettings(options, Stored(""));
    ASSERT_TRUE(std::holds_alternative<cli::RunSettings>(lpt2));
    EXPECT_EQ(std::get<cli::RunSettings>(lpt2).relocatedBase, 0) << "the dialog's own ports are not moved";

    // Kernel entries of device number and base. The 0 base of parport2 counts as having no I/O
    // base.
    const std::vector<hw::ParportInfo> kernel = {{0, 0x378}, {1, 0xD010}, {2, 0}};
    struct Case {
        const char* device;
        std::optional<std::uint16_t> base;
        const char* message;
    };
    // The device name has to match the kernel's exactly: "/dev/parport01" is not taken as
    // parport1, and parport3 is not in the list at all.
    const Case cases[] = {
        {"/dev/parport0", 0x378, ""},
        {"/dev/parport1", 0xD010, ""},
        {"/dev/parport2", {}, "/dev/parport2 has no I/O base address"},
        {"/dev/parport3", {}, "the kernel reports no /dev/parport3"},
        {"/dev/parport01", {}, "the kernel reports no /dev/parport01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const auto base = cli::DeviceBaseAddress(c.device, kernel);
        if (c.base) {
            ASSERT_TRUE(std::holds_alternative<std::uint16_t>(base)) << std::get<cli::UsageError>(base).message;
            EXPECT_EQ(std::get<std::uint16_t>(base), *c.base);
        } else {
            ASSERT_TRUE(std::holds_alternative<cli::UsageError>(base));
            // rfind(text, 0) == 0 only checks that the message starts with the expected text, so
            // the message may go on after it.
            EXPECT_EQ(std::get<cli::UsageError>(base).message.rfind(c.message, 0), 0u)
                << std::get<cli::UsageError>(base).message;
        }
    }
}

} // namespace
