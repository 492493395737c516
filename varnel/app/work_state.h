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

// Writes the recovery checkpoint again after the work changed, when the
// running program keeps checkpoints (never while it starts or ends).
void KeepRecoveryCheckpoint(CMainFrame& frame);

// Reads a work state written by SaveWorkState back into frame: the Asian
// mode when the settings name an Asian language, the page store and its
// list, the text pages, the current page in the picture window with its
// text, the window arrangement, the picture's reduction and the text over the
// picture. 1 when
// read to the end; 0 when the file cannot be read or is damaged (whatever was
// restored up to then stays, and nothing is cleaned).
int RestoreWorkState(CMainFrame& frame, const std::string& path);

// At start-up: 0 when no checkpoint is in the work folder. Otherwise the
// previous run ended abnormally: the user is asked whether to restore its
// work; OK restores it, Cancel cleans the work folder and removes the
// checkpoint. 1 in both cases.
int CheckRecovery(CMainFrame& frame);

// Removes the checkpoint (a normal end leaves none); 1 when it was deleted.
int DeleteRecoveryBackup(const CMainFrame& frame);

// Empties the work folder of the session's files: the page images and layout
// files of the page store's pages, the page list's previews, and the files of
// the work folder's page, field, text, table, area and PDF folders. A work
// folder of fewer than 4 characters (a bare root) is never emptied; files
// that cannot be deleted are left.
void CleanUpWorkFolder(CMainFrame& frame);

// The checkpoint's file name in the work folder.
inline constexpr char kRecoveryFileName[] = "$backup$.tmp";

}  // namespace varnel
