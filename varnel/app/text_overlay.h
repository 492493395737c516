// The picture and text windows working together. The recognised text drawn
// over the picture window (kCmdTextOnPicture): the text window's page handed to
// the picture view's overlay, its font in the settings, and what the
// picture window's modes do to it. The synchronised display: both windows
// in halves of the main window's area, the caret's character marked on the
// picture.
#pragma once

#include "ui/picture/picture_view_host.h"  // for picture::PictureTextFont

namespace varnel {

class CMainFrame;
class SettingsProfile;

// The font of the text over the picture from the settings, and back.
picture::PictureTextFont PictureTextFontOf(const SettingsProfile& settings);
void StorePictureTextFont(SettingsProfile& settings, const picture::PictureTextFont& font);

// Switches the text over the picture on or off and answers whether it is on
// now. It goes on only with a picture window in its area-setting mode and a
// text window whose page has a picture page, which is shown first.
bool SwitchTextOnPicture(CMainFrame& frame, bool on);
// A picture window in its area-setting mode that the text can go on.
bool CanShowTextOnPicture(CMainFrame& frame);
// Puts the text window's page over the picture with the text window's mark
// of it, as the text window's command does; whether it is on now.
bool BeginTextOnPicture(CMainFrame& frame);
// Takes the text off the picture (and the text window's mark of it) when
// it is there: before a page is read, and when the picture is edited.
void EndTextOnPicture(CMainFrame& frame);
// The text window's caret or text changed: the overlay follows.
void UpdatePictureTextOverlay(CMainFrame& frame);

// The picture window's image-correction mode takes the text over the
// picture away and hides the text window; the area-setting mode shows the
// text window again when the page has a result.
void LeaveTextForImageEditing(CMainFrame& frame);
void ShowTextAfterImageEditing(CMainFrame& frame);

// Starts the synchronised display side by side (direction 1) or one above
// the other (2): the picture and text windows take the two halves of the
// area in the settings' window order and the picture marks in the settings'
// colour. Ending it takes the mark away and puts the picture window back
// where it was; it does nothing when the display is off.
void StartSyncDisplay(CMainFrame& frame, int direction);
// The picture's reduction at the start of the synchronised display for the
// settings' zoom choice (0 1/1, 1 1/2, 2 1/4, 3 1/8); 0 (fit the window) for
// choice 4, 1/2 for any other.
int SyncDisplayReduction(int zoomChoice);
void EndSyncDisplay(CMainFrame& frame);
// After a page was read back from a work file: a page without image tiles
// the windows, a page without text hides the text window, and a page with
// both takes the arrangement it was kept with (the synchronised display
// side by side, one above the other, or off).
void ArrangeWindowsForPage(CMainFrame& frame, int pageId);
// The picture marks the character at the text window's caret (nothing when
// it has no box on the page).
void MarkTextCaretInPicture(CMainFrame& frame);

}  // namespace varnel
