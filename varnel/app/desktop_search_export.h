// The recognised text saved into the folders of two outside document tools:
// the desktop-search tool, which indexes the text files of its folder, and
// the information-folder product. Their File-menu items are offered only
// where the machine's registry says the tools are installed.
#pragma once

class CMDIFrameWnd;

namespace varnel {

class FrameContext;
namespace recognition {
class RecognitionWorkspace;
}

// Inserts the items of the installed tools into frame's File menu before
// the print command, with a separator after them; true when an item was
// inserted.
bool AddDesktopSearchMenuItems(CMDIFrameWnd& frame);

// The chosen pages written as Shift-JIS text into the desktop-search
// tool's folder; the folder is kept once the file is written. 1 when saved.
int SaveTextToDesktopSearchFolder(FrameContext& context, recognition::RecognitionWorkspace& workspace);
// The save-as of the recognised text, opened in the information folder;
// the folder saved into is kept. 1 when saved.
int SaveTextToInfoFolder(FrameContext& context, recognition::RecognitionWorkspace& workspace);

}  // namespace varnel
