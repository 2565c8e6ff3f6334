// SPDX-License-Identifier: GPL-2.0-or-later
// "Open Hex File" when the chosen file cannot be used: real missing files,
// folders, unreadable and locked files, files too long for the buffer, and
// Cancel. None of them may disturb the image loaded before.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/AppName.h"
#include "tests/hex/HexLoadFixture.h"

namespace test {
namespace {

// Adds helpers that load a known image and check that a refused load left it untouched.
class HexFileFaultTest : public HexLoadTest {
protected:
    // A loaded image, a status and a bar position that a refused load must
    // not disturb (the bar alone is reset once a file has been chosen).
    void LoadEarlierImage()
    {
        // Four bytes at addresses 0 to 3 give m_lastAddress 3.
        OpenHex(WriteFile("earlier.hex", Record(0, 0x0000, {0x12, 0x34, 0x56, 0x78}) + "\n" + kEndRecord));
        ASSERT_EQ(dlg->m_lastAddress, 3u);
        ASSERT_EQ(Status(), "Load Hex File Ok");
        // Cleared, so the checks that follow count only the boxes of the load under test.
        host.boxes.clear();
    }

    void ExpectEarlierImageKept()
    {
        EXPECT_EQ(dlg->m_lastAddress, 3u);
        // Reads five bytes, the four loaded ones and the zero after them, so that a partial
        // overwrite or a stray fifth byte shows up.
        const std::vector<std::uint8_t> start(dlg->m_image, dlg->m_image + 5);
        EXPECT_EQ(start, (std::vector<std::uint8_t>{0x12, 0x34, 0x56, 0x78, 0x00}));
        EXPECT_EQ(Status(), "Load Hex File Ok");
    }

    // A failed ASSERT here leaves only this helper, and the calling test goes on.
    void ExpectOneBox(const std::string& text, UINT icon)
    {
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text, text);
        EXPECT_EQ(host.boxes[0].icon, icon);
        EXPECT_EQ(host.boxes[0].caption, platform::ApplicationName());
    }
};

struct RefusalCase {
    const char* name;
    // Prepares the file in the scratch folder and returns the path to choose.
    std::function<std::string(HexLoadTest&)> prepare;
    // The box text, with %1 standing for the chosen path.
    std::string text;
    // MB_ICONHAND for the errors the system reports, 0 for the buffer-length refusal.
    UINT icon;
};

// Replaces only the first %1. Each text here holds at most one.
std::string WithPath(std::string text, const std::string& path)
{
    if (const auto at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class HexRefusalTest : public HexFileFaultTest, public ::testing::WithParamInterface<RefusalCase> {};

const RefusalCase kRefusals[] = {
    {"TypedNameOfAMissingFile", [](HexLoadTest& t) { return t.PathOf("typed-without-extension"); },
     "%1 was not found.", MB_ICONHAND},
    {"Folder",
     [](HexLoadTest& t) {
         // A folder named like a HEX file. The expected text is the access-denied one, which the
         // errno table gives to EACCES, EPERM, EROFS and EISDIR.
         std::filesystem::create_directory(t.PathOf("folder.hex"));
         return t.PathOf("folder.hex");
     },
     "Access to %1 was denied.", MB_ICONHAND},
    {"FileInPlaceOfAFolder",
     [](HexLoadTest& t) {
         t.WriteFile("plain.hex", kExample);
         // plain.hex is a file, so a path through it cannot name anything inside. The expected
         // text is the invalid-path one, which ENOTDIR gives.
         return t.PathOf("plain.hex/inner.hex");
     },
     "%1 contains an invalid path.", MB_ICONHAND},
    {"FileLongerThanTheBuffer",
     [](HexLoadTest& t) {
         // HexFileOfSize(24576) loads in HexContentsTest. One added newline makes 24577 bytes, one
         // more than the buffer holds.
         const std::string contents = HexFileOfSize(24576) + "\n";
         EXPECT_EQ(contents.size(), 24577u);
         return t.WriteFile("long.hex", contents);
     },
     kOver24576, 0},
};

TEST_P(HexRefusalTest, EarlierImageStaysLoaded)
{
    // Stops the test when the earlier load failed, since that helper's own ASSERTs end only the
    // helper.
    ASSERT_NO_FATAL_FAILURE(LoadEarlierImage());
    const std::string path = GetParam().prepare(*this);

    OpenHex(path);

    ExpectOneBox(WithPath(GetParam().text, path), GetParam().icon);
    ExpectEarlierImageKept();
    // Once a file has been chosen the bar is reset, even when the load is refused.
    EXPECT_EQ(Bar(), (BarState{0, 1, 0}));
}

INSTANTIATE_TEST_SUITE_P(Files, HexRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(HexFileFaultTest, MissingFileLeavesTheEarlierImageToProgram)
{
    ASSERT_NO_FATAL_FAILURE(LoadEarlierImage());
    // The missing file leaves m_lastAddress at 3, so Program writes addresses 0 to 3 and byte 4
    // keeps the flash's 0xFF.
    OpenHex(PathOf("missing.hex"));
    ExpectOneBox(PathOf("missing.hex") + " was not found.", MB_ICONHAND);
    host.boxes.clear();

    Click(IDC_PROGRAM);

    EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(Status(), "Program Flash Ok");
    const std::vector<std::uint8_t> flash(chip->Flash().begin(), chip->Flash().begin() + 5);
    EXPECT_EQ(flash, (std::vector<std::uint8_t>{0x12, 0x34, 0x56, 0x78, 0xFF}));
}

// Root reads files whatever their mode bits say, through the capabilities
// CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH. Lowering them in this thread's
// effective set, where the dialog runs, makes the bits count for it too.
class FileAccessOverrideLowered {
public:
    // capget with version 3 fills two data structs: capabilities 0 to 31 in the first and 32 to 63
    // in the second. Both DAC capabilities fall in the first. If capget fails, nothing is lowered
    // and the destructor restores nothing.
    FileAccessOverrideLowered()
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        // Set only when capset succeeds, so the destructor never restores a set it did not change.
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~FileAccessOverrideLowered()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    FileAccessOverrideLowered(const FileAccessOverrideLowered&) = delete;
    FileAccessOverrideLowered& operator=(const FileAccessOverrideLowered&) = delete;

private:
    // A pid of 0 in the header means the calling thread.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

TEST_F(HexFileFaultTest, FileWithoutReadPermission)
{
    ASSERT_NO_FATAL_FAILURE(LoadEarlierImage());
    const std::string path = WriteFile("unreadable.hex", kExample);
    // Mode 0 takes every permission bit away, including the owner's read bit.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    FileAccessOverrideLowered lowered;
    // If the file still opens, for example through other capabilities or a file system that
    // ignores mode bits, the test skips instead of failing.
    if (const int probe = ::open(path.c_str(), O_RDONLY); probe >= 0) {
        ::close(probe);
        GTEST_SKIP() << "this process reads files without read permission even with CAP_DAC_OVERRIDE lowered";
    }

    OpenHex(path);

    ExpectOneBox("Access to " + path + " was denied.", MB_ICONHAND);
    ExpectEarlierImageKept();
}

// An exclusive lock on another open file description: another program that
// has the file open exclusively.
int LockExclusively(const std::string& path)
{
    // With LOCK_NB, flock fails at once when another open file description already holds a lock,
    // instead of waiting. A failed open or a failed lock both give -1.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST_F(HexFileFaultTest, FileLockedByAnotherOpener)
{
    ASSERT_NO_FATAL_FAILURE(LoadEarlierImage());
    const std::string path = WriteFile("locked.hex", kExample);
    // The lock is held through a separate open file description. While it is held, the command's
    // open is refused with the sharing-violation text, which the table gives to EWOULDBLOCK.
    const int other = LockExclusively(path);
    ASSERT_GE(other, 0);

    OpenHex(path);
    ExpectOneBox("A sharing violation occurred while accessing " + path + ".", MB_ICONHAND);
    ExpectEarlierImageKept();

    ::close(other);
    host.boxes.clear();
    // After the lock is released the same file loads, and 0x32 is the example's highest byte.
    OpenHex(path);
    EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(dlg->m_lastAddress, 0x32u);
}

// The lock taken after each command succeeds only when the command left no lock on the file. The
// file with a bad checksum, which is refused, must release it too.
TEST_F(HexFileFaultTest, FileIsClosedWhenTheCommandEnds)
{
    const std::string good = WriteFile("good.hex", kExample);
    const std::string bad = WriteFile("bad.hex", ":0300300002337A1F\n");
    for (const std::string& path : {good, bad}) {
        OpenHex(path);
        const int after = LockExclusively(path);
        EXPECT_GE(after, 0) << path << " is still locked after the command";
        if (after >= 0)
            ::close(after);
    }
}

TEST_F(HexFileFaultTest, CancelChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(LoadEarlierImage());
    ASSERT_EQ(Bar(), (BarState{0, 1, 1}));

    // Unlike the refusals, Cancel leaves the bar at {0, 1, 1}, because the bar is reset only once
    // a file has been chosen.
    CancelOpenHex();

    EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{});
    ExpectEarlierImageKept();
    EXPECT_EQ(Bar(), (BarState{0, 1, 1}));
}

TEST_F(HexFileFaultTest, FileDialogOffersHexFiles)
{
    CancelOpenHex();

    std::vector<std::string> filters;
    // The host journals each file dialog with its filter string. Exactly one dialog, with the HEX
    // filter, must have been opened.
    for (const Event& event : host.journal) {
        if (event.kind == Event::FileDialog)
            filters.push_back(event.text);
    }
    EXPECT_EQ(filters, std::vector<std::string>{"Hex File|*.hex||"});
}

} // namespace
} // namespace test
