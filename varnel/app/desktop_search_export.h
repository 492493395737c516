// The recognised text saved into the folders of two outside document tools:
// the desktop-search tool, which indexes the text files of its folder, and
// the information-folder product. Their File-menu items are offered only
// where the machine's registry says the tools are installed.
#pragma once

namespace varnel {

class CMainFrame;

// Inserts the items of the installed tools before the print command, with
// a separator after them; true when an item was inserted.
bool AddDesktopSearchMenuItems(CMainFrame& frame);

// The two save commands: true when id is one of them (its state set, or the
// save run).
bool RouteDesktopSearchCommand(CMainFrame& frame, unsigned id, int code, void* extra);

}  // namespace varnel
