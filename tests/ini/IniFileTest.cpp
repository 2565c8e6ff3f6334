// SPDX-License-Identifier: GPL-2.0-or-later
// The settings store on disk: defaults, round trips, preserved bytes and
// atomic replacement.
#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

#include "platform/IniFile.h"

namespace {

namespace fs = std::filesystem;
using platform::IniFile;

// Gives each test its own temporary folder and byte-exact file helpers, so expectations can
// compare whole files, including "\r\n" line ends and a last line with no line end.
class IniFileTest : public ::testing::Test {
protected:

    // Only joins the name onto the temporary folder; nothing is created, so each test decides
    // whether the file exists.
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    static void WriteText(const std::string& path, const std::string& text)
    {
        // Binary mode keeps "\r\n" as written. The stream is a temporary, so the file is flushed
        // and closed before the next statement reads it.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        // Copies the whole file; when the file cannot be opened nothing is inserted and the result
        // is an empty string.
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> FilesInDir() const
    {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(dir_))
            names.push_back(item.path().filename().string());
        // Sorting makes the listing independent of directory iteration order, so it can be
        // compared with a fixed vector.
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDir temp_;
    // Members are built in declaration order, so temp_ exists before this reference binds to its
    // path; moving this line above temp_ would bind to an object not yet built.
    const fs::path& dir_ = temp_.Path();
};

TEST_F(IniFileTest, RoundTripsValuesInSeveralSections)
{
    // The file does not exist yet; the first write creates it with "\n" line ends.
    IniFile ini(PathOf("brovik.INI"));
    ASSERT_TRUE(ini.WriteInt("LPT", "LPT PORT", 1));
    ASSERT_TRUE(ini.WriteInt("Delays", "Write", INT_MIN));
    ASSERT_TRUE(ini.WriteInt("LPT", "Retries", INT_MAX));
    // Section and entry match case-insensitively, so this overwrites the first entry (1 becomes 3)
    // while the file keeps the first spelling, "LPT PORT". New entries are appended to their own
    // section, and new sections go at the end.
    ASSERT_TRUE(ini.WriteInt("lpt", "lpt port", 3));

    EXPECT_EQ(ini.GetInt("LPT", "LPT PORT", -1), 3);
    EXPECT_EQ(ini.GetInt("Delays", "Write", -1), INT_MIN);
    EXPECT_EQ(ini.GetInt("LPT", "Retries", -1), INT_MAX);
    EXPECT_EQ(ReadText(ini.Path()), "[LPT]\nLPT PORT=3\nRetries=2147483647\n[Delays]\nWrite=-2147483648\n");
}

TEST_F(IniFileTest, ReadsTheDefaultForWhatIsMissingOrUnreadable)
{
    WriteText(PathOf("present.INI"), "[LPT]\nLPT PORT=2\n");
    // A directory named like a settings file cannot be read as text, so it must behave like a
    // missing file.
    fs::create_directory(PathOf("folder.INI"));
    const struct {
        std::string file;
        const char* section;
        const char* entry;
    } cases[] = {
        {"missing.INI", "LPT", "LPT PORT"},
        {"present.INI", "Other", "LPT PORT"},
        {"present.INI", "LPT", "Other"},
        {"folder.INI", "LPT", "LPT PORT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IniFile(PathOf(c.file)).GetInt(c.section, c.entry, 77), 77) << c.file << " [" << c.section << "] " << c.entry;
    // The same present file does answer when only the letter case differs.
    EXPECT_EQ(IniFile(PathOf("present.INI")).GetInt("lpt", "Lpt Port", 77), 2);
}

// Covers comments, blank lines, spaces around "=", "\r\n" line ends and a last line with no line
// end.
TEST_F(IniFileTest, WriteKeepsEveryOtherByte)
{
    const std::string before = "; brovik settings\r\n"
                               "\r\n"
                               "[Window]\r\n"
                               "Left = 10\r\n"
                               "# kept\r\n"
                               "[LPT]\r\n"
                               "lpt port=2\r\n"
                               "\r\n"
                               "[Last]\r\n"
                               "Z=9";
    WriteText(PathOf("brovik.INI"), before);
    IniFile ini(PathOf("brovik.INI"));

    // "lpt port=2" is replaced and keeps its spelling. "Speed" goes after the section's last
    // entry, before the blank line. "[New]" comes after "Z=9", which first gets the file's "\r\n".
    ASSERT_TRUE(ini.WriteInt("LPT", "LPT PORT", 3));
    ASSERT_TRUE(ini.WriteInt("LPT", "Speed", 4));
    ASSERT_TRUE(ini.WriteInt("New", "N", 5));

    EXPECT_EQ(ReadText(ini.Path()), "; brovik settings\r\n"
                                    "\r\n"
                                    "[Window]\r\n"
                                    "Left = 10\r\n"
                                    "# kept\r\n"
                                    "[LPT]\r\n"
                                    "lpt port=3\r\n"
                                    "Speed=4\r\n"
                                    "\r\n"
                                    "[Last]\r\n"
                                    "Z=9\r\n"
                                    "[New]\r\n"
                                    "N=5\r\n");
    EXPECT_EQ(ini.GetInt("Window", "Left", -1), 10);
}

// The lock problem handler names the topmost missing folder, "named", and not the file's own
// folder.
TEST_F(IniFileTest, WriteCreatesTheMissingFoldersOnlyOfTheDefaultLocation)
{
    std::string told;
    IniFile named(PathOf("named/deeper/brovik.INI"));
    named.SetLockProblemHandler([&](const std::string& problem) { told = problem; });
    EXPECT_FALSE(named.WriteInt("LPT", "LPT PORT", 1));
    EXPECT_FALSE(fs::exists(PathOf("named")));
    EXPECT_EQ(told, "the folder " + PathOf("named") + " does not exist; create it, or choose a file in a folder that "
                    "exists (folders are made only for the default locations)");

    // With MissingFolders::Create, both "config" and "config/deeper" are made.
    IniFile ini(PathOf("config/deeper/brovik.INI"), platform::MissingFolders::Create);
    ASSERT_TRUE(ini.WriteInt("LPT", "LPT PORT", 1));
    EXPECT_EQ(ReadText(ini.Path()), "[LPT]\nLPT PORT=1\n");
}

TEST_F(IniFileTest, WriteRefusesToReplaceAFileItCannotRead)
{
    // The path is a directory holding a file; the write must fail rather than remove or replace
    // it.
    fs::create_directory(PathOf("brovik.INI"));
    WriteText(PathOf("brovik.INI/inside"), "x");
    EXPECT_FALSE(IniFile(PathOf("brovik.INI")).WriteInt("LPT", "LPT PORT", 1));
    EXPECT_EQ(ReadText(PathOf("brovik.INI/inside")), "x");
}

TEST_F(IniFileTest, WriteThatFailsHalfWayLeavesTheOldFileWhole)
{
    std::string before = "[LPT]\nLPT PORT=2\n[Padding]\n";
    for (int i = 0; i < 40; ++i)
        before += "Entry" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    WriteText(PathOf("brovik.INI"), before);
    IniFile ini(PathOf("brovik.INI"));

    // A file size limit below the new contents makes the real write of the
    // temporary file stop part-way with EFBIG.
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 64;
    // Without this, SIGXFSZ would end the process once the limit is passed; with the signal
    // ignored, the write fails with EFBIG and WriteInt sees the failure.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit and the handler are changed only around this one call and are restored before any
    // expectation runs.
    const bool written = ini.WriteInt("LPT", "LPT PORT", 3);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadText(ini.Path()), before);
    // The lock file, "." + file name + ".lock", stays after the write; any other name here would
    // be a temporary file left behind.
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{".brovik.INI.lock", "brovik.INI"})) << "no temporary file is left";
    EXPECT_EQ(ini.GetInt("LPT", "LPT PORT", -1), 2);
}

TEST_F(IniFileTest, WriteOfANameThatCannotBeStoredLeavesTheFile)
{
    WriteText(PathOf("brovik.INI"), "[LPT]\nA=1\n");
    IniFile ini(PathOf("brovik.INI"));
    // An entry name holding "=" would read back as a different name, so WriteInt refuses before
    // touching the file.
    EXPECT_FALSE(ini.WriteInt("LPT", "A=B", 2));
    EXPECT_EQ(ReadText(ini.Path()), "[LPT]\nA=1\n");
}

// Sets an environment variable, or unsets it when value is null, for the object's lifetime, and
// restores the earlier value or absence on destruction. name_ keeps only the pointer, so the name
// must outlive the object, as string literals do.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value)
        : name_(name)
    {
        // The old value is copied because setenv may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnvironment() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(IniDefaultPathTest, LivesInTheUsersConfigurationFolder)
{
    // Only an absolute XDG_CONFIG_HOME is used. Unset, empty or relative values fall back to
    // $HOME/.config, and the file name is the given name plus ".INI".
    const struct {
        const char* xdg;
        const char* expected;
    } cases[] = {
        {"/xdg/config", "/xdg/config/brovik-sim.INI"},
        {nullptr, "/home/tester/.config/brovik-sim.INI"},
        {"", "/home/tester/.config/brovik-sim.INI"},
        {"relative/config", "/home/tester/.config/brovik-sim.INI"},
    };
    ScopedEnvironment home("HOME", "/home/tester");
    for (const auto& c : cases) {
        // Declared inside the loop so each case restores the variable before the next case sets
        // it.
        ScopedEnvironment xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(IniFile::DefaultPathFor("brovik-sim"), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

} // namespace
