// SPDX-License-Identifier: GPL-2.0-or-later
// The three registers of LPT1 moved to a chosen base, nothing else.
#include <gtest/gtest.h>

#include "cli/RelocatedPort.h"
#include "tests/support/RecordingPort.h"

namespace {

// Base 0x378 is moved to 0xD010, so 0x378, 0x379 and 0x37A reach 0xD010 to 0xD012 by their offset.
// The neighbours 0x377 and 0x37B, and the other base 0x278, pass through unchanged. For each case
// the recorder must see exactly one write of 0x5A and one read, both at the reached address.
TEST(RelocatedPortTest, OnlyTheThreeRegistersAtTheDialogsBaseMove)
{
    platform::NoPortBackend nothing;
    test::RecordingPort recorded(nothing);
    cli::RelocatedPort moved(recorded, 0x378, 0xD010);
    const std::pair<std::uint16_t, std::uint16_t> cases[] = {
        {0x378, 0xD010}, {0x379, 0xD011}, {0x37A, 0xD012}, {0x377, 0x377}, {0x37B, 0x37B}, {0x278, 0x278},
    };
    for (const auto& [asked, reached] : cases) {
        SCOPED_TRACE(asked);
        // Cleared for each case so that the size check counts only this case's two accesses.
        recorded.accesses.clear();
        moved.Out(asked, 0x5A);
        EXPECT_EQ(moved.In(asked), 0xFF);
        ASSERT_EQ(recorded.accesses.size(), 2u);
        EXPECT_TRUE(recorded.accesses[0].write);
        EXPECT_EQ(recorded.accesses[0].address, reached);
        EXPECT_EQ(recorded.accesses[0].value, 0x5A);
        EXPECT_FALSE(recorded.accesses[1].write);
        EXPECT_EQ(recorded.accesses[1].address, reached);
    }
}

// Could not reach one address.
class UnreachableAt final : public platform::IPortBackend {
public:
    // Reports exactly one address as unreachable; reads give 0xFF and writes are dropped.
    explicit UnreachableAt(std::uint16_t address) : address_(address) {}
    std::uint8_t In(std::uint16_t) override { return 0xFF; }
    void Out(std::uint16_t, std::uint8_t) override {}
    bool Unreachable(std::uint16_t address) override { return address == address_; }

private:
    std::uint16_t address_;
};

// Only 0x379 maps onto the unreachable 0xD011, so only it reports unreachable. That shows the
// question is translated to the new address like reads and writes are, and is not passed on
// unchanged.
TEST(RelocatedPortTest, WhetherARegisterWasReachedIsAskedAtItsNewAddress)
{
    UnreachableAt target(0xD011);
    cli::RelocatedPort moved(target, 0x378, 0xD010);
    EXPECT_TRUE(moved.Unreachable(0x379));
    EXPECT_FALSE(moved.Unreachable(0x378));
    EXPECT_FALSE(moved.Unreachable(0x37A));
}

} // namespace
