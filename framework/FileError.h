// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include "platform/File.h"

namespace fw {

// Shows the fault's text in a box with the stop icon, owned by the main window.
int ReportFileError(const CFileException& fault);

} // namespace fw
