// The work state file: the text pages, the page store and the window
// arrangement in one file, written as the recovery checkpoint "$backup$.tmp"
// in the work folder whenever pages change, so that a run that ends
// abnormally leaves its work behind.
#pragma once

#include <string>

namespace varnel {

class CMainFrame;

// Writes the work state of frame to path (through a temporary file beside
// it): 1 when written, 0 after its message ("ファイルが作成できません。",
// "ファイルが書き込めません。").
int SaveWorkState(CMainFrame& frame, const std::string& path);

// The recovery checkpoint: 0 when recovery mode is off (the setting
// "EnableRecoveryMode", never in automation), else SaveWorkState's result
// for "$backup$.tmp" in the work folder, after which every settings group
// is saved as well.
int SaveRecoveryBackup(CMainFrame& frame);

// The checkpoint's file name in the work folder.
inline constexpr char kRecoveryFileName[] = "$backup$.tmp";

}  // namespace varnel
