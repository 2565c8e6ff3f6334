// SPDX-License-Identifier: GPL-2.0-or-later
// The kernel's parallel port list, read from a fake /proc tree.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

#include "backends/ParportList.h"

namespace hw {
// Defined in hw so that gtest finds it when printing a mismatched list, as in "parport2@632".
void PrintTo(const ParportInfo& info, std::ostream* out) { *out << "parport" << info.number << "@" << info.base; }
} // namespace hw

namespace {

namespace fs = std::filesystem;

class ParportListTest : public ::testing::Test {
protected:

    // Makes a port directory under the fake root and, unless baseAddr is null, a base-addr file
    // holding that text.
    void AddPort(const std::string& name, const char* baseAddr)
    {
        fs::create_directories(root_ / name);
        if (baseAddr)
            std::ofstream(root_ / name / "base-addr") << baseAddr;
    }

    test::TempDir temp_;
    // Refers to temp_'s path; temp_ is declared first, so it exists.
    const fs::path& root_ = temp_.Path();
};

TEST_F(ParportListTest, ListsPortsWithABaseAddressByNumber)
{
    // Only the first number of base-addr counts, whether blank or tab separated. A missing file,
    // text, 70000, -1, names without a plain number and a plain file are all skipped. Ports sort
    // numerically, so 10 comes after 2.
    AddPort("parport10", "53248\t53240\n");
    AddPort("parport0", "888\t1912\n");
    AddPort("parport2", "632 1656");
    AddPort("parport3", nullptr);
    AddPort("parport4", "none\n");
    AddPort("parport5", "70000\n");
    AddPort("parport6", "-1\n");
    AddPort("parportx", "956\n");
    AddPort("parport", "956\n");
    AddPort("default", "956\n");
    std::ofstream(root_ / "parport7") << "888\n";

    const std::vector<hw::ParportInfo> expected = {{0, 888}, {2, 632}, {10, 53248}};
    EXPECT_EQ(hw::ReadParportList(root_.string()), expected);
}

TEST_F(ParportListTest, MissingRootGivesNoPorts)
{
    // A missing root gives an empty list rather than an error.
    EXPECT_TRUE(hw::ReadParportList((root_ / "absent").string()).empty());
}

} // namespace
