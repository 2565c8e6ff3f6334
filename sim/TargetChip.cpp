// SPDX-License-Identifier: GPL-2.0-or-later
#include "sim/TargetChip.h"

#include <utility>

namespace sim {
namespace {

// A command is three bytes, shifted in most significant bit first.
constexpr int kCommandBits = 24;
// The response byte goes out while the third command byte comes in, on bits 16 to 23.
constexpr int kResponseStartBit = 16;

constexpr std::uint8_t kEnableOrMiscPrefix = 0xAC;
constexpr std::uint8_t kProgrammingEnable = 0x53;
constexpr std::uint8_t kChipErase = 0x04;
// The low three bits of the first byte select read or write; its upper five bits carry the
// address.
constexpr std::uint8_t kOpcodeMask = 0x07;
constexpr std::uint8_t kReadCodeOpcode = 0x01;
constexpr std::uint8_t kWriteCodeOpcode = 0x02;

std::uint8_t LockBitWrittenBy(std::uint8_t byte1)
{
    switch (byte1) {
    case 0x67:
        return kLockBit1;
    case 0x27:
        return kLockBit2;
    case 0x07:
        return kLockBit3;
    default:
        // An unknown byte yields 0, so the OR in Execute leaves the lock bits unchanged.
        return 0;
    }
}

// The upper five address bits travel in bits 7-3 of the first byte.
std::uint16_t CodeAddress(std::uint8_t byte0, std::uint8_t byte1)
{
    // byte0 0x29 and byte1 0x34 give (0x28 << 5) | 0x34 = 0x534. The largest address is 0x1FFF.
    return static_cast<std::uint16_t>(((byte0 & 0xF8) << 5) | byte1);
}

} // namespace

TargetChip::TargetChip(platform::IClock& clock, ChipContents contents, ChipFaults faults)
    : clock_(clock), contents_(std::move(contents)), faults_(faults)
{
    // The lock bits are masked here just as LoadContents masks them.
    contents_.lockBits &= kLockBitsMask;
}

void TargetChip::LoadContents(const ChipContents& contents)
{
    contents_ = contents;
    contents_.lockBits &= kLockBitsMask;
}

void TargetChip::SetPinObserver(std::function<void(const PinLevels&)> observer)
{
    observer_ = std::move(observer);
}

bool TargetChip::Miso() const
{
    switch (faults_.presence) {
    case ChipFaults::Presence::AbsentMisoHigh:
        return true;
    case ChipFaults::Presence::AbsentMisoLow:
        return false;
    case ChipFaults::Presence::Fitted:
        break;
    }
    // Outside programming mode nothing drives MISO, so it reads high.
    return programming_ ? misoDriven_ : true;
}

void TargetChip::SetInputs(const ChipInputs& inputs)
{
    if (inputs == inputs_)
        return;
    const ChipInputs previous = std::exchange(inputs_, inputs);
    // Miso() depends only on the faults and the programming state, never on inputs_, so this is
    // still the level from before the change.
    const bool misoBefore = Miso();

    // Reset-control is taken first when it changes together with SCK.
    if (faults_.presence == ChipFaults::Presence::Fitted) {
        // Reset-control falling enters programming mode and rising leaves it. If reset falls while
        // SCK rises in the same call, the counters are cleared first and that edge becomes the
        // first bit.
        if (previous.resetControl && !inputs.resetControl)
            EnterProgrammingMode();
        else if (!previous.resetControl && inputs.resetControl)
            LeaveProgrammingMode();

        if (programming_ && !previous.sck && inputs.sck)
            OnRisingEdge();
        else if (programming_ && previous.sck && !inputs.sck)
            OnFallingEdge();
    }

    // The first notification reports the input change with the old MISO. A second one follows only
    // if MISO moved.
    Notify(misoBefore);
    if (Miso() != misoBefore)
        Notify(Miso());
}

void TargetChip::Notify(bool miso) const
{
    if (observer_)
        observer_(PinLevels{inputs_.sck, inputs_.mosi, inputs_.resetControl, miso});
}

void TargetChip::EnterProgrammingMode()
{
    programming_ = true;
    // Programming enable must be sent again after every reset pulse.
    enabled_ = false;
    bitCount_ = 0;
    shiftIn_ = 0;
    misoDriven_ = false;
}

void TargetChip::LeaveProgrammingMode()
{
    // Reuses the clearing in EnterProgrammingMode, then drops out of programming mode so MISO
    // floats high.
    EnterProgrammingMode();
    programming_ = false;
}

void TargetChip::OnRisingEdge()
{
    shiftIn_ = (shiftIn_ << 1) | (inputs_.mosi ? 1u : 0u);
    if (++bitCount_ < kCommandBits)
        return;
    // After 24 shifts shiftIn_ holds the command, with the first byte sent in bits 23 to 16.
    const std::uint32_t command = shiftIn_;
    bitCount_ = 0;
    shiftIn_ = 0;
    Execute(static_cast<std::uint8_t>(command >> 16), static_cast<std::uint8_t>(command >> 8),
            static_cast<std::uint8_t>(command));
}

// The host samples MISO before each rising edge, so the bit for the next
// rising edge must be on the line once the previous falling edge has passed.
void TargetChip::OnFallingEdge()
{
    // The first falling edge after the 16th rising edge has bitCount_ 16. It computes the response
    // and puts bit 7 on MISO; at bitCount_ 23 it puts bit 0.
    if (bitCount_ == kResponseStartBit)
        response_ = Respond(static_cast<std::uint8_t>(shiftIn_ >> 8), static_cast<std::uint8_t>(shiftIn_));
    if (bitCount_ >= kResponseStartBit) {
        const int bit = kCommandBits - 1 - bitCount_;
        misoDriven_ = ((response_ >> bit) & 1) != 0;
    } else {
        // During the first two bytes, and after the counter wraps to 0, MISO is driven low.
        misoDriven_ = false;
    }
}

std::uint8_t TargetChip::Respond(std::uint8_t byte0, std::uint8_t byte1) const
{
    // Only a read-code command on an enabled chip answers with data; anything else answers 0x00.
    if (!enabled_ || (byte0 & kOpcodeMask) != kReadCodeOpcode)
        return 0x00;
    return ReadCodeByte(CodeAddress(byte0, byte1), clock_.NowMicroseconds());
}

std::uint8_t TargetChip::ReadCodeByte(std::uint16_t address, std::int64_t now) const
{
    // The read gives 0x00 during an erase or when lock bit 2 or 3 is set.
    if (Erasing(now) || (contents_.lockBits & (kLockBit2 | kLockBit3)) != 0)
        return 0x00;
    const std::uint8_t stored = contents_.flash[address];
    // While a write is in progress the byte reads back with bit 7 inverted.
    if (now < writeEndsAt_ && address == writeAddress_)
        return stored ^ 0x80;
    return stored;
}

void TargetChip::Execute(std::uint8_t byte0, std::uint8_t byte1, std::uint8_t byte2)
{
    // Programming enable is accepted whether or not the chip is already enabled.
    if (byte0 == kEnableOrMiscPrefix && byte1 == kProgrammingEnable) {
        enabled_ = true;
        return;
    }
    if (!enabled_)
        return;
    const std::int64_t now = clock_.NowMicroseconds();
    // Lock bits are only ORed in here, and are ignored while an erase runs. Only EraseChip
    // replaces the contents.
    if (byte0 == kEnableOrMiscPrefix) {
        if (byte1 == kChipErase)
            EraseChip(now);
        else if (!Erasing(now))
            contents_.lockBits |= LockBitWrittenBy(byte1);
        return;
    }
    if ((byte0 & kOpcodeMask) == kWriteCodeOpcode)
        WriteCodeByte(CodeAddress(byte0, byte1), byte2, now);
}

void TargetChip::WriteCodeByte(std::uint16_t address, std::uint8_t data, std::int64_t now)
{
    // The write is dropped during an erase, while an earlier write is still in progress, or when
    // any lock bit is set.
    if (Erasing(now) || now < writeEndsAt_ || contents_.lockBits != 0)
        return;
    // At the configured unprogrammable address the write is dropped and the old byte stays.
    if (faults_.unprogrammableAddress == address)
        return;
    contents_.flash[address] = data;
    writeAddress_ = address;
    // writeMicroseconds from the faults sets how long this address reads back with bit 7 inverted.
    writeEndsAt_ = now + faults_.writeMicroseconds;
}

void TargetChip::EraseChip(std::int64_t now)
{
    contents_ = ChipContents{};
    eraseEndsAt_ = now + kChipEraseMicroseconds;
    // The erase cancels the inverted readback of any pending write.
    writeEndsAt_ = kLongAgo;
}

} // namespace sim
