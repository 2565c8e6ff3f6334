// SPDX-License-Identifier: GPL-2.0-or-later
// brovik-sim's chip file: each operation of the dialog starts from what the
// file holds at that moment and writes its changes back before the next one,
// holding the file's lock meanwhile.
#include <filesystem>
#include <functional>
#include <fstream>

#include <gtest/gtest.h>

#include "app/ChipCommands.h"
#include "platform/FileLock.h"
#include "sim/ChipFileCommands.h"
#include "tests/support/MainDialogFixture.h"
#include "tests/support/TempDir.h"

namespace {

// Program writes these bytes and Verify compares them; LoadImage leaves the rest of the image
// zero.
const std::vector<std::uint8_t> kImage{0x02, 0x00, 0x30, 0x75, 0x81, 0x60, 0xE4, 0xF5};

class SimulatedChipPersistence : public test::MainDialogTest {
protected:
    // What brovik-sim does: every operation is one operation on the file.
    void StartProgram()
    {
        // Each start fits a new, blank chip, so the only thing that carries state from one start
        // to the next is the file.
        UseChip();
        chipCommands = std::make_unique<sim::ChipFileCommands>(file, *chip, WorksTheChip);
        dlg = std::make_unique<CBrovikDlg>();
        Start();
    }
    void EndProgram()
    {
        // Both are dropped; the next StartProgram builds a fresh rig, commands and dialog.
        chipCommands.reset();
        dlg.reset();
    }
    sim::ChipContents Stored() const
    {
        const sim::ChipFileLoad loaded = file.Load();
        EXPECT_TRUE(loaded.contents) << loaded.error;
        return loaded.contents.value_or(sim::ChipContents{});
    }

    test::TempDir folder;
    // The chip file is in a fresh temporary folder; its lock file .chip.bin.lock sits beside it,
    // which is where the lock test plants things.
    std::string path = folder.File("chip.bin");
    sim::ChipFile file{path};
    std::unique_ptr<sim::ChipFileCommands> chipCommands;
};

TEST_F(SimulatedChipPersistence, AProgrammedImageIsThereAtTheNextStart)
{
    StartProgram();
    LoadImage(kImage);
    Click(IDC_PROGRAM);
    ASSERT_EQ(Status(), "Program Flash Ok");
    // The file exists with 8193 bytes right after Program, before EndProgram is called.
    EXPECT_EQ(std::filesystem::file_size(path), 8193u) << "written when the operation ended";
    EndProgram();

    // The second start has a new blank chip, so Verify passes only if the programmed image came
    // back from the file.
    StartProgram();
    LoadImage(kImage);
    Click(IDC_VERIFY);
    EXPECT_EQ(Status(), "Verfify Ok");
}

TEST_F(SimulatedChipPersistence, OperationsThatChangeNothingWriteNothing)
{
    StartProgram();
    Click(IDC_BLANK);
    EXPECT_EQ(Status(), "Blank Ok");
    // Blank only reads the chip, so no file is created.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SimulatedChipPersistence, WhatAnotherProgramWroteBetweenTwoOperationsIsSeen)
{
    StartProgram();
    LoadImage(kImage);
    Click(IDC_PROGRAM);
    ASSERT_EQ(Status(), "Program Flash Ok");

    // Another program erases the chip meanwhile.
    ASSERT_TRUE(file.Save(sim::ChipContents{}));
    Click(IDC_BLANK);
    // Blank passes only if this operation reloaded the erased file instead of keeping the
    // programmed chip.
    EXPECT_EQ(Status(), "Blank Ok") << "the dialog still worked on the chip it programmed";

    // And programs it again, with lock level 2 set.
    sim::ChipContents locked;
    std::copy(kImage.begin(), kImage.end(), locked.flash.begin());
    // The same image is in flash, now with lock bits 1 and 2 set.
    locked.lockBits = sim::kLockBit1 | sim::kLockBit2;
    ASSERT_TRUE(file.Save(locked));
    Click(IDC_VERIFY);
    EXPECT_NE(Status(), "Verfify Ok") << "the code is no longer readable";
    // The chip took its lock bits from the file that another program saved.
    EXPECT_EQ(chip->LockBits(), sim::kLockBit1 | sim::kLockBit2);

    // Erase clears both the flash and the lock bits, and the blank result is saved to the file.
    Click(IDC_ERASE);
    EXPECT_EQ(Status(), "Erase Ok");
    EXPECT_EQ(Stored(), sim::ChipContents{}) << "the erase went back to the file";
}

TEST_F(SimulatedChipPersistence, AChipInUseByAnotherProgramIsNotWorkedAndABoxSaysSo)
{
    sim::ChipContents programmed;
    std::copy(kImage.begin(), kImage.end(), programmed.flash.begin());
    ASSERT_TRUE(file.Save(programmed));
    StartProgram();
    const std::string before = Status();
    {
        // The lock is held only for this inner scope.
        const platform::FileLock otherProgram(path, platform::FileLock::Wait::No);
        ASSERT_EQ(otherProgram.GetState(), platform::FileLock::State::Held);
        // The erase refused while the lock is held gives exactly one box with the hand icon, and
        // leaves the status and the file unchanged.
        Click(IDC_ERASE);
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text, "The operation was not run: the simulated chip " + path +
                                          " is in use by another program; try again when it has finished.");
        EXPECT_EQ(host.boxes[0].icon, MB_ICONHAND);
        EXPECT_EQ(Status(), before) << "the erase did not start";
        EXPECT_EQ(Stored(), programmed);
    }
    // Once the lock is released, the same click runs the erase and shows no new box.
    Click(IDC_ERASE);
    EXPECT_EQ(Status(), "Erase Ok");
    EXPECT_EQ(Stored(), sim::ChipContents{});
    EXPECT_EQ(host.boxes.size(), 1u);
}

TEST_F(SimulatedChipPersistence, AChipWhoseLockCannotBeTakenIsNotWorkedAndABoxSaysWhatToDo)
{
    sim::ChipContents programmed;
    std::copy(kImage.begin(), kImage.end(), programmed.flash.begin());
    ASSERT_TRUE(file.Save(programmed));
    // The lock file's name is the chip file's name with a leading dot and a .lock suffix.
    const std::string lock = folder.File(".chip.bin.lock");
    const std::string elsewhere = folder.File("elsewhere");
    struct Case {
        const char* name;
        std::function<void()> plant;
        std::string reason;
    };
    // Each case plants something at the lock path that cannot serve as the lock; the box text adds
    // the remedy for that case.
    const Case cases[] = {
        {"a symlink", [&] { std::filesystem::create_symlink(elsewhere, lock); },
         "the lock file " + lock + " is a symlink, which is never followed; remove it (rm " + lock + ") and try again"},
        {"a folder", [&] { std::filesystem::create_directory(lock); },
         "the lock file " + lock + " is a folder; remove it (rmdir " + lock + ") and try again"},
    };
    StartProgram();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        host.boxes.clear();
        Click(IDC_ERASE);
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text, "The operation was not run: the simulated chip " + path +
                                          " cannot be locked, so it is not used: " + c.reason + ".");
        EXPECT_EQ(host.boxes[0].icon, MB_ICONHAND);
        EXPECT_EQ(Stored(), programmed);
        // The symlink's target is never created, so the link was not followed.
        EXPECT_FALSE(std::filesystem::exists(elsewhere));
        // Clears the planted entry before the next case; remove deletes a symlink without touching
        // its target, and deletes an empty folder.
        std::filesystem::remove(lock);
    }
    host.boxes.clear();
    Click(IDC_ERASE);
    EXPECT_EQ(Status(), "Erase Ok");
    EXPECT_TRUE(host.boxes.empty());
}

// Choosing LPT2 only writes a setting, so it runs even though another program holds the chip lock,
// and no box is shown.
TEST_F(SimulatedChipPersistence, CommandsThatDoNotWorkTheChipRunWhileItIsInUse)
{
    StartProgram();
    const platform::FileLock otherProgram(path, platform::FileLock::Wait::No);
    Click(IDC_LPT2);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(host.GetProfileInt("BROVIK", "LPT PORT", 0), 2);
}

TEST_F(SimulatedChipPersistence, AChipFileOfTheWrongSizeIsReportedAndKept)
{
    // The box names the path, the 100 bytes found and the 8193 expected, and the file keeps its
    // 100 bytes.
    std::ofstream(path, std::ios::binary) << std::string(100, 'x');
    StartProgram();
    Click(IDC_ERASE);
    ASSERT_EQ(host.boxes.size(), 1u);
    for (const char* part : {"The operation was not run: ", path.c_str(), "100", "8193"})
        EXPECT_NE(host.boxes[0].text.find(part), std::string::npos) << host.boxes[0].text;
    EXPECT_EQ(std::filesystem::file_size(path), 100u);
}

} // namespace
