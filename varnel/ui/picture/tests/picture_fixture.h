// A picture view under test: a scripted main window, a recording layout
// engine that keeps its area lists in plain memory, page images made in
// memory, and mouse input sent the way the window system sends it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QPoint>

#include "fld.h"
#include "ui/picture/area_engine.h"
#include "ui/picture/picture_view.h"
#include "ui/picture/picture_view_host.h"
#include "windef.h"

namespace varnel::picture::testing {

// A host with no application behind it. Its answers come from the public fields, which a test may
// change at any time, or are fixed; the calls that tests watch are counted or appended to lists,
// and many others do nothing. Tests that need more derive from it, as SaveHost does.
class ScriptedHost : public PictureViewHost {
public:
    int busyMode() const override { return busy; }
    // Written to the field that busyMode reads, so a mode set by the view is seen by its next
    // question, and a test can set busy directly.
    void setBusyMode(int mode) override { busy = mode; }
    bool folderWatching() const override { return watching; }
    bool isLayoutMode() const override { return layoutMode; }
    FldAttr defaultAttributes() const override { return plainDefaultAttributes(); }
    int frameSortOrder() const override { return sortOrder; }
    void setFrameSortOrder(int order) override { sortOrder = order; }
    bool isAutomation() const override { return false; }
    int engineMode() const override { return engine; }
    int asianLanguage() const override { return asian; }
    int currentPageExtractPhoto() const override { return 0; }
    int pictureZoomDivisor() const override { return 1; }
    int autoProcessLayoutFlag() const override { return 0; }
    void selectGbkLanguage() override {
        // Calling an empty std::function throws, so a test that sets no handler gets a call that
        // does nothing.
        if (onSelectGbkLanguage) onSelectGbkLanguage();
    }
    bool isForeground() const override { return true; }
    CMDIChildWnd* pictureFrame() const override { return nullptr; }
    // The fallback is returned only when the name is absent; a stored 0 counts as a value.
    // writeSetting fills the same map, so a written setting is read back.
    int setting(const std::string& name, int fallback) const override {
        const auto found = settings.find(name);
        return found != settings.end() ? found->second : fallback;
    }
    void writeSetting(const std::string& name, int value) override { settings[name] = value; }
    void updateAttributeCommands(const FldAttr&) override {}
    void refreshAttributeCommands() override {}
    void buildDefaultAreaAttributes() override {}
    void updateAreaNumberCombo() override { ++areaNumberRefreshes; }
    void storeCurrentLayout() override { ++layoutsStored; }
    void analyzeLayout() override { ++pageLayouts; }
    // The command is only noted, not carried out; a test that needs its effect must issue the
    // command itself.
    void postCommand(int id) override { posted.push_back(id); }
    bool commandEnabled(int) const override { return true; }
    void zoomChanged(int reduction) override { zooms.push_back(reduction); }
    void moveTextCaretToImagePoint(int x, int y) override { caretPoints.emplace_back(x, y); }
    void syncTextViewScroll(int, int, int) override {}
    void showMessage(const std::string& text) override { messages.push_back(text); }
    // Every question is answered no and its text is not kept. A test of the yes path needs a
    // derived host.
    bool confirm(const std::string&) override { return false; }
    void deleteCurrentImage() override {}
    void beginTextDrag() override {}
    bool textOnPicture() const override { return false; }
    PictureTextFont pictureTextFont() const override { return {}; }
    void setPictureTextFont(const PictureTextFont&) override {}
    // The new image is dropped and null returned, so no page image is replaced in this host.
    const document::PackedDib* replacePageImage(document::PackedDib) override { return nullptr; }
    void pageImageEdited() override {}
    void imageEditModeEntered() override {}
    void areaModeEntered() override {}
    bool currentPageRecognised() const override { return false; }
    int removeNoise(int, const RECT*) override { return 0; }
    // No page to turn: the library found nothing to do.
    int rotatePageImage(int, CPICT_INFO*, const RECT*, int, int*) override { return -1; }
    int pageOrientation() override { return -1; }
    void pageImageTransformed() override {}
    void saveRecoveryCheckpoint() override {}
    std::string pageSourceName() const override { return {}; }
    void setPageSourceName(const std::string&) override {}
    std::string pageImagePath() const override { return {}; }
    int languageCommandOfCode(int) const override { return -1; }
    std::vector<std::int16_t> selectedPages() const override { return {}; }
    bool selectPage(int) override { return false; }
    // With 0 there is no current image for the save dialog, which then offers all images only;
    // SaveHost overrides this to test the other choice.
    int currentPageId() const override { return 0; }
    void selectPages(const std::vector<std::int16_t>&) override {}
    bool checkDiskSpace(unsigned) override { return true; }
    const document::CDrawListDlg* pageStore() const override { return nullptr; }
    void postSelectPage(int) override {}
    bool addImageFile(const std::string&) override { return false; }
    std::string savedImagesFolder() const override { return {}; }
    std::string savedImageName() const override { return {}; }
    void storeSavedImagesFolder(const std::string&) override {}
    int lastImageFormat() const override { return 1; }
    void setLastImageFormat(int) override {}
    // The save calls here write nothing and answer 0.
    int saveCurrentImage(const std::string&, int) override { return 0; }
    int savePageImages(const std::string&, int) override { return 0; }
    int savePagesAsPdf(const std::string&, bool) override { return 0; }
    int saveImageRegion(const std::string&, int, const RECT&, int) override { return 0; }

    int busy = 0;
    bool watching = false;
    bool layoutMode = false;
    int sortOrder = 0;
    int engine = 0;
    int asian = 1;
    // makeShownView puts one entry in here, so the map is not empty for a view made that way.
    std::map<std::string, int> settings;
    std::vector<int> posted;
    std::vector<std::string> messages;
    // In the order of the calls, like the other lists here; nothing clears them between steps of a
    // test.
    std::vector<QPoint> caretPoints;
    std::vector<int> zooms;
    int layoutsStored = 0;
    int pageLayouts = 0;
    int areaNumberRefreshes = 0;
    std::function<void()> onSelectGbkLanguage;
};

// One call of the immediate layout.
struct LayoutCall {
    // Taken from the attributes of the call; the other attributes are not kept.
    int areaType;
    RECT rect;
    int saveHistory;
};

// Only creating and freeing areas really works on the lists. Layout, deletion, exchange and
// attribute copying are recorded without touching any area, so a test checks what the view asked
// for and not a layout result.
class RecordingEngine : public AreaEngine {
public:
    // Frees no areas: the engine does not remember the lists it made. Whoever holds a list must
    // pass it to freeAllAreas, or its areas stay allocated and counted in liveAreas.
    ~RecordingEngine() override;
    Fld* createArea(Fld** list) override;
    void freeArea(Fld* area) override;
    void freeAllAreas(Fld** list, int saveHistory) override;
    // Records the number alone; an area of that number stays in its list.
    void deleteLaidOut(int number) override { deleted.push_back(number); }
    void exchangeLaidOut(int target, int moved) override { exchanged.emplace_back(target, moved); }
    void copyAttribute(const FldAttr&, int number, int kind) override { copied.emplace_back(number, kind); }
    bool cellAround(int, int, RECT&) override { return false; }
    int immediateLayout(const FldAttr& attributes, Fld** list, const RECT& rect, int sortOrder, int saveHistory,
                        int autoProcessFlag, int extractPhoto) override;
    // Undo and redo answer 1 and leave the list as it was, while historyAvailable always says
    // there is nothing to go back to.
    int undoLayout(Fld**) override { return 1; }
    int redoLayout(Fld**) override { return 1; }
    int reorderLayout(int, Fld**) override { return 0; }
    bool historyAvailable(int) override { return false; }
    void clearHistory() override { ++historyCleared; }
    Fld* layoutFields() override { return nullptr; }
    // Both results must be set, since a caller may pass uninitialised pointers; null stands for no
    // separators.
    void separators(Fld** horizontal, Fld** vertical) override { *horizontal = *vertical = nullptr; }
    void drawReadInTemplate(CDC&, int, int, int) override { ++readInDrawn; }
    void trackReadInTemplate(bool press, bool buttonHeld, int x, int y, int reduction) override {
        readInTracked.push_back({press, buttonHeld, x, y, reduction});
    }
    // Returns a copy, so a caller can change its lines freely and nothing reaches pageLines until
    // setRuledLines.
    std::vector<AuxLine> ruledLines() override { return pageLines; }
    void setRuledLines(const std::vector<AuxLine>& lines) override {
        // The old lines go first, so the argument must not be pageLines itself, which would be
        // emptied before it is read. Of three lines with one marked deleted, two are kept.
        pageLines.clear();
        for (const AuxLine& line : lines)
            if (!line.deleted()) pageLines.push_back(line);
        // Goes up once for each call, even with an empty list, so a test can tell saving no lines
        // from not saving.
        ++linesSaved;
    }
    // The proposals are whatever the test stored beforehand; the attributes and rectangle have no
    // influence, and empty lists propose nothing.
    std::vector<AuxLine> proposeRuledLines(const FldAttr&, const RECT&, bool vertical) override {
        return vertical ? proposedVertical : proposedHorizontal;
    }

    int liveAreas = 0;  // areas and heads not yet freed
    std::vector<int> deleted;
    // Pairs of target and moved, in that order; copied below holds number and kind.
    std::vector<std::pair<int, int>> exchanged;
    std::vector<std::pair<int, int>> copied;
    std::vector<LayoutCall> layouts;
    std::vector<int> freedAll;  // saveHistory of each freeAllAreas
    int historyCleared = 0;
    struct ReadInTrack {
        bool press, buttonHeld;
        int x, y, reduction;
        // Lets a test compare a whole entry, or the whole vector, in one expectation.
        bool operator==(const ReadInTrack&) const = default;
    };
    std::vector<ReadInTrack> readInTracked;
    int readInDrawn = 0;
    std::vector<AuxLine> pageLines;  // the page's ruled lines
    int linesSaved = 0;
    std::vector<AuxLine> proposedVertical;
    std::vector<AuxLine> proposedHorizontal;
};

// A 400 × 300 view over host and engine, shown and laid out. Bilevel pages
// are stretched (the host's setting says so): no reduced copies are needed.
std::unique_ptr<COcrDwView> makeShownView(ScriptedHost& host, RecordingEngine& engine);

// A packed DIB: 1 or 24 bits, white, at dpi.
document::PackedDib makeDib(int width, int height, int bitsPerPixel, int dpi);
// Paints a black rectangle (inclusive) into a 24-bit or 1-bit DIB.
void blackRect(document::PackedDib& dib, int left, int top, int right, int bottom);

// Mouse input on the view's viewport, as the window system sends it.
void press(COcrDwView& view, QPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The left button counts as held unless told otherwise, so this default is a step of a drag. To
// hover, pass Qt::NoButton, as drag does for its first move.
void move(COcrDwView& view, QPoint at, Qt::MouseButtons buttons = Qt::LeftButton,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void release(COcrDwView& view, QPoint at, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Press, a few moves and release.
void drag(COcrDwView& view, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// delta is the vertical angle in Qt's eighths of a degree, 120 for one notch of a usual wheel;
// positive means away from the user.
void wheel(COcrDwView& view, QPoint at, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Copies the four edges as they stand, without ordering them; area must not be null.
RECT rectOf(const Fld* area);
// Gives left, top, right and bottom as text such as "{10, 10, 50, 30}", for use in failure
// messages.
std::string describe(const RECT& r);

}  // namespace varnel::picture::testing

// Rectangles compare field by field (found by argument lookup in the global namespace).
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
