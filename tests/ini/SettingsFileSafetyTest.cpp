// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file as users keep it: behind a symlink, written by an editor
// with a byte-order mark, a FIFO by mistake, read-only, or written by two
// running programs at once.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "platform/MemorySettings.h"
#include "tests/support/FileChecks.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using platform::IniFile;

// Each test gets its own temporary folder; dir binds after temp is built because members are
// initialized in declaration order.
class SettingsFileSafetyTest : public ::testing::Test {
protected:
    test::TempDir temp;
    const fs::path& dir = temp.Path();
};

TEST_F(SettingsFileSafetyTest, ASymlinkedSettingsFileIsUpdatedThroughTheLink)
{
    fs::create_directory(dir / "dotfiles");
    test::WriteFileBytes(dir / "dotfiles/brovik.INI", "[BROVIK]\nLPT PORT=1\n");
    fs::create_symlink(dir / "dotfiles/brovik.INI", dir / "brovik.INI");
    IniFile ini((dir / "brovik.INI").string());

    // After the write the link is still a link and its target holds the new text, so the
    // replacement goes to the file the link resolves to.
    ASSERT_TRUE(ini.WriteInt("BROVIK", "LPT PORT", 2));
    EXPECT_TRUE(fs::is_symlink(dir / "brovik.INI"));
    EXPECT_EQ(test::ReadFileBytes(dir / "dotfiles/brovik.INI"), "[BROVIK]\nLPT PORT=2\n");
    EXPECT_EQ(ini.GetInt("BROVIK", "LPT PORT", 0), 2);
}

TEST_F(SettingsFileSafetyTest, AByteOrderMarkIsSkippedAndKept)
{
    // The UTF-8 byte-order mark. Placed before "[BROVIK]", it would otherwise stop the first line
    // from being seen as a header.
    const std::string bom = "\xEF\xBB\xBF";
    test::WriteFileBytes(dir / "brovik.INI", bom + "[BROVIK]\r\nLPT PORT=2\r\n");
    IniFile ini((dir / "brovik.INI").string());
    EXPECT_EQ(ini.GetInt("BROVIK", "LPT PORT", 0), 2) << "the first section is there";

    ASSERT_TRUE(ini.WriteInt("BROVIK", "DELAY BIT", 5));
    // The mark stays at the front, and the new entry follows the file's "\r\n" ends.
    EXPECT_EQ(test::ReadFileBytes(dir / "brovik.INI"), bom + "[BROVIK]\r\nLPT PORT=2\r\nDELAY BIT=5\r\n");
    // After the mark, "LPT PORT=7" is a line before any header, so it belongs to no section and
    // only the [BROVIK] value counts.
    EXPECT_EQ(IniFile::ParseInt(bom + "LPT PORT=7\n[BROVIK]\nLPT PORT=3\n", "BROVIK", "LPT PORT", 0), 3);
}

TEST_F(SettingsFileSafetyTest, AFifoIsNeitherWaitedForNorReplaced)
{
    const fs::path fifo = dir / "brovik.INI";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    IniFile ini(fifo.string());
    // Opening a FIFO for reading blocks until a writer appears, so finishing the read and the
    // write within a second shows that neither one waited.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ini.GetInt("BROVIK", "LPT PORT", 9), 9);
    EXPECT_FALSE(ini.WriteInt("BROVIK", "LPT PORT", 1));
    // Problem() holds the reason the write was refused, and the FIFO itself must survive it.
    EXPECT_EQ(ini.Problem(), fifo.string() + " is a FIFO (named pipe), not a regular file; it is left as it is");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(SettingsFileSafetyTest, AReadOnlySettingsFileIsLeftAloneWithoutAMessage)
{
    const fs::path path = dir / "brovik.INI";
    test::WriteFileBytes(path, "[BROVIK]\nLPT PORT=1\n");
    // With mode 0444 nobody may write the file, but root ignores that.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // Root may write any file: the write is tried as an ordinary user.
    ASSERT_TRUE(test::HandToOrdinaryUser(dir, path));
    EXPECT_TRUE(test::InChildAsOrdinaryUser([&] { return !IniFile(path.string()).WriteInt("BROVIK", "LPT PORT", 2); }))
        << "the write was refused";
    // The contents are untouched, and because the file still reads, a refused write alone leaves
    // Problem() empty.
    EXPECT_EQ(test::ReadFileBytes(path), "[BROVIK]\nLPT PORT=1\n");
    EXPECT_EQ(IniFile(path.string()).Problem(), "") << "a file that reads is no problem";
}

TEST_F(SettingsFileSafetyTest, TwoProgramsWritingDifferentEntriesLoseNone)
{
    // Each process writes 60 distinct entries, and every write reads, changes and replaces the
    // whole file.
    constexpr int kWrites = 60;
    const std::string path = (dir / "brovik.INI").string();
    // Each call builds its own IniFile, so the two processes share only the file and its lock.
    const auto writeAll = [&](const std::string& prefix) {
        IniFile ini(path);
        bool all = true;
        for (int i = 0; i < kWrites; ++i)
            all = ini.WriteInt("BROVIK", prefix + std::to_string(i), i) && all;
        return all;
    };
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(writeAll("CHILD ") ? 0 : 1);
    EXPECT_TRUE(writeAll("PARENT "));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const IniFile ini(path);
    int lost = 0;
    // An entry is lost when one process replaced the file with contents read before the other's
    // write; any such loss shows up here as a missing or wrong value.
    for (int i = 0; i < kWrites; ++i) {
        lost += ini.GetInt("BROVIK", "CHILD " + std::to_string(i), -1) != i;
        lost += ini.GetInt("BROVIK", "PARENT " + std::to_string(i), -1) != i;
    }
    EXPECT_EQ(lost, 0);
}

// A settings folder that other users may write (XDG_CONFIG_HOME on a shared
// folder): a link or lock file that one of them planted is never written
// through, and the program is told why.
TEST_F(SettingsFileSafetyTest, APlantedSettingsLinkOrLockIsRefusedAndReported)
{
    // The planted links must belong to another user, and creating them as that user needs root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's links need root to play that user (uid 65534); run the tests as root";
    // With mode 0711, others may pass through dir but may not list it.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path outside = dir / "outside";
    fs::create_directory(outside);
    const fs::path secret = outside / "secret.ini";
    test::WriteFileBytes(secret, "[ROOT]\nKEEP=1\n");
    // secret is root's 0600 file outside the shared folder; any write through a planted link would
    // change its bytes or its mode.
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    // With mode 01777 anyone may create files, as in /tmp, and the sticky bit stops users from
    // removing each other's files.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const fs::path settings = shared / "brovik-sim.INI";
    const fs::path lock = shared / ".brovik-sim.INI.lock";

    struct Case {
        const char* name;
        fs::path plantedAt;
        std::string told;
    };
    // A link planted as the settings file is refused because its owner is another user. A link
    // planted as the lock file is refused whatever its owner. Each message names the path and says
    // how to recover.
    const Case cases[] = {
        {"the settings file", settings,
         "the symlink " + settings.string() + " is not followed: it belongs to another user (uid 65534) in the shared "
                                              "folder " +
             shared.string() + ", so it may lead anywhere. Remove it, or choose another name"},
        {"its lock file", lock,
         "the lock file " + lock.string() + " is a symlink, which is never followed; remove it (rm " + lock.string() +
             ") and try again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The link is made in a child running as the other user, so that user owns it.
        ASSERT_TRUE(test::InChildAsOrdinaryUser([&] { return ::symlink(secret.c_str(), c.plantedAt.c_str()) == 0; }));
        IniFile ini(settings.string(), platform::MissingFolders::Create);
        std::vector<std::string> told;
        ini.SetLockProblemHandler([&](const std::string& problem) { told.push_back(problem); });
        EXPECT_FALSE(ini.WriteInt("BROVIK", "DELAY BIT", 5));
        // Exactly one message reaches the handler for each refusal.
        EXPECT_EQ(told, std::vector<std::string>{c.told});
        EXPECT_EQ(test::ReadFileBytes(secret), "[ROOT]\nKEEP=1\n");
        EXPECT_EQ(test::ModeOf(secret) & 07777, 0600u);
        EXPECT_TRUE(fs::is_symlink(c.plantedAt));
        // Removed so the next case plants its link into a clean folder.
        fs::remove(c.plantedAt);
    }
    // The user's own link in the same folder is followed.
    fs::create_symlink(secret, settings);
    IniFile ini(settings.string(), platform::MissingFolders::Create);
    EXPECT_TRUE(ini.WriteInt("BROVIK", "DELAY BIT", 5));
    EXPECT_EQ(test::ReadFileBytes(secret), "[ROOT]\nKEEP=1\n[BROVIK]\nDELAY BIT=5\n");
}

// brovik-cli and the benchmarks keep settings in memory: they must find an
// entry exactly when the settings file would.
TEST(SettingsStoresTest, MemoryAndFileMatchNamesAlike)
{
    // Compares lookups of the same stored entry in both stores, varying case, blanks around names,
    // inner spaces and an empty section.
    test::TempDir temp;
    IniFile file((temp.Path() / "brovik.INI").string());
    platform::MemorySettings memory;
    ASSERT_TRUE(file.WriteInt("BROVIK", "LPT PORT", 2));
    memory.WriteInt("BROVIK", "LPT PORT", 2);
    struct Lookup {
        const char* section;
        const char* entry;
    };
    for (const Lookup& lookup : {Lookup{"BROVIK", "LPT PORT"}, Lookup{"brovik", "lpt port"}, Lookup{" Brovik\t", " Lpt Port "},
                                 Lookup{"BROVIK", "LPTPORT"}, Lookup{"BROVIK2", "LPT PORT"}, Lookup{"", "LPT PORT"}}) {
        SCOPED_TRACE(std::string(lookup.section) + "/" + lookup.entry);
        EXPECT_EQ(memory.GetInt(lookup.section, lookup.entry, -1), file.GetInt(lookup.section, lookup.entry, -1));
    }
    // A different case and a leading blank still name the entry written above, so MemorySettings
    // updates that entry rather than adding a second one.
    memory.WriteInt("brovik", " lpt port", 3);
    EXPECT_EQ(memory.GetInt("BROVIK", "LPT PORT", -1), 3) << "one entry, whatever the spelling";
}

} // namespace
