// SPDX-License-Identifier: GPL-2.0-or-later
#include "framework/FileError.h"

#include "framework/Host.h"
#include "framework/WinApp.h"
#include "platform/AppName.h"

namespace fw {

int ReportFileError(const CFileException& fault)
{
    CWnd* owner = AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr;
    return CurrentHost().MessageBox(owner, fault.ErrorMessage(), platform::ApplicationName(), MB_OK | MB_ICONHAND);
}

} // namespace fw
