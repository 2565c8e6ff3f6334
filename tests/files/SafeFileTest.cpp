// SPDX-License-Identifier: GPL-2.0-or-later
// Replacing and reading kept files on real files in a temporary folder:
// links, modes, the umask, read-only files, special files, failures and the
// leftovers of killed runs.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/SafeFile.h"
#include "tests/support/FileChecks.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using test::HandToOrdinaryUser;
using test::InChildAsOrdinaryUser;
using test::kNobody;
using test::ModeOf;
using test::ReadFileBytes;
using test::ScopedUmask;
using test::WriteFileBytes;

// The names in folder other than the ones given.
std::vector<std::string> OtherNames(const fs::path& folder, const std::vector<std::string>& known)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end())
            names.push_back(name);
    }
    return names;
}

// Each test gets its own temporary folder through test::TempDir. The member dir is a reference
// taken from temp, so temp must stay declared first: members are built in declaration order, and
// dir would otherwise refer into an object not yet made.
class SafeFileTest : public ::testing::Test {
protected:
    test::TempDir temp;
    const fs::path& dir = temp.Path();
};

TEST_F(SafeFileTest, ASymlinkIsFollowedToItsTargetAndStays)
{
    fs::create_directory(dir / "dotfiles");
    WriteFileBytes(dir / "dotfiles/real.ini", "old");
    // A chain of two links, the first one relative to its own folder.
    fs::create_symlink("dotfiles/real.ini", dir / "first");
    // This second link is absolute and points at the first, which is relative to its own folder.
    // The replacement must therefore follow two hops and resolve "dotfiles/real.ini" against dir,
    // not against the working directory.
    fs::create_symlink(dir / "first", dir / "second");

    std::string error;
    ASSERT_TRUE(platform::ReplaceFile((dir / "second").string(), "new", platform::NonRegularFile::Refuse, &error)) << error;
    // Both links must still be links afterwards. The new bytes must land at the end of the chain
    // rather than a regular file being put in place of "second".
    EXPECT_TRUE(fs::is_symlink(dir / "second"));
    EXPECT_TRUE(fs::is_symlink(dir / "first"));
    EXPECT_EQ(ReadFileBytes(dir / "dotfiles/real.ini"), "new");
    // An empty list means that nothing besides real.ini is left in the target's folder, such as a
    // temporary file from the write.
    EXPECT_EQ(OtherNames(dir / "dotfiles", {"real.ini"}), std::vector<std::string>{});
}

TEST_F(SafeFileTest, ALinkToNothingYetCreatesItsTarget)
{
    // The link dangles, and its relative target is resolved against dir. The test expects the
    // missing target to be made there while the link itself stays.
    fs::create_symlink("target.bin", dir / "link.bin");
    ASSERT_TRUE(platform::ReplaceFile((dir / "link.bin").string(), "made", platform::NonRegularFile::Refuse));
    EXPECT_TRUE(fs::is_symlink(dir / "link.bin"));
    EXPECT_EQ(ReadFileBytes(dir / "target.bin"), "made");
}

TEST_F(SafeFileTest, ANewFileGetsTheUmasksModeAndAnExistingOneKeepsItsOwn)
{
    // Each case gives the umask in force during the write, the mode set on a file made beforehand
    // (nullopt for no file), and the permission bits expected afterwards.
    struct Case {
        mode_t umask;
        std::optional<mode_t> existing;
        mode_t expected;
    };
    // A new file follows the umask: under 022 it gets 0644, which is 0666 with the 022 bits
    // cleared. An existing file keeps its mode whatever the umask is: 0640 stays 0640 under 077,
    // and 0755 keeps its execute bits, which the 0666-based default could never give.
    const Case cases[] = {
        {077, std::nullopt, 0600}, {022, std::nullopt, 0644}, {002, std::nullopt, 0664},
        {022, 0640, 0640},         {077, 0640, 0640},         {022, 0604, 0604},
        {000, 0600, 0600},         {022, 0755, 0755},
    };
    int number = 0;
    for (const Case& c : cases) {
        // Each case uses a fresh name, so a file left by an earlier case cannot turn a "no
        // existing file" case into an existing one.
        const fs::path path = dir / ("file" + std::to_string(number++));
        // Printing in octal makes the trace read like modes. A case with no existing file prints
        // 0.
        SCOPED_TRACE(testing::Message() << std::oct << "umask " << c.umask << ", existing "
                                        << c.existing.value_or(0));
        if (c.existing) {
            WriteFileBytes(path, "old");
            // The mode is set with chmod after the write so that it is exact, whatever umask was
            // in force when WriteFileBytes made the file.
            ASSERT_EQ(::chmod(path.c_str(), *c.existing), 0);
        }
        // The case's umask is set only after the setup, so that it applies to ReplaceFile alone.
        const ScopedUmask mask(c.umask);
        ASSERT_TRUE(platform::ReplaceFile(path.string(), "new", platform::NonRegularFile::Refuse));
        // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
        // sticky bits.
        EXPECT_EQ(ModeOf(path) & 07777, c.expected);
        EXPECT_EQ(ReadFileBytes(path), "new");
    }
}

TEST_F(SafeFileTest, AnExistingFileKeepsItsOwnerAndGroupWhereTheProcessMaySetThem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user; run the tests as root to check this";
    const fs::path path = dir / "theirs.ini";
    WriteFileBytes(path, "old");
    // Giving both owner and group to kNobody lets the test see whether they are kept. A file newly
    // made by this root process would belong to root.
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    ASSERT_TRUE(platform::ReplaceFile(path.string(), "new", platform::NonRegularFile::Refuse));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_gid, kNobody);
    EXPECT_EQ(ReadFileBytes(path), "new");
}

TEST_F(SafeFileTest, AFileItsOwnerMayNotWriteIsLeftAlone)
{
    const fs::path path = dir / "chip.bin";
    WriteFileBytes(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // Root may write whatever the mode bits say, so the refusal has to be seen by a process
    // without root. The folder and the file are therefore handed to the ordinary user first.
    ASSERT_TRUE(HandToOrdinaryUser(dir, path));
    // The verdict and the message come back through the exit status.
    EXPECT_TRUE(InChildAsOrdinaryUser([&] {
        // Only a bool crosses back from the child, so the lambda must compare the message itself.
        std::string error;
        const bool replaced = platform::ReplaceFile(path.string(), "new", platform::NonRegularFile::Refuse, &error);
        return !replaced && error == path.string() +
                                         " is read-only (mode 0444); it is left as it is. Make it writable "
                                         "(chmod u+w) to have it replaced";
    }));
    // Back in the parent, the contents, the 0444 mode and the absence of leftovers show that the
    // refusal changed nothing.
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(ModeOf(path) & 07777, 0444u);
    EXPECT_EQ(OtherNames(dir, {"chip.bin"}), std::vector<std::string>{});
}

TEST_F(SafeFileTest, AFolderOrFifoIsNeverReplaced)
{
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        platform::NonRegularFile nonRegular;
        const char* kind;
    };
    // A folder is expected to be refused under both policies. The FIFO is checked here only with
    // Refuse; its stream write is tested separately.
    for (const Case& c : {Case{"folder", platform::NonRegularFile::Refuse, "a folder"},
                          Case{"folder", platform::NonRegularFile::WriteAsStream, "a folder"},
                          Case{"fifo", platform::NonRegularFile::Refuse, "a FIFO (named pipe)"}}) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        std::string error;
        EXPECT_FALSE(platform::ReplaceFile(path, "new", c.nonRegular, &error));
        EXPECT_EQ(error, path + " is " + c.kind + ", not a regular file; it is left as it is");
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_EQ(OtherNames(dir, {"folder", "fifo"}), std::vector<std::string>{});
}

TEST_F(SafeFileTest, AFifoTakesTheContentsAsAStream)
{
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A reader is opened, without blocking, before the write. Opening a FIFO to write with no
    // reader present either blocks or, when nonblocking, fails with ENXIO.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string error;
    EXPECT_TRUE(platform::ReplaceFile(fifo.string(), "streamed", platform::NonRegularFile::WriteAsStream, &error)) << error;
    char buffer[16] = {};
    // The read should return 8 bytes, the length of "streamed". The buffer was zeroed, so the
    // string built from it ends after those bytes.
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 8);
    EXPECT_EQ(std::string(buffer), "streamed");
    ::close(reader);
    // The FIFO must still be a FIFO: the stream went through it and no regular file took its
    // place.
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(SafeFileTest, ADeviceNodeTakesTheContentsAsAStreamAndStays)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mknod needs root; run the tests as root to check a device node";
    const fs::path node = dir / "null";
    // A character device node, made with mode 0666.
    ASSERT_EQ(::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    std::string error;
    EXPECT_TRUE(platform::ReplaceFile(node.string(), "gone", platform::NonRegularFile::WriteAsStream, &error)) << error;
    // The same node is refused under Refuse and gets the "a device" wording. The error variable is
    // shared, so this message is the one compared below.
    EXPECT_FALSE(platform::ReplaceFile(node.string(), "gone", platform::NonRegularFile::Refuse, &error));
    EXPECT_EQ(error, node.string() + " is a device, not a regular file; it is left as it is");
    EXPECT_TRUE(S_ISCHR(ModeOf(node)));
    EXPECT_EQ(OtherNames(dir, {"null"}), std::vector<std::string>{});
}

TEST_F(SafeFileTest, AWriteThatFailsRemovesItsTemporaryFileAndKeepsTheOldOne)
{
    const fs::path path = dir / "settings.ini";
    WriteFileBytes(path, "old");
    // A file size limit makes the write of the temporary file fail half-way.
    const pid_t child = ::fork();
    // The limit and the signal setting are applied only in the child, so the test process keeps
    // writing normally.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // The limit is 10 bytes, soft and hard. The 100 bytes written go past it, while the 3-byte
        // "old" file is never rewritten.
        const rlimit limit{10, 10};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool replaced = platform::ReplaceFile(path.string(), std::string(100, 'x'), platform::NonRegularFile::Refuse, &error);
        ::_exit(!replaced && error.find("File too large") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WIFEXITED also catches a child killed by a signal, which would leave WEXITSTATUS
    // meaningless.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(OtherNames(dir, {"settings.ini"}), std::vector<std::string>{});
}

TEST_F(SafeFileTest, LeftoversOfKilledRunsAreClearedAtTheNextWriteOfTheSameFile)
{
    // A child that exits at once and is reaped gives a pid that is known to have ended.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    // A leftover name is "." plus the file name, ".brovik-tmp-", a pid and a number. The test
    // expects the pid to decide whether the leftover is cleared.
    const std::string ofKilledRun = ".chip.bin.brovik-tmp-" + std::to_string(gone) + "-123";
    // Process 1 always runs: its file may still be being written.
    const std::string ofRunningProgram = ".chip.bin.brovik-tmp-1-456";
    // This leftover comes from the same ended pid but belongs to another file, so it must survive
    // the write of chip.bin.
    const std::string ofOtherFile = ".other.bin.brovik-tmp-" + std::to_string(gone) + "-789";
    for (const std::string& name : {ofKilledRun, ofRunningProgram, ofOtherFile})
        WriteFileBytes(dir / name, "half");

    ASSERT_TRUE(platform::ReplaceFile((dir / "chip.bin").string(), "whole", platform::NonRegularFile::Refuse));
    EXPECT_FALSE(fs::exists(dir / ofKilledRun));
    EXPECT_TRUE(fs::exists(dir / ofRunningProgram));
    EXPECT_TRUE(fs::exists(dir / ofOtherFile)) << "only the leftovers of the file written go";
}

TEST_F(SafeFileTest, ReadingTakesOnlyRegularFilesAndNeverWaits)
{
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    WriteFileBytes(dir / "big", std::string(101, 'b'));
    WriteFileBytes(dir / "small", "small");
    fs::create_symlink("small", dir / "link");
    struct Case {
        const char* name;
        platform::ReadResult result;
        std::string contents;
        std::string error;  // after the path
    };
    // The limit is 100 bytes, so "big" at 101 bytes is one byte over and fails. "small" at 5 bytes
    // is read, through the link as well. A missing file yields Missing with no error.
    const Case cases[] = {
        {"small", platform::ReadResult::Read, "small", ""},
        {"link", platform::ReadResult::Read, "small", ""},
        {"missing", platform::ReadResult::Missing, "", ""},
        {"fifo", platform::ReadResult::Failed, "", " is a FIFO (named pipe), not a regular file; it is left as it is"},
        {"folder", platform::ReadResult::Failed, "", " is a folder, not a regular file; it is left as it is"},
        {"big", platform::ReadResult::Failed, "", " is 101 bytes long, more than the 100 bytes it may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        // Presetting "before" shows that contents is cleared on every result other than Read.
        std::string contents = "before";
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(platform::ReadRegularFile(path, 100, contents, &error), c.result);
        // Opening a FIFO to read without O_NONBLOCK waits for a writer. Here none will come, so a
        // blocking read would break this one-second bound.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(contents, c.contents);
        // An empty expected suffix means that error must stay empty.
        EXPECT_EQ(error, c.error.empty() ? "" : path + c.error);
    }
}

} // namespace
