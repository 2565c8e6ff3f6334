// SPDX-License-Identifier: GPL-2.0-or-later
// Printer-port register access: the inverted lines, the port numbers, and
// the LPT3 address taken from the kernel's list.
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "port/ParallelPort.h"
#include "tests/support/TestHost.h"

namespace {

// Answers reads from a table and records writes.
class ScriptedPort final : public platform::IPortBackend {
public:
    // Reads of addresses absent from inputs return 0x00; outputs and reads record every access in
    // order.
    std::map<std::uint16_t, std::uint8_t> inputs;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> outputs;
    std::vector<std::uint16_t> reads;

    std::uint8_t In(std::uint16_t address) override
    {
        reads.push_back(address);
        // count is checked first, so an unscripted read does not insert an entry into inputs.
        return inputs.count(address) ? inputs[address] : 0x00;
    }
    void Out(std::uint16_t address, std::uint8_t value) override { outputs.emplace_back(address, value); }
};

class ParallelPortTest : public ::testing::Test {
protected:
    // Routes the host's port access to backend; the constructor body runs after every member is
    // built, so backend already exists here.
    ParallelPortTest() { host.SetPort(backend); }
    test::TestHost host;
    const fw::Setup setup{host};
    ScriptedPort backend;
    CParallelPort port;
};

TEST_F(ParallelPortTest, WritesInvertTheControlLinesAndMaskTheDataByte)
{
    port.SetPort(1);
    struct Case {
        int value;
        bool control;
        std::uint16_t address;
        std::uint8_t out;
    };
    // Control writes go to base + 2 with bits 0, 1 and 3 flipped (XOR 0x0B): 0x01 becomes 0x0A and
    // 0xF4 becomes 0xFF. Data writes go to the base unflipped and keep only the low byte: 0x1FE
    // becomes 0xFE.
    const Case cases[] = {{0x01, true, 0x37A, 0x0A}, {0x00, true, 0x37A, 0x0B}, {0x0B, true, 0x37A, 0x00},
                          {0xF4, true, 0x37A, 0xFF}, {0x1FE, false, 0x378, 0xFE}, {0x5A, false, 0x378, 0x5A}};
    for (const Case& c : cases) {
        backend.outputs.clear();
        c.control ? port.WriteControl(c.value) : port.WriteData(c.value);
        ASSERT_EQ(backend.outputs.size(), 1u);
        EXPECT_EQ(backend.outputs[0].first, c.address);
        EXPECT_EQ(backend.outputs[0].second, c.out) << "value " << c.value;
    }
}

TEST_F(ParallelPortTest, ReadsUndoTheInversions)
{
    port.SetPort(1);
    struct Case {
        std::uint16_t address;
        std::uint8_t in;
        int expected;
    };
    // Control reads undo the same XOR 0x0B (0x0A gives 0x01). Status reads at base + 1 flip bit 7
    // (0x7F gives 0xFF, 0x40 gives 0xC0). Data is returned as read.
    const Case cases[] = {{0x37A, 0x0A, 0x01}, {0x37A, 0x0B, 0x00}, {0x379, 0x7F, 0xFF},
                          {0x379, 0x80, 0x00}, {0x379, 0x40, 0xC0}, {0x378, 0xA5, 0xA5}};
    for (const Case& c : cases) {
        backend.inputs[c.address] = c.in;
        const int value = c.address == 0x37A ? port.ReadControl() : c.address == 0x379 ? port.ReadStatus() : port.ReadData();
        EXPECT_EQ(value, c.expected) << std::hex << "in " << int(c.in) << " at " << c.address;
    }
    EXPECT_EQ(backend.reads.size(), 6u) << "one port access per operation";
}

TEST_F(ParallelPortTest, PortNumbersSelectTheBaseAndOthersLeaveIt)
{
    // No port has been chosen yet, so the base is 0.
    EXPECT_EQ(port.BaseAddress(), 0);
    port.SetPort(1);
    EXPECT_EQ(port.BaseAddress(), 0x378);
    port.SetPort(2);
    EXPECT_EQ(port.BaseAddress(), 0x278);
    // Port numbers other than 1 and 2 keep the previous base, 0x278.
    for (int other : {0, 7, -1, 4}) {
        port.SetPort(other);
        EXPECT_EQ(port.BaseAddress(), 0x278) << "port number " << other;
    }
}

TEST_F(ParallelPortTest, WithoutAPortNothingIsReached)
{
    port.WriteData(0x12);
    port.WriteControl(0x01);
    // With base 0 nothing is read. Each read returns what an all-ones byte gives after its
    // inversion: 0xFF for data, 0xFF ^ 0x80 = 0x7F for status and 0xFF ^ 0x0B = 0xF4 for control.
    EXPECT_EQ(port.ReadData(), 0xFF);
    EXPECT_EQ(port.ReadStatus(), 0x7F);
    EXPECT_EQ(port.ReadControl(), 0xF4);
    EXPECT_TRUE(backend.outputs.empty());
    EXPECT_TRUE(backend.reads.empty());
}

TEST_F(ParallelPortTest, ExplicitBaseFormsTouchNoField)
{
    port.SetPort(2);
    // The explicit base 0x3BC gives the control address 0x3BE, the value is inverted as usual, and
    // the chosen base stays 0x278.
    port.WriteControl(0x3BC, 0x01);
    EXPECT_EQ(backend.outputs.at(0), (std::pair<std::uint16_t, std::uint8_t>{0x3BE, 0x0A}));
    EXPECT_EQ(port.BaseAddress(), 0x278);
}

TEST(Lpt3Address, IsTheFirstKernelPortThatIsNeitherLpt1NorLpt2)
{
    const auto dir = std::filesystem::temp_directory_path() / "brovik-parport-test";
    // The folder has a fixed name under the shared temporary directory, so leftovers from a run
    // that stopped early are cleared first.
    std::filesystem::remove_all(dir);
    const auto addPort = [&](int n, const char* contents) {
        std::filesystem::create_directories(dir / ("parport" + std::to_string(n)));
        // Each base-addr file holds decimal numbers, and the first one is the port's base.
        std::ofstream(dir / ("parport" + std::to_string(n)) / "base-addr") << contents;
    };
    // With no other port listed, the fallback is 0x3BC.
    EXPECT_EQ(CParallelPort::Lpt3Address(hw::ReadParportList(dir.string())), 0x3BC) << "no ports listed";
    addPort(0, "888\t1912\n");   // 0x378
    addPort(1, "632\t1656\n");   // 0x278
    EXPECT_EQ(CParallelPort::Lpt3Address(hw::ReadParportList(dir.string())), 0x3BC) << "only LPT1 and LPT2";
    addPort(10, "49152\t49160\n");  // 0xC000, a PCIe card
    addPort(2, "53248\t53256\n");   // 0xD000, listed before parport10
    // As text, "parport10" sorts before "parport2", so getting 0xD000 shows that ports are taken
    // in numeric order.
    EXPECT_EQ(CParallelPort::Lpt3Address(hw::ReadParportList(dir.string())), 0xD000);
    std::filesystem::remove_all(dir);
}

} // namespace
