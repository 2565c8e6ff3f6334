// SPDX-License-Identifier: GPL-2.0-or-later
#include "sim/ppdev/PpdevChipPort.h"

#include <array>
#include <cerrno>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

namespace ppdev {
namespace {

// The model's registers answer at 0 (data), 1 (status) and 2 (control).
constexpr std::uint16_t kData = 0;
constexpr std::uint16_t kStatus = 1;
constexpr std::uint16_t kControl = 2;
// The single base 0 puts the registers directly at offsets 0, 1 and 2.
constexpr std::array<std::uint16_t, 1> kBases{0};

// The bits of the control register that parport_pc lets ppdev change.
constexpr std::uint8_t kSignalBits = PARPORT_CONTROL_STROBE | PARPORT_CONTROL_AUTOFD | PARPORT_CONTROL_INIT |
                                     PARPORT_CONTROL_SELECT;
constexpr std::uint8_t kDirectionBit = 0x20;
// This bit of the status byte carries MISO. ReadStatus replaces it when the MisoOneClockLate
// setting is active.
constexpr std::uint8_t kMisoStatusBit = 0x40;
// While the data lines are inputs they float high, so they read 0xFF.
constexpr std::uint8_t kFloatingDataLines = 0xFF;
constexpr int kSckPin = sim::Adapter::kSckPin;
constexpr int kMisoPin = sim::Adapter::kMisoPin;

sim::ChipFaults FaultsOfChip(PortFault fault)
{
    sim::ChipFaults faults;
    // MisoOneClockLate and None leave the chip fitted; lateness is applied in ReadStatus instead.
    if (fault == PortFault::MisoStuckHigh)
        faults.presence = sim::ChipFaults::Presence::AbsentMisoHigh;
    else if (fault == PortFault::MisoStuckLow)
        faults.presence = sim::ChipFaults::Presence::AbsentMisoLow;
    return faults;
}

// The byte-sized requests pass a pointer to one unsigned char.
std::uint8_t& Byte(void* argument) { return *static_cast<std::uint8_t*>(argument); }

} // namespace

PpdevChipPort::PpdevChipPort(platform::IClock& clock, const sim::ChipContents& contents, PortFault fault, int index,
                             WireJournal* journal)
    : clock_(clock), rig_(clock, kBases, contents, FaultsOfChip(fault)), fault_(fault), index_(index),
      journal_(journal)
{
    // Drives the reset values onto the port before any ioctl arrives.
    rig_.port.Out(kData, kResetData);
    rig_.port.Out(kControl, kResetControl);
}

int PpdevChipPort::Ioctl(unsigned long request, void* argument, int* error)
{
    switch (request) {
    case PPCLAIM:
        claimed_ = true;
        Journal(JournalKind::Claim, 0);
        return 0;
    case PPEXCL:
    case PPYIELD:
        return 0;
    case PPSETMODE:
        // The mode is only stored for PPGETMODE; it does not change how the port behaves.
        mode_ = *static_cast<int*>(argument);
        return 0;
    case PPGETMODE:
        *static_cast<int*>(argument) = mode_;
        return 0;
    default:
        break;
    }
    // ppdev refuses everything else until the port is claimed.
    if (!claimed_) {
        *error = EINVAL;
        return -1;
    }
    switch (request) {
    case PPRELEASE:
        claimed_ = false;
        Journal(JournalKind::Release, 0);
        return 0;
    case PPWDATA:
        WriteData(Byte(argument));
        return 0;
    case PPRDATA:
        Byte(argument) = ReadData();
        Journal(JournalKind::ReadData, Byte(argument));
        return 0;
    case PPRSTATUS:
        Byte(argument) = ReadStatus();
        Journal(JournalKind::ReadStatus, Byte(argument));
        return 0;
    case PPWCONTROL: {
        const std::uint8_t value = Byte(argument);
        // parport_pc still takes bit 5 of a control write as "data lines in".
        if (value & kDirectionBit)
            TurnDataLines(true);
        // Only the four signal bits reach the register; the rest of value is ignored.
        WriteControl(kSignalBits, value);
        return 0;
    }
    case PPFCONTROL: {
        const auto* frob = static_cast<const ppdev_frob_struct*>(argument);
        if (frob->mask & kDirectionBit)
            TurnDataLines((frob->val & kDirectionBit) != 0);
        // With mask 0x21 and val 0x20, the data lines turn to input and then only the strobe bit
        // is cleared.
        WriteControl(frob->mask & kSignalBits, frob->val);
        return 0;
    }
    case PPRCONTROL:
        Byte(argument) = ControlSignals();
        Journal(JournalKind::ReadControl, Byte(argument));
        return 0;
    case PPDATADIR:
        TurnDataLines(*static_cast<int*>(argument) != 0);
        return 0;
    case PPNEGOT:
        // The adapter is no IEEE 1284 peripheral: only compatibility mode,
        // which needs no negotiation, is there.
        if (*static_cast<int*>(argument) == IEEE1284_MODE_COMPAT)
            return 0;
        *error = EIO;
        return -1;
    case PPCLRIRQ:
        *static_cast<int*>(argument) = 0;
        return 0;
    default:
        *error = ENOTTY;
        return -1;
    }
}

void PpdevChipPort::WriteData(std::uint8_t value)
{
    // The latch is kept while the lines are inputs and goes onto the pins when TurnDataLines turns
    // them back to outputs.
    dataLatch_ = value;
    Journal(JournalKind::WriteData, value);
    if (dataInput_)
        return;
    const bool sckBefore = rig_.port.PinLevel(kSckPin);
    const bool misoBefore = rig_.port.PinLevel(kMisoPin);
    rig_.port.Out(kData, value);
    // On an SCK rising edge this keeps the MISO level seen just before it, for the
    // MisoOneClockLate setting.
    if (!sckBefore && rig_.port.PinLevel(kSckPin))
        misoAtLastRisingEdge_ = misoBefore;
}

void PpdevChipPort::WriteControl(std::uint8_t signalMask, std::uint8_t signals)
{
    const std::uint8_t control = rig_.port.In(kControl);
    // This is a read-modify-write of the simulated control register. Control 0x0C with mask 0x01
    // and signals 0x01 becomes 0x0D.
    const auto updated = static_cast<std::uint8_t>((control & ~signalMask) | (signals & signalMask));
    rig_.port.Out(kControl, updated);
    Journal(JournalKind::WriteControl, updated);
}

void PpdevChipPort::TurnDataLines(bool input)
{
    if (input == dataInput_)
        return;
    dataInput_ = input;
    Journal(JournalKind::DataDirection, input ? 1 : 0);
    // Input lines float at 0xFF. Output lines show the latched byte again.
    rig_.port.Out(kData, input ? kFloatingDataLines : dataLatch_);
}

// This returns the latch, not the level on the pins.
std::uint8_t PpdevChipPort::ReadData() const { return dataInput_ ? kFloatingDataLines : dataLatch_; }

std::uint8_t PpdevChipPort::ReadStatus()
{
    const std::uint8_t status = rig_.port.In(kStatus);
    if (fault_ != PortFault::MisoOneClockLate)
        return status;
    // Bit 6 is replaced by the MISO level recorded at the last SCK rising edge.
    return static_cast<std::uint8_t>((status & ~kMisoStatusBit) | (misoAtLastRisingEdge_ ? kMisoStatusBit : 0));
}

// Only the four signal bits are reported, as the register has no others that ppdev sees.
std::uint8_t PpdevChipPort::ControlSignals() { return rig_.port.In(kControl) & kSignalBits; }

void PpdevChipPort::Journal(JournalKind kind, std::uint8_t value)
{
    // The journal is optional. Each record carries the clock's time and this port's index.
    if (journal_)
        journal_->Record(clock_.NowMicroseconds(), index_, kind, value);
}

} // namespace ppdev
