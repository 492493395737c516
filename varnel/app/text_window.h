// The text window in the main frame's area: the text child frame over the
// text document, with the main window answering what it asks (busy mode,
// engine mode, text colours from the settings, messages, the status bar,
// tiling with the picture window).
#pragma once

#include "ui/text/text_view_host.h"  // for DisplayFont

namespace varnel::document {
class COcrTxDoc;
class CTextPage;
}  // namespace varnel::document
namespace varnel::writers {
class SaveCommands;
}
namespace varnel::recognition {
class UserPatternDictionary;
}

namespace varnel::text {
class CChildFrameText;
}

namespace varnel {

class CMainFrame;
class FrameContext;
class SettingsProfile;

// Makes the text window in frame's area for the document (which shows the
// text pages of textPages, saved through saves) and registers it as the
// frame's text child. The window is made with new and ends with its window;
// nullptr when it cannot be made. The document and its saves must outlive
// the window.
text::CChildFrameText* OpenTextWindow(CMainFrame& frame, document::COcrTxDoc& document,
                                      writers::SaveCommands& saves, document::CTextPage& textPages);

// The pattern dictionary manager with the system pattern list shipped
// beside the program; the dictionary chosen in it is kept in the settings
// and named in the status bar. True when it was closed with OK.
bool RunPatternManager(FrameContext& context, recognition::UserPatternDictionary& patterns);

// The text window's page takes the multilingual library's result font (the
// Asian language's font in the Asian mode); nothing without a text window
// or when the library gives no font.
void ApplyMultilingualFont(CMainFrame& frame);

// The text window's display settings changed: with rebuildFonts the three
// display fonts of the settings (simple, Japanese and Western layout) go to
// every text page and to the page on show (in the Asian mode the three
// Asian result fonts instead, each to the pages of its character set); the
// text window is redrawn in the settings' colours either way.
void ApplyTextDisplaySettings(CMainFrame& frame, bool rebuildFonts);
// The text editor's (the layout display's) Japanese or Western font of
// the settings; its size follows the text it shows.
text::DisplayFont EditorFontOf(const SettingsProfile& settings, bool western);

// A click on a picture page without areas asks for its text: the text
// window, when it is shown, puts its caret on the character whose image
// box holds the image point. False when no character is there.
bool MoveTextCaretToImagePoint(CMainFrame& frame, int x, int y);

// The picture window scrolled to (x, y) at its reduction: a text window in
// its layout display with the synchronised display on scrolls to the same
// place of the page.
void SyncTextLayoutScroll(CMainFrame& frame, int x, int y, int pictureReduction);

}  // namespace varnel
