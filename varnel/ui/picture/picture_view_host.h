// What the picture view and its areas ask of the main window, the
// application and the settings profile. The program answers through its
// main frame; tests script it. Every answer has the value the program has
// without a main window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/packed_dib.h"
#include "fld_attr.h"             // for FldAttr
#include "windef.h"               // for RECT

class CMDIChildWnd;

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
    virtual int busyMode() const { return 0; }
    virtual void setBusyMode(int) {}
    // 1 layout processing, 0 template creation.
    virtual bool isLayoutMode() const { return false; }
    virtual FldAttr defaultAttributes() const { return plainDefaultAttributes(); }
    // 0 automatic, 1 horizontal, 2 vertical, 3 in the order added.
    virtual int frameSortOrder() const { return 0; }
    virtual bool isAutomation() const { return false; }
    // Program-wide recognition engine mode and Asian language choice.
    virtual int engineMode() const { return 0; }
    virtual int asianLanguage() const { return 1; }
    virtual int currentPageExtractPhoto() const { return 0; }
    // The picture zoom the application keeps (a reduction).
    virtual int pictureZoomDivisor() const { return 1; }
    // The automatic-processing choice handed to the immediate layout.
    virtual int autoProcessLayoutFlag() const { return 0; }
    virtual bool isForeground() const { return true; }
    // The picture window in the main window's area (none outside one).
    virtual CMDIChildWnd* pictureFrame() const { return nullptr; }

    // Settings of the profile section "Settings" and the main window's
    // settings by their value names.
    virtual int setting(const std::string& /*name*/, int fallback) const { return fallback; }
    virtual void writeSetting(const std::string& /*name*/, int /*value*/) {}

    // Attribute commands and the area-number list of the main window.
    virtual void updateAttributeCommands(const FldAttr&) {}
    virtual void refreshAttributeCommands() {}
    virtual void buildDefaultAreaAttributes() {}
    virtual void updateAreaNumberCombo() {}
    // The page store takes the page's layout and writes its field file.
    virtual void storeCurrentLayout() {}
    // Lays out the whole page again.
    virtual void analyzeLayout() {}
    // A command for the main window (recognition, page steps, area commands).
    virtual void postCommand(int /*id*/) {}
    // Whether the main window would carry out the command now (a button of
    // the picture window that posts it shows this).
    virtual bool commandEnabled(int /*id*/) const { return true; }
    // The picture zoom the application keeps changed (its zoom command).
    virtual void zoomChanged(int /*reduction*/) {}
    // A click on a page without areas: the text view's caret goes to the
    // character at the image point.
    virtual void moveTextCaretToImagePoint(int /*x*/, int /*y*/) {}
    // Scroll synchronisation with the text view's layout display (bit 1 x, bit 2 y).
    virtual void syncTextViewScroll(int /*which*/, int /*x*/, int /*y*/) {}
    // A message box with an OK button.
    virtual void showMessage(const std::string& /*text*/) {}
    // A question with OK and Cancel (Cancel the default); true for OK.
    virtual bool confirm(const std::string& /*text*/) { return false; }
    // The picture window's close box: the main window deletes the current
    // image after asking.
    virtual void deleteCurrentImage() {}
    // Ctrl + left button in area mode: the recognised text of the page's
    // areas is dragged out to another program (it runs the drag).
    virtual void beginTextDrag() {}
    // Text shown over the picture (its display is another window's).
    virtual bool textOnPicture() const { return false; }
    virtual PictureTextFont pictureTextFont() const { return {}; }
    virtual void setPictureTextFont(const PictureTextFont&) {}

    // Image editing: the page keeps an edited image in place of its old one
    // and answers where it keeps it; null when it cannot. When editing ends
    // with the page changed, the page's image goes to the layout library
    // and the page store again.
    virtual const document::PackedDib* replacePageImage(document::PackedDib /*dib*/) { return nullptr; }
    virtual void pageImageEdited() {}
    // The picture window's modes: image correction takes the text over the
    // picture away and hides the text window; area setting shows it again.
    virtual void imageEditModeEntered() {}
    virtual void areaModeEntered() {}
    // The current page has been recognised (its text rectangles would no
    // longer fit a cropped image).
    virtual bool currentPageRecognised() const { return false; }
    // The layout library removes specks up to size (negative: chosen by the
    // library) from the bilevel page image the host keeps, inside rect when
    // one is given; 1 when done.
    virtual int removeNoise(int /*size*/, const RECT* /*rect*/) { return 0; }
    // The name of the source the current page came from, and the path of
    // its own image file (a cropped page becomes its own source).
    virtual std::string pageSourceName() const { return {}; }
    virtual void setPageSourceName(const std::string& /*name*/) {}
    virtual std::string pageImagePath() const { return {}; }

    // The attribute command of a European language code (-1 for none).
    virtual int languageCommandOfCode(int /*code*/) const { return -1; }

    // The page list: the pages selected in it that exist and are not on
    // hold, in list order; making a page current in both windows (false
    // when it cannot be shown) and the current page; selecting pages again
    // after a run over them.
    virtual std::vector<std::int16_t> selectedPages() const { return {}; }
    virtual bool selectPage(int /*pageId*/) { return false; }
    virtual int currentPageId() const { return 0; }
    virtual void selectPages(const std::vector<std::int16_t>& /*ids*/) {}
    // Enough free space in the work folder; false after saying so.
    virtual bool checkDiskSpace(unsigned /*megabytes*/) { return true; }
    // The page store the full-screen page list shows (none without pages),
    // and a page made current once the event that chose it is done.
    virtual const document::CDrawListDlg* pageStore() const { return nullptr; }
    virtual void postSelectPage(int /*pageId*/) {}

    // Saving images: the saved-images folder and the main window's last
    // image format code, both remembered after a save; the picture
    // document's saves of the current image, of every page image (numbered
    // files or one multi-page file), of the pages as a PDF (all or only the
    // current one) and of a rectangle of the current image at 1/divisor.
    // Results as the document's: 1 saved, 0 not (declined, or said why).
    virtual std::string savedImagesFolder() const { return {}; }
    // The name a save dialog offers: the current page's file title, empty
    // without a page.
    virtual std::string savedImageName() const { return {}; }
    virtual void storeSavedImagesFolder(const std::string& /*folder*/) {}
    virtual int lastImageFormat() const { return 1; }
    virtual void setLastImageFormat(int /*code*/) {}
    virtual int saveCurrentImage(const std::string& /*path*/, int /*code*/) { return 0; }
    virtual int savePageImages(const std::string& /*path*/, int /*code*/) { return 0; }
    virtual int savePagesAsPdf(const std::string& /*path*/, bool /*currentOnly*/) { return 0; }
    virtual int saveImageRegion(const std::string& /*path*/, int /*code*/, const RECT& /*rect*/, int /*divisor*/) {
        return 0;
    }
};

}  // namespace varnel::picture
