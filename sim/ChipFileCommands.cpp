// SPDX-License-Identifier: GPL-2.0-or-later
#include "sim/ChipFileCommands.h"

#include "platform/AppName.h"
#include "framework/Host.h"
#include "framework/Wnd.h"

namespace sim {
namespace {

void ShowError(const std::string& text)
{
    // Shows a modal box with no owner window and the hand icon.
    fw::CurrentHost().MessageBox(nullptr, text, platform::ApplicationName(), MB_OK | MB_ICONHAND);
}

} // namespace

ChipFileCommands::ChipFileCommands(const ChipFile& file, TargetChip& chip, std::function<bool(UINT id)> worksTheChip)
    : file_(file), chip_(chip), worksTheChip_(std::move(worksTheChip))
{
    // The hooks capture this. The destructor clears them, so they never reach a destroyed object.
    fw::SetCommandHooks({[this](UINT id) { return Begin(id); }, [this] { End(); }});
}

ChipFileCommands::~ChipFileCommands() { fw::SetCommandHooks({}); }

bool ChipFileCommands::Begin(UINT id)
{
    // Commands that do not work the chip go ahead with no lock and no load.
    if (!worksTheChip_(id))
        return true;
    // Constructing the operation takes the file lock and loads the chip.
    operation_.emplace(file_, chip_);
    if (operation_->Started() == ChipOperation::Start::Ready)
        return true;
    const std::string problem = operation_->Problem();
    // Resetting the operation releases the lock before the message box waits for the user.
    operation_.reset();
    ShowError("The operation was not run: " + problem + ".");
    return false;
}

void ChipFileCommands::End()
{
    // When Begin did not start an operation there is nothing to write back.
    if (!operation_)
        return;
    std::string error;
    const bool saved = operation_->Finish(&error);
    // The lock goes before the box, which waits for the user.
    operation_.reset();
    if (!saved)
        ShowError("The simulated chip could not be saved: " + error);
}

} // namespace sim
