// SPDX-License-Identifier: GPL-2.0-or-later
#include "port/ParallelPort.h"

#include "framework/Host.h"

namespace {
// XOR with this flips only bit 7, so a raw status read of 0x78 is returned as 0xF8 and Busy reads
// as the pin level.
constexpr int kStatusMask = 0x80;   // Busy is inverted by the port
// 0x0B covers bits 0, 1 and 3. Writing 0x04 puts 0x0F on the port, and reading a raw 0x0F gives
// 0x04 back, so the conversion is the same in both directions.
constexpr int kControlMask = 0x0B;  // nStrobe, nAutoFeed and nSelectIn are inverted

// Base 0 means that no port has been chosen: nothing is reached.
int In(std::uint16_t base, int offset) { return base != 0 ? fw::_inp(static_cast<std::uint16_t>(base + offset)) : 0xFF; }

// Only the low byte is written, so 0x1FF reaches the port as 0xFF.
void Out(std::uint16_t base, int offset, int value)
{
    if (base != 0)
        fw::_outp(static_cast<std::uint16_t>(base + offset), value & 0xFF);
}
} // namespace

CParallelPort::CParallelPort() : m_baseAddress(0) {}
CParallelPort::~CParallelPort() = default;

void CParallelPort::SetPort(int portNumber)
{
    switch (portNumber) {
    case 1:
        m_baseAddress = kLpt1Address;
        break;
    case 2:
        m_baseAddress = kLpt2Address;
        break;
    case 3:
        // The kernel's port list is read afresh on every SetPort(3), so the address follows
        // whatever the kernel lists at that moment.
        m_baseAddress = Lpt3Address(hw::ReadParportList());
        break;
    default:
        break;
    }
}

// Entries at 0 and at the LPT1 or LPT2 addresses are skipped. For the list {0x378, 0, 0x2E8} the
// result is 0x2E8, and an empty list gives 0x3BC.
std::uint16_t CParallelPort::Lpt3Address(const std::vector<hw::ParportInfo>& kernelPorts)
{
    for (const hw::ParportInfo& port : kernelPorts)
        if (port.base != kLpt1Address && port.base != kLpt2Address && port.base != 0)
            return port.base;
    return kLpt3ClassicAddress;
}

// With no port chosen the result is false without asking the framework.
bool CParallelPort::Unreachable() const { return m_baseAddress != 0 && fw::PortUnreachable(m_baseAddress); }

void CParallelPort::WriteData(int value) { WriteData(m_baseAddress, value); }
int CParallelPort::ReadData() { return ReadData(m_baseAddress); }
void CParallelPort::WriteControl(int value) { WriteControl(m_baseAddress, value); }
int CParallelPort::ReadControl() { return ReadControl(m_baseAddress); }
int CParallelPort::ReadStatus() { return ReadStatus(m_baseAddress); }

void CParallelPort::WriteData(std::uint16_t base, int value) { Out(base, 0, value); }
int CParallelPort::ReadData(std::uint16_t base) { return In(base, 0); }
// The caller's pin-level bits are converted to raw register bits before the write, and the read
// below converts them back.
void CParallelPort::WriteControl(std::uint16_t base, int value) { Out(base, 2, value ^ kControlMask); }
int CParallelPort::ReadControl(std::uint16_t base) { return In(base, 2) ^ kControlMask; }
// With base 0 the raw 0xFF comes back as 0x7F after the Busy inversion.
int CParallelPort::ReadStatus(std::uint16_t base) { return In(base, 1) ^ kStatusMask; }

std::vector<std::uint16_t> CParallelPort::LptAddresses(const std::vector<hw::ParportInfo>& kernelPorts)
{
    // The index is the port number minus one, matching the numbers SetPort takes.
    return {kLpt1Address, kLpt2Address, Lpt3Address(kernelPorts)};
}
