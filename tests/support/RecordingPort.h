// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A port back end that records every access and passes it on.
#include <cstdint>
#include <vector>

#include "platform/PortIo.h"

namespace test {

// One recorded port access; accesses keeps them in the order the calls happened, reads and writes
// mixed.
struct PortAccess {
    bool write;
    std::uint16_t address;
    std::uint8_t value;  // written, or read
};

class RecordingPort final : public platform::IPortBackend {
public:
    explicit RecordingPort(platform::IPortBackend& target) : m_target(&target) {}
    // Later accesses go to the new target, while accesses already recorded stay in the vector.
    void Retarget(platform::IPortBackend& target) { m_target = &target; }

    std::uint8_t In(std::uint16_t address) override
    {
        // The target is read first so the record holds the value the caller actually gets.
        const std::uint8_t value = m_target->In(address);
        accesses.push_back({false, address, value});
        return value;
    }
    void Out(std::uint16_t address, std::uint8_t value) override
    {
        // The write is recorded before it is passed on, so it stays in accesses even if the
        // target's Out throws.
        accesses.push_back({true, address, value});
        m_target->Out(address, value);
    }
    // These pass straight through and leave no record.
    void BeginOperation() override { m_target->BeginOperation(); }
    bool Unreachable(std::uint16_t address) override { return m_target->Unreachable(address); }

    std::vector<PortAccess> accesses;

private:
    // Not owned: the target must outlive this port or be replaced through Retarget first.
    platform::IPortBackend* m_target;
};

} // namespace test
