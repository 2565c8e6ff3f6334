// SPDX-License-Identifier: GPL-2.0-or-later
#include "sim/ChipFile.h"

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include "platform/SafeFile.h"

namespace sim {
namespace {

// The reader's error as part of a sentence about the chip file.
std::string ChipFileError(const std::string& path, const std::string& error)
{
    // A reader error that already starts with the path, such as "/x/chip.bin is a directory",
    // becomes "the chip file /x/chip.bin is a directory". Any other error is prefixed as a whole.
    return error.starts_with(path) ? "the chip file " + error : "cannot use the chip file: " + error;
}

// A non-empty HOME wins; otherwise the password entry of the real user is used. If both fail the
// result is an empty string.
std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
        return user->pw_dir;
    return {};
}

} // namespace

ChipFileLoad ChipFile::Load() const
{
    std::string bytes;
    std::string error;
    switch (platform::ReadRegularFile(path_, kChipFileSize, bytes, &error)) {
    case platform::ReadResult::Missing:
        // A missing file loads as a blank chip with no error, so the first run starts from default
        // ChipContents.
        return {ChipContents{}, {}};
    case platform::ReadResult::Failed:
        return {std::nullopt, ChipFileError(path_, error)};
    case platform::ReadResult::Read:
        break;
    }
    // Any length other than kChipFileSize is refused. For example, a file holding only the 8192
    // flash bytes, without the lock byte, is reported with its length.
    if (bytes.size() != kChipFileSize) {
        return {std::nullopt, "the chip file " + path_ + " is " + std::to_string(bytes.size()) +
                                  " bytes long; a chip file is exactly " + std::to_string(kChipFileSize) +
                                  " bytes (" + std::to_string(kFlashSize) + " flash bytes and one lock byte)"};
    }
    ChipContents contents;
    std::copy_n(bytes.begin(), kFlashSize, contents.flash.begin());
    // Bits outside kLockBitsMask in the stored byte are dropped, as TargetChip also does.
    contents.lockBits = static_cast<std::uint8_t>(bytes[kFlashSize]) & kLockBitsMask;
    return {contents, {}};
}

bool ChipFile::Save(const ChipContents& contents, std::string* error) const
{
    // A missing file loads as a blank chip and so passes this check. Only an existing file that is
    // not a chip file stops the save.
    if (const ChipFileLoad existing = Load(); !existing.contents) {
        if (error)
            *error = "not saving the chip over it: " + existing.error;
        return false;
    }
    std::string folderError;
    // Folders are created only when this ChipFile was built with MissingFolders::Create.
    if (folders_ == platform::MissingFolders::Create && !platform::MakeFoldersFor(path_, &folderError)) {
        if (error)
            *error = ChipFileError(path_, folderError);
        return false;
    }
    // The layout is the one Load reads: the flash bytes, then one masked lock byte.
    std::string bytes(contents.flash.begin(), contents.flash.end());
    bytes.push_back(static_cast<char>(contents.lockBits & kLockBitsMask));
    std::string replaceError;
    if (platform::ReplaceFile(path_, bytes, platform::NonRegularFile::Refuse, &replaceError))
        return true;
    if (error)
        *error = ChipFileError(path_, replaceError);
    return false;
}

// XDG_DATA_HOME is used only when it starts with '/'. With XDG_DATA_HOME=data the path becomes
// $HOME/.local/share/brovik/simulated-chip.bin.
std::string DefaultChipPath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Relative values are not valid there and are ignored.
    const std::string base = dataHome && *dataHome == '/' ? std::string(dataHome) : HomeFolder() + "/.local/share";
    return base + "/brovik/simulated-chip.bin";
}

} // namespace sim
