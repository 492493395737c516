// The picture window in the main frame's area: the picture child frame with
// the current page and its recognition areas, the main window answering what
// the view asks (busy mode, area-setting mode, default area attributes,
// settings, messages, commands), and the recognition workspace reading the
// page and the areas drawn on it from the window.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace varnel::picture {
class CChildFramePict;
}

namespace varnel {

class CMainFrame;
class FrameContext;

// Makes the picture window in frame's area and registers it as the frame's
// picture child; from then on the frame's recognition workspace takes its
// pages and areas from the window. The window is made with new and ends with
// its window (before the workspace: CMainFrame::DestroyWindow closes it
// first); nullptr when there is no workspace or the window cannot be made.
picture::CChildFramePict* OpenPictureWindow(CMainFrame& frame);

// Shows the page in the frame's picture window (made when there is none):
// the page becomes the page store's current one. False when it cannot be shown.
bool ShowPageInPictureWindow(CMainFrame& frame, int pageId);

// A page of a file just opened is shown at the reduction the setting
// "FileReadDispScale" asks for: 1-6 the reductions 1/1-1/6, 7 1/8, 8 1/12,
// 9 1/16, any other value the whole page fitted to the window; scrolled to
// its top left corner. The zoom waits until the window has its place.
void ZoomPictureForNewFile(CMainFrame& frame, int scaleSetting);
// The reduction of a "FileReadDispScale" value; 0 for fitted to the window.
int NewFileReduction(int scaleSetting);

// Runs choose, a language command given with no area selected, for the page
// the picture window shows alone: its areas' defaults take the language
// while the page stays shown, the defaults of other pages keep the language
// of the settings. choose says whether a language was chosen. False, without
// running choose, when no page is shown.
bool ChooseLanguageForShownPage(FrameContext& context, const std::function<bool()>& choose);

// Saves the page image the picture window shows (as edited) to path in the
// image format code (document::ImageFormatCode): 1 saved, 0 failed (said in a
// message), -1 when no picture window shows a current page.
int SaveShownPageImage(FrameContext& context, const std::string& path, int code);
// The same with the layout library's image of that page (as layout and
// recognition took it: binarised, straightened).
int SaveShownPageLayoutImage(FrameContext& context, const std::string& path, int code);

// Writes the listed pages' images as an image PDF to path, the shown page
// as the picture window shows it (edited or not): 1 written, 0 failed (said
// in a message), -1 when no picture window shows a current page.
int SavePageImagesAsPdf(FrameContext& context, const std::string& path, std::span<const std::int16_t> ids);

// Whether id is one of the picture window's own commands (its tools, area
// commands, zoom and page steps), which go to it even when another window is
// the active one.
bool IsPictureWindowCommand(unsigned id);

}  // namespace varnel
