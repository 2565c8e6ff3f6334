// SPDX-License-Identifier: GPL-2.0-or-later
#include "sim/ChipOperation.h"

namespace sim {

ChipOperation::ChipOperation(const ChipFile& file, TargetChip& chip)
    : file_(file), chip_(chip), lock_(file.Path(), platform::FileLock::Wait::No, file.Folders())
{
    // Nothing runs unlocked: another run could not see this one.
    if (lock_.GetState() == platform::FileLock::State::Unavailable) {
        problem_ = "the simulated chip " + file.Path() + " cannot be locked, so it is not used: " + lock_.Error();
        // Marking the operation finished keeps Finish and the destructor from saving a chip that
        // was never loaded. start_ stays Refused here.
        finished_ = true;
        return;
    }
    if (lock_.GetState() == platform::FileLock::State::InUse) {
        start_ = Start::InUse;
        problem_ = "the simulated chip " + file.Path() + " is in use by another program; try again when it has finished";
        finished_ = true;
        return;
    }
    const ChipFileLoad loaded = file.Load();
    if (!loaded.contents) {
        problem_ = loaded.error;
        finished_ = true;
        return;
    }
    // This snapshot lets Finish skip the write when the operation left the chip unchanged.
    loaded_ = *loaded.contents;
    chip.LoadContents(loaded_);
    start_ = Start::Ready;
}

ChipOperation::~ChipOperation() { Finish(nullptr); }

bool ChipOperation::Finish(std::string* error)
{
    // Only the first call can save. Later calls, and operations that never started, report
    // success.
    if (finished_)
        return true;
    finished_ = true;
    // The short-circuit writes the file only when the contents differ from what was loaded.
    return chip_.Contents() == loaded_ || file_.Save(chip_.Contents(), error);
}

} // namespace sim
