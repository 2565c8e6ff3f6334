// SPDX-License-Identifier: GPL-2.0-or-later
// The file exception: which errno gives which cause, the cause texts with the
// file name put in, and the stop-icon box that reports it.
#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/AppName.h"
#include "framework/FileError.h"
#include "tests/support/TestHost.h"

namespace {

const std::string kName = "/media/usb/firmware.hex";

// One errno and the exact message it must give. The test checks both the errno kept in m_osError
// and the text.
struct ErrnoCase {
    int error;
    std::string text;
};

// strerrorname_np is the glibc function that gives an errno's symbolic name, such as "ENOENT". A
// failing case then prints that name instead of a bare number.
void PrintTo(const ErrnoCase& c, std::ostream* os) { *os << ::strerrorname_np(c.error); }

class FileExceptionErrnoTest : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(FileExceptionErrnoTest, MessageNamesTheFile)
{
    // ThrowOsError is expected to throw every time. If it ever returns normally, control falls
    // past the catch to the ADD_FAILURE below.
    try {
        CFileException::ThrowOsError(GetParam().error, kName);
    } catch (const CFileException& fault) {
        EXPECT_EQ(fault.m_osError, GetParam().error);
        EXPECT_EQ(fault.ErrorMessage(), GetParam().text);
        // Returning here keeps the ADD_FAILURE for the one path where nothing was thrown.
        return;
    }
    ADD_FAILURE() << "nothing thrown";
}

// Several errnos share one cause. For example, ENOTDIR, ENAMETOOLONG and ELOOP all give the
// invalid-path text, and EINVAL and EOVERFLOW give the unknown-error text. The test names come
// from strerrorname_np, so each errno may appear only once in this list, because gtest refuses two
// instances with the same name.
INSTANTIATE_TEST_SUITE_P(
    Errors, FileExceptionErrnoTest,
    ::testing::Values(ErrnoCase{ENOENT, kName + " was not found."},
                      ErrnoCase{ENOTDIR, kName + " contains an invalid path."},
                      ErrnoCase{ENAMETOOLONG, kName + " contains an invalid path."},
                      ErrnoCase{ELOOP, kName + " contains an invalid path."},
                      ErrnoCase{EMFILE, kName + " could not be opened because there are too many open files."},
                      ErrnoCase{ENFILE, kName + " could not be opened because there are too many open files."},
                      ErrnoCase{EACCES, "Access to " + kName + " was denied."},
                      ErrnoCase{EPERM, "Access to " + kName + " was denied."},
                      ErrnoCase{EROFS, "Access to " + kName + " was denied."},
                      ErrnoCase{EISDIR, "Access to " + kName + " was denied."},
                      ErrnoCase{EBADF, "An invalid file handle was associated with " + kName + "."},
                      ErrnoCase{EIO, "A hardware I/O error was reported while accessing " + kName + "."},
                      ErrnoCase{ENXIO, "A hardware I/O error was reported while accessing " + kName + "."},
                      ErrnoCase{ENODEV, "A hardware I/O error was reported while accessing " + kName + "."},
                      ErrnoCase{EWOULDBLOCK, "A sharing violation occurred while accessing " + kName + "."},
                      ErrnoCase{ENOLCK, "A locking violation occurred while accessing " + kName + "."},
                      ErrnoCase{ENOSPC, "Disk full while accessing " + kName + "."},
                      ErrnoCase{EINVAL, "An unknown error occurred while accessing " + kName + "."},
                      ErrnoCase{EOVERFLOW, "An unknown error occurred while accessing " + kName + "."}),
    [](const auto& info) { return std::string(::strerrorname_np(info.param.error)); });

// The causes that no errno leads to still have their texts.
TEST(FileExceptionTest, CausesWithoutAnErrno)
{
    // These causes are built directly with an osError of 0, since no errno in the table above
    // leads to them. The expected texts must match letter for letter, including the closing full
    // stop or its absence.
    const std::pair<CFileException::Cause, std::string> cases[] = {
        {CFileException::none, "No error occurred."},
        {CFileException::removeCurrentDir, kName + " could not be removed because it is the current directory."},
        {CFileException::directoryFull, kName + " could not be created because the directory is full."},
        {CFileException::badSeek, "Seek failed on " + kName},
        {CFileException::endOfFile, "An attempt was made to access " + kName + " past its end."},
    };
    for (const auto& [cause, text] : cases)
        EXPECT_EQ(CFileException(cause, 0, kName).ErrorMessage(), text);
}

// With no name passed, the message puts the words "an unnamed file" where the path would stand.
TEST(FileExceptionTest, FaultWithoutANameSpeaksOfAnUnnamedFile)
{
    EXPECT_EQ(CFileException(CFileException::hardIO, EIO).ErrorMessage(),
              "A hardware I/O error was reported while accessing an unnamed file.");
}

TEST(FileExceptionTest, ReportShowsTheMessageWithTheStopIcon)
{
    test::TestHost host;
    // The box is expected in host.boxes, so the report must reach this TestHost through the Setup
    // made from it. The Setup is kept for the whole test.
    const fw::Setup setup(host);
    fw::ReportFileError(CFileException(CFileException::fileNotFound, ENOENT, kName));

    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, kName + " was not found.");
    // MB_ICONHAND is the stop icon among the message box flags. File faults use it, while the
    // content refusals in the HEX tests show no icon.
    EXPECT_EQ(host.boxes[0].icon, MB_ICONHAND);
    EXPECT_EQ(host.boxes[0].caption, platform::ApplicationName());
}

} // namespace
