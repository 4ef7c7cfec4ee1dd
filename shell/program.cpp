#include "shell/program.h"

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "app/startup_values.h"
#include "app/state.h"
#include "restore/restore_recovery.h"
#include "shell/check.h"
#include "shell/main_window.h"
#include "shell/unattended.h"
#include "theming/hooks.h"

namespace vk {

namespace {

// OLE (for the folder chooser) for as long as the program runs.
struct OleScope {
    bool ok = SUCCEEDED(OleInitialize(nullptr));
    OleScope() = default;
    ~OleScope() {
        if (ok) OleUninitialize();
    }
    OleScope(const OleScope&) = delete;
    OleScope& operator=(const OleScope&) = delete;
};

}  // namespace

int RunProgram() {
    // Backup= asks for one run with no window at all (a scheduled task): nothing of the windows starts.
    if (UnattendedRequested()) return RunUnattended();
    // Verify=N re-checks old sets, with no window either.
    if (VerifyRequested()) return RunVerify();
    // Check (at logon) says something only when backups do not work; Yes opens the main window.
    if (CheckRequested()) {
        bool openWindow = false;
        const int code = RunCheck(openWindow);
        if (!openWindow) return code;
    }
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES |
                                              ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    OleScope ole;

    MakeStartupValues();

    theming::StartEngine();
    // A restore that the last run left half done is finished before anything opens the data files.
    (void)RecoverInterruptedRestore(GLO.DATAPATH);
    // When the main window closes through CloseMainWindow the program exits inside it, without
    // coming back here: nothing is left to release then, since the process ends.
    MainWindow();
    theming::StopEngine();

    GLO.DIRLIST.clear();
    GLO.DIRLIST.shrink_to_fit();
    return 0;
}

}  // namespace vk
