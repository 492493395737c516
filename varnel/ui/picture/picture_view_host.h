// What the picture view and its areas ask of the main window, the
// application and the settings profile. The program answers through its
// main frame and the windows beside it; tests script it. Every hook is
// answered by each host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/packed_dib.h"
#include "fld_attr.h"             // for FldAttr
#include "windef.h"               // for RECT

class CMDIChildWnd;
struct CPICT_INFO;

namespace varnel::document {
class CDrawListDlg;
}

namespace varnel::picture {

// Main window busy modes that drop mouse input in the picture.
inline bool dropsPictureInput(int busyMode) {
    return busyMode == 1 || busyMode == 4 || busyMode == 16 || busyMode == 32;
}

// The attribute record of new areas when no main window gives one.
FldAttr plainDefaultAttributes();

// The font of the text over the picture as the settings keep it: the height
// is a font height (negative: character height) at 1/scale of the page.
struct PictureTextFont {
    std::string face;  // UTF-8; a leading '@' asks for vertical writing
    int size = -13;
    int charset = 128;
    int weight = 400;
    bool italic = false;
    unsigned colour = 0xFF0000;  // 0x00BBGGRR: blue
    int scale = 2;
};

class PictureViewHost {
public:
    virtual ~PictureViewHost() = default;

    // Main window state.
    virtual int busyMode() const = 0;
    virtual void setBusyMode(int) = 0;
    // The main window watches a folder for pages (its toolbars keep their
    // buttons meanwhile).
    virtual bool folderWatching() const = 0;
    // 1 layout processing, 0 template creation.
    virtual bool isLayoutMode() const = 0;
    virtual FldAttr defaultAttributes() const = 0;
    // 0 automatic, 1 horizontal, 2 vertical, 3 in the order added.
    virtual int frameSortOrder() const = 0;
    virtual void setFrameSortOrder(int order) = 0;
    virtual bool isAutomation() const = 0;
    // Program-wide recognition engine mode and Asian language choice.
    virtual int engineMode() const = 0;
    virtual int asianLanguage() const = 0;
    virtual int currentPageExtractPhoto() const = 0;
    // The picture zoom the application keeps (a reduction).
    virtual int pictureZoomDivisor() const = 0;
    // The automatic-processing choice handed to the immediate layout.
    virtual int autoProcessLayoutFlag() const = 0;
    // Tells the layout library the language of the Asian-language engine
    // (none outside the Asian mode), which its layout steps read with.
    virtual void selectGbkLanguage() = 0;
    virtual bool isForeground() const = 0;
    // The picture window in the main window's area (none outside one).
    virtual CMDIChildWnd* pictureFrame() const = 0;

    // Settings of the profile section "Settings" and the main window's
    // settings by their value names.
    virtual int setting(const std::string& name, int fallback) const = 0;
    virtual void writeSetting(const std::string& name, int value) = 0;

    // Attribute commands and the area-number list of the main window.
    virtual void updateAttributeCommands(const FldAttr&) = 0;
    virtual void refreshAttributeCommands() = 0;
    virtual void buildDefaultAreaAttributes() = 0;
    virtual void updateAreaNumberCombo() = 0;
    // The page store takes the page's layout and writes its field file.
    virtual void storeCurrentLayout() = 0;
    // Lays out the whole page again.
    virtual void analyzeLayout() = 0;
    // A command for the main window (recognition, page steps, area commands).
    virtual void postCommand(int id) = 0;
    // Whether the main window would carry out the command now (a button of
    // the picture window that posts it shows this).
    virtual bool commandEnabled(int id) const = 0;
    // The picture zoom the application keeps changed (its zoom command).
    virtual void zoomChanged(int reduction) = 0;
    // A click on a page without areas: the text view's caret goes to the
    // character at the image point.
    virtual void moveTextCaretToImagePoint(int x, int y) = 0;
    // Scroll synchronisation with the text view's layout display (bit 1 x, bit 2 y).
    virtual void syncTextViewScroll(int which, int x, int y) = 0;
    // A message box with an OK button.
    virtual void showMessage(const std::string& text) = 0;
    // A question with OK and Cancel (Cancel the default); true for OK.
    virtual bool confirm(const std::string& text) = 0;
    // The picture window's close box: the main window deletes the current
    // image after asking.
    virtual void deleteCurrentImage() = 0;
    // Ctrl + left button in area mode: the recognised text of the page's
    // areas is dragged out to another program (it runs the drag).
    virtual void beginTextDrag() = 0;
    // Text shown over the picture (its display is another window's).
    virtual bool textOnPicture() const = 0;
    virtual PictureTextFont pictureTextFont() const = 0;
    virtual void setPictureTextFont(const PictureTextFont&) = 0;

    // Image editing: the page keeps an edited image in place of its old one
    // and answers where it keeps it; null when it cannot. When editing ends
    // with the page changed, the page's image goes to the layout library
    // and the page store again.
    virtual const document::PackedDib* replacePageImage(document::PackedDib dib) = 0;
    virtual void pageImageEdited() = 0;
    // The picture window's modes: image correction takes the text over the
    // picture away and hides the text window; area setting shows it again.
    virtual void imageEditModeEntered() = 0;
    virtual void areaModeEntered() = 0;
    // The current page has been recognised (its text rectangles would no
    // longer fit a cropped image).
    virtual bool currentPageRecognised() const = 0;
    // The layout library removes specks up to size (negative: chosen by the
    // library) from the bilevel page image the host keeps, inside rect when
    // one is given; 1 when done.
    virtual int removeNoise(int size, const RECT* rect) = 0;
    // The layout library turns, straightens or rotates the page it holds and
    // picture with it: kind 2 to 9 as its RotateImage takes them, rect
    // (inclusive) for kind 7, splitX for kind 6, *angle (degrees, counter-
    // clockwise) for kind 8. 0 or more when done, -111 out of memory, -1
    // not done (nothing measured, or the page is missing).
    virtual int rotatePageImage(int kind, CPICT_INFO* picture, const RECT* rect, int splitX, int* angle) = 0;
    // The counter-clockwise turn (0, 90, 180, 270) that makes the page the
    // layout library holds upright; -1 when undecided or without page.
    virtual int pageOrientation() = 0;
    // A turned or straightened page goes to the page store and the page
    // list; the layout library already holds it.
    virtual void pageImageTransformed() = 0;
    // The recovery checkpoint before one page of several is changed.
    virtual void saveRecoveryCheckpoint() = 0;
    // The name of the source the current page came from, and the path of
    // its own image file (a cropped page becomes its own source).
    virtual std::string pageSourceName() const = 0;
    virtual void setPageSourceName(const std::string& name) = 0;
    virtual std::string pageImagePath() const = 0;

    // The attribute command of a European language code (-1 for none).
    virtual int languageCommandOfCode(int code) const = 0;

    // The page list: the pages selected in it that exist and are not on
    // hold, in list order; making a page current in both windows (false
    // when it cannot be shown) and the current page; selecting pages again
    // after a run over them.
    virtual std::vector<std::int16_t> selectedPages() const = 0;
    virtual bool selectPage(int pageId) = 0;
    virtual int currentPageId() const = 0;
    virtual void selectPages(const std::vector<std::int16_t>& ids) = 0;
    // Enough free space in the work folder; false after saying so.
    virtual bool checkDiskSpace(unsigned megabytes) = 0;
    // The page store the full-screen page list shows (none without pages),
    // and a page made current once the event that chose it is done.
    virtual const document::CDrawListDlg* pageStore() const = 0;
    virtual void postSelectPage(int pageId) = 0;
    // An image file of the view's making joins the page store as a new page,
    // shown at once; false when it did not join (the user was told why).
    virtual bool addImageFile(const std::string& path) = 0;

    // Saving images: the saved-images folder and the main window's last
    // image format code, both remembered after a save; the picture
    // document's saves of the current image, of every page image (numbered
    // files or one multi-page file), of the pages as a PDF (all or only the
    // current one) and of a rectangle of the current image at 1/divisor.
    // Results as the document's: 1 saved, 0 not (declined, or said why).
    virtual std::string savedImagesFolder() const = 0;
    // The name a save dialog offers: the current page's file title, empty
    // without a page.
    virtual std::string savedImageName() const = 0;
    virtual void storeSavedImagesFolder(const std::string& folder) = 0;
    virtual int lastImageFormat() const = 0;
    virtual void setLastImageFormat(int code) = 0;
    virtual int saveCurrentImage(const std::string& path, int code) = 0;
    virtual int savePageImages(const std::string& path, int code) = 0;
    virtual int savePagesAsPdf(const std::string& path, bool currentOnly) = 0;
    virtual int saveImageRegion(const std::string& path, int code, const RECT& rect, int divisor) = 0;
};

}  // namespace varnel::picture
