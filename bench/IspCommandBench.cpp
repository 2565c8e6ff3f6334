// SPDX-License-Identifier: GPL-2.0-or-later
// The software cost of one ISP command: SendCommand on the simulated chip
// without bit delay, beside the same register accesses made straight on the
// simulated port and the BitDelay calls alone; the difference is the cost of
// the link code, the parallel-port class and the host's port seam.
#include <algorithm>
#include <cstdint>
#include <iostream>

#include "bench/Benchmarks.h"
#include "bench/DialogRig.h"
#include "bench/Timing.h"
#include "port/IspCommands.h"

namespace bench {
namespace {

// The three registers of the port at LPT1's base, at base, base + 1 and base + 2; SCK is bit 0 of
// the data register.
constexpr std::uint16_t kData = kLpt1;
constexpr std::uint16_t kStatus = kLpt1 + 1;
constexpr std::uint16_t kControl = kLpt1 + 2;
constexpr std::uint8_t kSck = 0x01;
constexpr std::uint8_t kMosiControlBit = 0x01;  // inverted by the port onto pin 1
constexpr std::uint8_t kMisoStatusBit = 0x40;
constexpr double kOverheadTargetMicroseconds = 5.0;

// Builds the three command bytes of a code read at this address; the checks below find the byte
// read in reply[2].
void ReadCommand(std::uint32_t address, std::uint8_t command[3])
{
    const isp::Command read = isp::ReadCode(address, 0x00);
    std::copy(read.begin(), read.end(), command);
}

// The 168 register accesses of one command in SendCommand's order (per bit:
// control read and write, status read, data read and write for each SCK
// edge), made straight on the simulated port.
void ShiftStraight(sim::SimulatedPort& port, const std::uint8_t command[3], std::uint8_t reply[3])
{
    for (int i = 0; i < 3; ++i) {
        std::uint8_t received = 0;
        for (int bit = 7; bit >= 0; --bit) {
            const bool mosi = (command[i] >> bit) & 1;
            // MOSI is written inverted: a 1 bit clears control bit 0, since the port inverts it
            // onto pin 1. The other control bits are kept by reading the register first.
            port.Out(kControl, static_cast<std::uint8_t>((port.In(kControl) & ~kMosiControlBit) | (mosi ? 0 : kMosiControlBit)));
            // MISO is sampled before SCK rises, in the order SendCommand uses. Each bit makes 7
            // accesses (control in and out, status in, data in and out twice), so 7 × 8 × 3 = 168
            // per command.
            if (port.In(kStatus) & kMisoStatusBit)
                received = static_cast<std::uint8_t>(received | (1 << bit));
            // Both SCK edges read the data register first so that its other bits stay as they are.
            port.Out(kData, static_cast<std::uint8_t>(port.In(kData) | kSck));
            port.Out(kData, static_cast<std::uint8_t>(port.In(kData) & ~kSck));
        }
        reply[i] = received;
    }
}

// Gives every flash address a known byte, so each read in the benchmark can be checked against
// PatternByte.
sim::ChipContents PatternChip()
{
    sim::ChipContents contents;
    for (std::uint32_t address = 0; address < sim::kFlashSize; ++address)
        contents.flash[address] = PatternByte(address);
    return contents;
}

} // namespace

LinkCosts MeasureIspCommand(Report& report)
{
    std::cerr << "Measuring one ISP command...\n";
    DialogRig rig(SleepMode::Recorded, PatternChip());
    CBrovikDlg& dlg = rig.Dialog();
    // Bit delay 0 leaves only the cost of the code, not of the waiting.
    dlg.m_delayBit = 0;
    dlg.LoadPortSelection();
    dlg.EnterProgramming();
    dlg.ProgrammingEnable();

    std::uint8_t command[3];
    std::uint8_t reply[3];
    // One check pass over the whole flash before any timing: both paths must read back the
    // patterned byte, so the timings compare paths that do the same work.
    for (std::uint32_t address = 0; address < sim::kFlashSize; ++address) {
        ReadCommand(address, command);
        dlg.SendCommand(command, reply);
        Require(reply[2] == PatternByte(address), "SendCommand read a wrong byte");
        ShiftStraight(rig.simPort, command, reply);
        Require(reply[2] == PatternByte(address), "the straight accesses read a wrong byte");
    }

    constexpr int kSamples = 15;
    constexpr int kCommandsPerSample = 16384;
    std::uint32_t address = 0;
    // The address wraps at kFlashSize, so the timed loops keep stepping through the flash; both
    // timed paths build their command the same way, so that cost cancels in the difference.
    const auto nextCommand = [&] { ReadCommand(address++ % sim::kFlashSize, command); };
    const auto sendCommand = [&] {
        nextCommand();
        dlg.SendCommand(command, reply);
    };
    const double viaDialog = MedianMicrosecondsPerCall(kSamples, kCommandsPerSample, sendCommand);
    const double straight = MedianMicrosecondsPerCall(kSamples, kCommandsPerSample, [&] {
        nextCommand();
        ShiftStraight(rig.simPort, command, reply);
    });
    const auto bitDelays = [&] {
        for (int call = 0; call < kBitDelayCallsPerCommand; ++call)
            dlg.BitDelay();
    };
    // The BitDelay calls of one command, timed without any shifting, with the same sample counts
    // as the two paths above.
    const double bitDelays0 = MedianMicrosecondsPerCall(kSamples, kCommandsPerSample, bitDelays);
    dlg.m_delayBit = 1;
    // Only 20 calls per sample are timed while the bit delay is 1.
    const double bitDelays1 = MedianMicrosecondsPerCall(kSamples, 20, bitDelays);
    const double viaDialogAtOne = MedianMicrosecondsPerCall(kSamples, 20, sendCommand);
    // Set back to 0 so that the no-op port run is timed at the same bit delay as viaDialog.
    dlg.m_delayBit = 0;

    platform::NoPortBackend noPort;
    // The simulated port is put back afterwards, leaving the rig as it was.
    rig.host.SetPort(noPort);
    const double onNoPort = MedianMicrosecondsPerCall(kSamples, kCommandsPerSample, sendCommand);
    rig.host.SetPort(rig.simPort);

    // For example 6.00 µs through SendCommand, 3.50 µs straight and 0.20 µs of BitDelay leave 2.30
    // µs, under the 5 µs target.
    const double overhead = viaDialog - straight - bitDelays0;
    report.Add("ISP command (SendCommand), bit delay 0, simulated chip", Format("%.2f µs", viaDialog));
    report.Add("its 168 register accesses straight on sim::SimulatedPort", Format("%.2f µs", straight));
    report.Add("its 48 BitDelay calls alone, bit delay 0", Format("%.3f µs", bitDelays0));
    report.AddWithTarget("overhead per ISP command beyond BitDelay and the simulated chip's port accesses",
                         Format("%.2f µs", overhead), Format("< %.0f µs", kOverheadTargetMicroseconds),
                         overhead < kOverheadTargetMicroseconds);
    report.Add("ISP command (SendCommand), bit delay 0, on a no-op port back end", Format("%.2f µs", onNoPort));
    report.Add("its 48 BitDelay calls alone, bit delay 1", Format("%.1f µs", bitDelays1));
    report.Add("ISP command (SendCommand), bit delay 1, simulated chip", Format("%.1f µs", viaDialogAtOne));
    // The BitDelay cost at bit delay 0, then the time a command gains when the bit delay goes from
    // 0 to 1.
    return {bitDelays0, viaDialogAtOne - viaDialog};
}

} // namespace bench
