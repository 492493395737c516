/*
 * Lays the text window's page over the picture, and arranges the text and picture windows beside
 * or above each other for the synchronised display. Two application fields hold the state:
 * m_bTextOverlay for the overlay and m_nSyncDisplay for the arrangement, 0 meaning off in both.
 * The picture view reads and edits the text through an adapter owned here, so the view must drop
 * its pointer before the adapter goes. Callers switch the overlay with BeginTextOnPicture and
 * EndTextOnPicture, which keep the text view's own flag in step with the picture.
 * ArrangeWindowsForPage starts or ends the synchronised display from the arrangement stored with a
 * page.
 */
#include "app/text_overlay.h"

#include <memory>

#include <QPointer>

#include "app/main_frame.h"
#include "app/picture_window.h"
#include "app/recognition_workspace.h"
#include "app/vnl_ocr_app.h"
#include "app/work_state.h"      // for KeepRecoveryCheckpoint
#include "base/settings_keys.h"
#include "base/settings_profile.h"
#include "document/page_store.h"
#include "document/text_document.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_view.h"
#include "ui/picture/text_on_draw.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {

namespace {

constexpr char kSettingsSection[] = "Settings";

// The text window's page as the overlay reads and edits it: the records the
// text view edits, the document's character rectangles, and the view's caret.
class TextViewOverlay : public picture::OverlayText {
public:
    // The view is held by a QPointer, which turns null when the view is destroyed; document_ is a
    // plain pointer taken from that view, so it may be used only after view_ has been tested. With
    // the view gone, reads give empty results or 0 and edits do nothing.
    explicit TextViewOverlay(text::COcrTxView& view) : view_(&view), document_(&view.document()) {}

    // The span does not own the records; an edit through typeChar or deleteAtCaret may leave an
    // earlier span stale, so fetch it anew after editing.
    std::span<const TextChar> records() const override {
        if (view_.isNull()) return {};
        return view_->engine().records();
    }
    std::span<const TextRect> rects() const override {
        return view_.isNull() ? std::span<const TextRect>{} : document_->charRects();
    }
    std::vector<std::u16string> characters() const override {
        return view_.isNull() ? std::vector<std::u16string>{} : view_->recordCharacters().texts;
    }
    int caret() const override { return view_.isNull() ? 0 : view_->engine().state().caret; }
    void setCaret(int index) override {
        if (!view_.isNull()) view_->SetCaretIndex(index);
    }
    void typeChar(char16_t character) override {
        if (!view_.isNull()) view_->ProcessChar(character);
    }
    void deleteAtCaret() override {
        if (!view_.isNull()) view_->DeleteKey();
    }
    void showCandidateMenu(QPoint screen) override {
        if (!view_.isNull()) view_->ShowCandidateMenuAt(screen);
    }

private:
    QPointer<text::COcrTxView> view_;
    document::COcrTxDoc* document_;
};

// The one overlay of the program's picture window.
std::unique_ptr<TextViewOverlay>& shownOverlay() {
    // Returned by reference so that SwitchTextOnPicture can replace or reset the owner itself; the
    // picture view is given only the raw pointer.
    static std::unique_ptr<TextViewOverlay> overlay;
    return overlay;
}

// Null when there is no picture window or the child frame is of another type, as dynamic_cast
// passes a null through; callers must test the result.
picture::PictureFramePanel* picturePanel(CMainFrame& frame) {
    auto* window = dynamic_cast<picture::CChildFramePict*>(frame.GetChildFrame(ChildKind::Picture));
    return window != nullptr ? window->panel() : nullptr;
}

text::COcrTxView* textView(CMainFrame& frame) {
    auto* window = dynamic_cast<text::CChildFrameText*>(frame.GetChildFrame(ChildKind::Text));
    return window != nullptr ? window->view() : nullptr;
}

}  // namespace

// Maps the zoom setting to the reduction the picture view takes: choices 0 to 3 index the table,
// so 3 gives 8; choice 4 gives 0, which fits the picture to its half. A value outside the range,
// such as -1 or 7, falls back to 2.
int SyncDisplayReduction(int zoomChoice) {
    constexpr int kReductions[] = {1, 2, 4, 8};
    constexpr int kFitChoice = 4, kFit = 0, kOtherChoice = 2;
    if (zoomChoice == kFitChoice) return kFit;
    return zoomChoice >= 0 && zoomChoice < kFitChoice ? kReductions[zoomChoice] : kOtherChoice;
}

// The keys must match those of StorePictureTextFont, which writes the same seven values back.
// Weight goes through the bold key and charset through the style key as plain numbers, while
// italic is reduced to a flag: a stored 5 reads as true and is written back as 1.
picture::PictureTextFont PictureTextFontOf(const SettingsProfile& settings) {
    picture::PictureTextFont font;
    font.face = settings.textValue(kSettingsSection, keys::kImageTextFont);
    font.size = settings.intValue(kSettingsSection, keys::kImageTextSize);
    font.scale = settings.intValue(kSettingsSection, keys::kImageTextFontScale);
    font.weight = settings.intValue(kSettingsSection, keys::kImageTextBold);
    font.italic = settings.intValue(kSettingsSection, keys::kImageTextItalic) != 0;
    font.charset = settings.intValue(kSettingsSection, keys::kImageTextStyle);
    font.colour = static_cast<unsigned>(settings.intValue(kSettingsSection, keys::kImageTextColour));
    return font;
}

void StorePictureTextFont(SettingsProfile& settings, const picture::PictureTextFont& font) {
    settings.setTextValue(kSettingsSection, keys::kImageTextFont, font.face);
    settings.setIntValue(kSettingsSection, keys::kImageTextSize, font.size);
    settings.setIntValue(kSettingsSection, keys::kImageTextFontScale, font.scale);
    settings.setIntValue(kSettingsSection, keys::kImageTextBold, font.weight);
    settings.setIntValue(kSettingsSection, keys::kImageTextItalic, font.italic ? 1 : 0);
    settings.setIntValue(kSettingsSection, keys::kImageTextStyle, font.charset);
    settings.setIntValue(kSettingsSection, keys::kImageTextColour, static_cast<int>(font.colour));
}

// Returns whether the text lies over the picture afterwards. It does not touch the text view's own
// flag; BeginTextOnPicture and EndTextOnPicture do that.
bool SwitchTextOnPicture(CMainFrame& frame, bool on) {
    CVnlOcrApp* app = GetVnlApp();
    if (app == nullptr) return false;
    picture::PictureFramePanel* panel = picturePanel(frame);
    if (!on) {
        // The view lets go of the overlay before the reset below destroys it; the other way round
        // it would hold a dangling pointer.
        if (panel != nullptr) panel->view().ShowTextOverlay(false, nullptr);
        shownOverlay().reset();
        const bool wasOn = app->m_bTextOverlay != 0;
        app->m_bTextOverlay = 0;
        // The checkpoint keeps whether the text is over the picture.
        if (wasOn) KeepRecoveryCheckpoint(frame);
        return false;
    }
    // Outside area mode a request to switch on changes nothing and reports the state as it stands.
    if (panel == nullptr || panel->mode() != picture::kCmdAreaMode) return app->m_bTextOverlay != 0;
    picture::COcrDwView& view = panel->view();
    text::COcrTxView* text = textView(frame);
    if (text == nullptr) return false;
    // The picture shows the page the text was read from.
    const int pageId = text->GetSourcePageNumber();
    // A page number of 0 or less means there is no picture page to lay the text on.
    if (pageId <= 0 || !ShowPageInPictureWindow(frame, pageId)) return false;
    auto overlay = std::make_unique<TextViewOverlay>(*text);
    // The view gets the new adapter before the assignment below frees the previous one, so
    // switching on twice never leaves it with a freed pointer.
    view.ShowTextOverlay(true, overlay.get());
    shownOverlay() = std::move(overlay);
    view.LoadOverlayText();
    const bool wasOn = app->m_bTextOverlay != 0;
    app->m_bTextOverlay = 1;
    // The flag is set first so that the checkpoint sees the new state; renewing an overlay that
    // was already on writes none.
    if (!wasOn) KeepRecoveryCheckpoint(frame);
    return true;
}

// Tests the same mode condition as SwitchTextOnPicture, but not the text window or its source
// page, so switching on can still fail after a true result.
bool CanShowTextOnPicture(CMainFrame& frame) {
    const picture::PictureFramePanel* panel = picturePanel(frame);
    return panel != nullptr && panel->mode() == picture::kCmdAreaMode;
}

// The picture shows the text's own page: another text page brings its
// picture page along, a text without one takes the text off the picture.
void UpdatePictureTextOverlay(CMainFrame& frame) {
    const CVnlOcrApp* app = GetVnlApp();
    picture::PictureFramePanel* panel = picturePanel(frame);
    text::COcrTxView* text = textView(frame);
    recognition::RecognitionWorkspace* workspace = frame.GetRecognition();
    if (app == nullptr || app->m_bTextOverlay == 0 || panel == nullptr || text == nullptr || workspace == nullptr) return;
    const int pageId = text->GetSourcePageNumber();
    // The page is brought up only when it is not the current one; on an unchanged page just the
    // caret is updated.
    if (pageId <= 0 || (workspace->pages().GetCurrentPageId() != pageId && !ShowPageInPictureWindow(frame, pageId))) {
        EndTextOnPicture(frame);
        return;
    }
    panel->view().UpdateOverlayCaret();
}

// The text view is told the actual outcome, not the wish, so a refused switch leaves its flag off.
bool BeginTextOnPicture(CMainFrame& frame) {
    text::COcrTxView* text = textView(frame);
    if (text == nullptr) return false;
    text->SetTextOnPicture(SwitchTextOnPicture(frame, true));
    return text->IsTextOnPicture();
}

// Does nothing when the overlay is off, so callers such as LeaveTextForImageEditing need not check
// first.
void EndTextOnPicture(CMainFrame& frame) {
    const CVnlOcrApp* app = GetVnlApp();
    if (app == nullptr || app->m_bTextOverlay == 0) return;
    if (text::COcrTxView* text = textView(frame)) text->SetTextOnPicture(false);
    SwitchTextOnPicture(frame, false);
}

// The overlay ends while the text window is still shown; the retiling comes last so that it works
// with the window already hidden.
void LeaveTextForImageEditing(CMainFrame& frame) {
    EndTextOnPicture(frame);
    if (CMDIChildWnd* text = frame.GetChildFrame(ChildKind::Text)) text->ShowWindow(SW_HIDE);
    frame.RetileWindows();
}

// The text window comes back in the arrangement the page was last shown
// in: beside or above the picture with the synchronised display, else on top.
void ShowTextAfterImageEditing(CMainFrame& frame) {
    recognition::RecognitionWorkspace* workspace = frame.GetRecognition();
    CMDIChildWnd* window = frame.GetChildFrame(ChildKind::Text);
    CVnlOcrApp* app = GetVnlApp();
    // Without a text for the current page the text window stays as it is, and only the retiling at
    // the end takes place.
    if (workspace != nullptr && window != nullptr && app != nullptr && workspace->pages().GetCurrentPageTextId() > 0) {
        window->ShowWindow(SW_SHOW);
        const int arrangement = workspace->pages().GetPageViewLayout(0);
        const bool synchronised = arrangement == 1 || arrangement == 2;
        app->m_nSyncDisplay = static_cast<short>(synchronised ? arrangement : 0);
        if (text::COcrTxView* text = textView(frame)) {
            if (synchronised) {
                text->SetSyncDisplay();
            } else {
                text->CancelSyncDisplay();
            }
        }
        if (!synchronised) window->MDIActivate();
    }
    frame.RetileWindows();
}

void StartSyncDisplay(CMainFrame& frame, int direction) {
    CVnlOcrApp* app = GetVnlApp();
    if (app == nullptr) return;
    app->m_nSyncDisplay = static_cast<short>(direction);
    picture::PictureFramePanel* panel = picturePanel(frame);
    CMDIChildWnd* text = frame.GetChildFrame(ChildKind::Text);
    if (panel == nullptr || text == nullptr) return;
    // The third value of the synchronised-display setting puts the text
    // window first (left or top).
    const bool textFirst = frame.settings().syncSwitch == 1;
    // Picture and text must be given opposite halves: with textFirst the picture takes half 2 and
    // the text half 1 further down, otherwise 1 and 2.
    panel->view().ArrangeFrameHalf(direction, textFirst ? 2 : 1);
    text->ShowWindow(SW_SHOWNORMAL);
    RECT area{};
    frame.GetMDIClientRect(&area);
    const RECT textHalf = picture::FrameHalfRect(area, direction, textFirst ? 1 : 2);
    text->MoveFrame(&textHalf);
    panel->view().BeginSyncMarking(static_cast<unsigned>(frame.settings().syncMarkerColor));
    // The picture takes the zoom of the settings, or fits its half.
    picture::COcrDwView& picture = panel->view();
    // Only the zoom changes here; the current scroll position is passed back in.
    picture.SetZoomAndScroll(SyncDisplayReduction(frame.settings().syncMode), picture.scrollX(), picture.scrollY());
    if (text::COcrTxView* view = textView(frame)) view->SetSyncDisplay();
    text->MDIActivate();
    // The page keeps its arrangement: a work file and a later showing of
    // the page bring it back.
    if (recognition::RecognitionWorkspace* workspace = frame.GetRecognition())
        workspace->pages().SetPageViewLayout(direction, 0);
}

// Does nothing when no synchronised display is on. Otherwise both views leave it, the field
// returns to 0 and the normal arrangement is stored, so that the page does not bring the old one
// back.
void EndSyncDisplay(CMainFrame& frame) {
    CVnlOcrApp* app = GetVnlApp();
    picture::PictureFramePanel* panel = picturePanel(frame);
    if (app == nullptr || app->m_nSyncDisplay == 0 || panel == nullptr) return;
    if (text::COcrTxView* text = textView(frame)) text->CancelSyncDisplay();
    panel->view().EndSyncDisplay();
    app->m_nSyncDisplay = 0;
    if (recognition::RecognitionWorkspace* workspace = frame.GetRecognition())
        workspace->pages().SetPageViewLayout(document::kArrangeNormal, 0);
}

// Checks run from the strongest reason to leave the display alone: an unknown page changes
// nothing, a page without a positive resolution is only retiled, and one without text also has the
// text window hidden. Only then does the stored arrangement count.
void ArrangeWindowsForPage(CMainFrame& frame, int pageId) {
    recognition::RecognitionWorkspace* workspace = frame.GetRecognition();
    CVnlOcrApp* app = GetVnlApp();
    document::PageEntry entry{};
    if (workspace == nullptr || app == nullptr || workspace->pages().CopyPageEntry(pageId, entry) != 1) return;
    if (entry.resolution <= 0) {
        frame.RetileWindows();
        return;
    }
    if (workspace->pages().GetPageTextId(pageId) <= 0) {
        if (CMDIChildWnd* text = frame.GetChildFrame(ChildKind::Text)) text->ShowWindow(SW_HIDE);
        frame.RetileWindows();
        return;
    }
    // An arrangement already in force is not applied again. With m_nSyncDisplay at 1, a page
    // storing 1 stops here, while one storing 2 goes straight to StartSyncDisplay without ending
    // the first.
    if (entry.windowArrangement == app->m_nSyncDisplay || frame.GetVisibleChildFrame(ChildKind::Picture) == nullptr)
        return;
    if (entry.windowArrangement == document::kArrangeSideBySide ||
        entry.windowArrangement == document::kArrangeStacked) {
        StartSyncDisplay(frame, entry.windowArrangement);
        MarkTextCaretInPicture(frame);
    } else {
        EndSyncDisplay(frame);
    }
}

void MarkTextCaretInPicture(CMainFrame& frame) {
    picture::PictureFramePanel* panel = picturePanel(frame);
    text::COcrTxView* text = textView(frame);
    TextRect box{};
    // GetCaretCharRect returns 0 when it has filled the box; with any other result the present
    // marking stays.
    if (panel == nullptr || text == nullptr || text->GetCaretCharRect(box) != 0) return;
    panel->view().MarkRect(RECT{box.left, box.top, box.right, box.bottom});
}

}  // namespace varnel
