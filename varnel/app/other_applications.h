// The user's other applications: up to ten programs at the end of the Tools
// menu, kept in the profile's "Other Application" section, that receive the
// current page image (slot 0) or the recognised text on the clipboard
// (slots 1-9). A program is started directly with its arguments, never
// through a shell, so nothing in a stored path or parameter text is run as
// a command.
#pragma once

#include <string>
#include <vector>

#include "ui/dialogs/app_settings_dialog.h"  // for OtherApplication

class CWinApp;

namespace varnel {

class CMainFrame;

namespace text {
class COcrTxView;
}

// The entries the settings dialog lists: the slots, in order, that have
// both a menu text and a program.
std::vector<OtherApplication> LoadOtherApplications(const CWinApp& app);
// Writes all ten slots: the entries packed to the front, the rest emptied.
void StoreOtherApplications(CWinApp& app, const std::vector<OtherApplication>& entries);

// Puts the menu items of the used slots (a menu text) at the end of the main
// menu's Tools menu, in place of those it had; nothing when the main menu
// has no Tools menu.
void RebuildOtherAppMenu(CMainFrame& frame);

// What a launch came to.
enum class LaunchResult : int {
    kNothingToHand = -1,  // slot 0 without a current page image: nothing said
    kFailed = 0,          // said in a message
    kStarted = 1,
};

// Starts the program of slot (0-9) with what it receives: slot 0 the current
// page image as a PNG file (its path the only argument), the others the
// text of view (its selection, or the whole page) on the clipboard and the
// slot's parameters as arguments. The program runs in its own folder.
LaunchResult LaunchOtherApplication(CMainFrame& frame, text::COcrTxView& view, int slot);

// The arguments of a stored parameter text: split at blanks outside double
// quotes, the quotes taken away, nothing else interpreted.
std::vector<std::string> SplitArguments(const std::string& parameters);

}  // namespace varnel
