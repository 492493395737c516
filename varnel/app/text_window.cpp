#include "app/text_window.h"

#include <QFontDialog>
#include <QImage>
#include <QMainWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/main_frame.h"
#include "app/picture_window.h"     // for ShowPageInPictureWindow
#include "app/recognition_workspace.h"
#include "app/text_overlay.h"
#include "app/vnl_ocr_app.h"
#include "app/window_commands.h"  // for StepTextReduction, PictureFollowsTextZoom
#include "app/work_state.h"              // for KeepRecoveryCheckpoint
#include "base/command_ids.h"           // for kCmdTextLayoutDisplay, kCmdNextImage
#include "base/frame_services.h"        // for TextZoomCommandToDivisor
#include "base/messages.h"              // for LoadMessageString
#include "base/replace_list_file.h"     // for the replace list's limit
#include "base/settings_keys.h"
#include "base/settings_store.h"        // for SettingsStore
#include "base/vocabulary.h"            // for kAsianEngineMode
#include "base/system_pattern_list.h"   // for SystemPatternListPath
#include "codepage.h"                   // for win::sjisToUtf8, win::utf8ToSjis
#include "base/window_settings.h"
#include "document/page_store.h"       // for the current page's name and result
#include "document/text_document.h"     // for COcrTxDoc
#include "document/text_page_store.h"   // for CTextPage
#include "gdiobjects.h"                 // for LOGFONTA
#include "msgbox.h"                     // for win::messageBoxUtf8, MB_*
#include "output/save_commands.h"       // for SaveCommands
#include "res/program_resources.h"
#include "ui/text/plain_text_engine.h"  // for textMessageText
#include "ui/text/text_frame.h"         // for CChildFrameText, TextFrameHost
#include "ui/dialogs/pattern_dialogs.h"  // for PatternRegisterDialog, ManagePatternDictionaries, DivideCharacterDialog
#include "ui/text/text_view.h"          // for COcrTxView::SetTextFont
#include "ui/picture/dib_region.h"      // for readDibRegion
#include "ui/picture/picture_frame.h"   // for CChildFramePict
#include "ui/dialogs/cell_attributes_dialog.h"  // for CCellProp
#include "ui/picture/picture_view.h"    // for COcrDwView::pageDib

namespace varnel {

namespace {

constexpr char kSettingsSection[] = "Settings";
constexpr char kAnalysisSection[] = "解析設定";
constexpr char kWindowTitle[] = "テキスト";
// Fonts' heights in pixels of the screen the sizes in points are set for.
constexpr int kScreenDpi = 96;
constexpr int kPointsPerInch = 72;

constexpr char kDictionaryFullQuestion[] = "登録可能件数をオーバーしています。\n新規辞書を作成して登録しますか？";

// Another dictionary chosen in a dialog is the one used from now on: the
// settings keep it and the main window names it.
void KeepChosenDictionary(FrameContext& context, const recognition::UserPatternDictionary& patterns) {
    if (patterns.path() == context.settings().userPatternFile) return;
    context.settings().userPatternFile = patterns.path();
    context.showLearningDictionaryName();
}

LOGFONTA toLogFont(const text::DisplayFont& font) {
    LOGFONTA lf{};
    lf.lfHeight = -font.pointSize * kScreenDpi / kPointsPerInch;
    lf.lfWeight = font.weight;
    lf.lfItalic = font.italic ? 1 : 0;
    lf.lfCharSet = static_cast<BYTE>(font.charset);
    std::strncpy(lf.lfFaceName, font.face.c_str(), sizeof lf.lfFaceName - 1);
    return lf;
}

text::DisplayFont fromLogFont(const LOGFONTA& lf) {
    text::DisplayFont font;
    font.face = lf.lfFaceName;
    if (lf.lfHeight != 0) font.pointSize = std::abs(lf.lfHeight) * kPointsPerInch / kScreenDpi;
    if (lf.lfWeight > 0) font.weight = lf.lfWeight;
    font.italic = lf.lfItalic != 0;
    font.charset = lf.lfCharSet;
    return font;
}

// The simple display's font of the settings.
text::DisplayFont simpleDisplayFont(const SettingsProfile& settings) {
    const TextFontSetting setting = TextFontOf(settings);
    text::DisplayFont font;
    font.face = setting.face;
    font.pointSize = setting.pointSize;
    font.charset = setting.charset;
    font.weight = setting.weight;
    font.italic = setting.italic;
    return font;
}

// A layout display font of the settings, by its keys.
text::DisplayFont displayFontOf(const SettingsProfile& settings, const char* face, const char* charset,
                                const char* weight, const char* italic) {
    text::DisplayFont font;
    font.face = settings.textValue(kSettingsSection, face);
    font.charset = settings.intValue(kSettingsSection, charset);
    font.weight = settings.intValue(kSettingsSection, weight);
    font.italic = settings.intValue(kSettingsSection, italic) != 0;
    return font;
}

// A display font as the stored pages' headers take it, at height pixels.
document::TextPageFontChoice pageFontOf(const text::DisplayFont& font, int height) {
    document::TextPageFontChoice choice;
    choice.face = win::utf8ToSjis(font.face);
    choice.charset = static_cast<std::int16_t>(font.charset);
    choice.weight = font.weight;
    choice.italic = font.italic ? 1 : 0;
    choice.height = static_cast<std::int16_t>(height);
    return choice;
}

class MainFrameTextHost : public text::TextFrameHost {
public:
    MainFrameTextHost(CMainFrame& frame, writers::SaveCommands& saves) : frame_(frame), saves_(saves) {}

    int busyMode() const override { return frame_.GetBusyMode(); }
    int engineMode() const override {
        const CVnlOcrApp* app = GetVnlApp();
        return app != nullptr ? app->m_nRecgEngineMode : 0;
    }
    text::TextColors colors() const override {
        text::TextColors c;
        const SettingsProfile& s = frame_.settings();
        c.text = static_cast<text::ColorRef>(s.intValue(kSettingsSection, keys::kTextColour));
        c.background = static_cast<text::ColorRef>(s.intValue(kSettingsSection, keys::kTextBackground));
        c.mode = s.intValue(kSettingsSection, keys::kTextDispColor);
        std::copy(s.charClassColors.begin(), s.charClassColors.end(), c.classColors.begin());
        const auto table = ClassColorTableOf(s);
        std::copy(table.begin(), table.end(), c.table.begin());
        c.analysis1 = text::analysisColourOf(s.intValue(kAnalysisSection, keys::kErrorColour), c.analysis1);
        c.analysis2 = text::analysisColourOf(s.intValue(kAnalysisSection, keys::kCorrectedColour), c.analysis2);
        return c;
    }
    text::DisplayFont displayFont() const override { return simpleDisplayFont(frame_.settings()); }
    int caretShape() const override { return CaretShapeOf(frame_.settings()); }
    MenuFont candidateMenuFont() const override {
        const SettingsProfile& s = frame_.settings();
        return {s.textValue(kSettingsSection, keys::kCandidateFont),
                s.intValue(kSettingsSection, keys::kCandidateFontSize)};
    }
    void showWarning(unsigned messageId) override {
        const CVnlOcrApp* app = GetVnlApp();
        if (app != nullptr && !app->m_bShowMessage) return;
        win::messageBoxUtf8(frame_.GetSafeHwnd(), text::textMessageText(messageId), caption().c_str(),
                            MB_OK | MB_ICONWARNING);
    }
    void showPageNumber(int current, int count) override { frame_.ShowTextPageNumber(current, count); }
    int searchEngine() const override {
        return frame_.settings().intValue(kSettingsSection, keys::kSearchEngineNum);
    }
    void showError(const std::string& text) override {
        win::messageBoxUtf8(frame_.GetSafeHwnd(), text.c_str(), caption().c_str(), MB_OK | MB_ICONERROR);
    }
    void showInformation(const std::string& text) override {
        win::messageBoxUtf8(frame_.GetSafeHwnd(), text.c_str(), caption().c_str(), MB_OK | MB_ICONINFORMATION);
    }
    bool multilingualLoaded() const override {
        const recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        return workspace != nullptr && workspace->IsMultilingualLoaded() == 1;
    }
    bool multilingualFont(text::DisplayFont& font) override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        LOGFONTA lf{};
        if (workspace == nullptr || workspace->GetMultilingualFont(lf) != 1 || lf.lfFaceName[0] == '\0') return false;
        font = fromLogFont(lf);
        return true;
    }
    void setMultilingualFont(const text::DisplayFont& font) override {
        if (recognition::RecognitionWorkspace* workspace = frame_.GetRecognition())
            workspace->SetMultilingualFont(toLogFont(font));
    }
    bool openVirtualKeyboard() override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        return workspace != nullptr && workspace->OpenVirtualKeyboard(frame_.GetSafeHwnd()) == 1;
    }
    bool openVirtualKeyboardFor(HWND dialog) override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        if (workspace == nullptr || workspace->OpenVirtualKeyboard(dialog) != 1) return false;
        constexpr int kBottomRight = 4;
        workspace->MoveVirtualKeyboard(frame_.GetSafeHwnd(), kBottomRight);
        return true;
    }
    void virtualKeyboardClosed() override {
        if (recognition::RecognitionWorkspace* workspace = frame_.GetRecognition()) workspace->VirtualKeyboardClosed();
    }
    void closeVirtualKeyboard() override {
        if (recognition::RecognitionWorkspace* workspace = frame_.GetRecognition()) workspace->CloseVirtualKeyboard();
    }
    bool chooseFont(text::DisplayFont& font) override {
        QFont start(QString::fromStdString(font.face), font.pointSize, font.weight >= 700 ? QFont::Bold : QFont::Normal,
                    font.italic);
        bool accepted = false;
        const QFont chosen = QFontDialog::getFont(&accepted, start, frame_.mainWindow(), QString(),
                                                  QFontDialog::ScalableFonts);
        if (!accepted) return false;
        font.face = chosen.family().toStdString();
        font.pointSize = chosen.pointSize();
        font.weight = chosen.bold() ? 700 : 400;
        font.italic = chosen.italic();
        return true;
    }
    void endSyncDisplay() override { EndSyncDisplay(frame_); }
    int storedDisplayMode() const override { return std::max(TextDisplayModeOf(frame_.settings()), 0); }
    int textReduction() const override { return TextZoomCommandToDivisor(frame_.settings().textDisplayScale); }
    void layoutZoomEntered(int divisor) override {
        if (frame_.GetVisibleChildFrame(ChildKind::Picture) != nullptr) PictureFollowsTextZoom(frame_.context(), divisor);
    }
    void stepTextReduction(int step) override { StepTextReduction(frame_.context(), step); }
    void textZoomChanged() override {
        if (text::TextFramePanel* panel = textPanel()) panel->RefreshTextToolBar();
    }
    bool folderWatching() const override { return frame_.IsWatching(); }
    bool isAutomation() const override {
        const CVnlOcrApp* app = GetVnlApp();
        return app != nullptr && app->m_bAutomation != 0;
    }
    int typefaceMode() const override { return frame_.settings().intValue(kSettingsSection, keys::kTypefaceDisplay); }
    std::optional<text::DisplayFont> typefaceFont(int typeface) const override {
        const std::optional<TypefaceFont> font = RecognisedTypefaceFontOf(frame_.settings(), typeface);
        if (!font) return std::nullopt;
        text::DisplayFont display;
        display.face = font->face;
        display.weight = font->weight;
        display.italic = font->italic != 0;
        return display;
    }
    void storeDisplayMode(int mode) override {
        frame_.settings().textDisplayMode = mode == text::kLayoutDisplay ? kCmdTextLayoutDisplay : kCmdTextSimpleDisplay;
        // The display goes with the settings the checkpoint saves, so a
        // crash after a switch comes back in the display the user chose.
        KeepRecoveryCheckpoint(frame_);
    }
    bool pageImageBehindText() const override {
        return frame_.settings().intValue(kSettingsSection, keys::kUseBackgroundImage) != 0;
    }
    void setPageImageBehindText(bool on) override {
        frame_.settings().setIntValue(kSettingsSection, keys::kUseBackgroundImage, on ? 1 : 0);
    }
    // The cell's borders in the cell attribute dialog; its alignments pass
    // through unchanged where the dialog shows none.
    bool editCellAttributes(text::CellAttributes& cell) override {
        CCellProp dialog(frame_.widget());
        dialog.m_dwBorders = cell.border;
        dialog.m_nHorzAlign = cell.horizontalAlign;
        dialog.m_nVertAlign = cell.verticalAlign;
        if (dialog.DoModal() != QDialog::Accepted) return false;
        cell.border = dialog.BorderWord();
        if (dialog.m_nHorzAlign >= 0) cell.horizontalAlign = dialog.m_nHorzAlign;
        if (dialog.m_nVertAlign >= 0) cell.verticalAlign = dialog.m_nVertAlign;
        return true;
    }
    void stepPage(int direction) override {
        frame_.PostMessage(WM_COMMAND, static_cast<WPARAM>(direction < 0 ? kCmdPreviousImage : kCmdNextImage), 0);
    }
    std::string replaceListPath() const override { return frame_.settings().replaceListFile; }
    void setReplaceListPath(const std::string& path) override { frame_.settings().replaceListFile = path; }
    int replaceListLimit() const override {
        return profile().readInt(kTextSearchSection, kReplaceListLimitKey,
                                                             kDefaultReplaceListLimit);
    }
    // The histories are kept in the profile, one key per entry: the
    // Japanese dialog's in Shift-JIS, the Unicode dialog's in UTF-8 (they
    // hold characters Shift-JIS lacks).
    std::vector<std::string> searchHistory(bool replacement, bool unicode) const override {
        const SettingsStore store = profile();
        std::vector<std::string> entries;
        for (int i = 0; i < text::CSearchRepDlg::kHistoryEntries; ++i) {
            const std::string value = store.readText(historySection(replacement, unicode), historyKey(i).c_str(), "");
            if (!value.empty()) entries.push_back(unicode ? value : win::sjisToUtf8(value));
        }
        return entries;
    }
    void storeSearchHistory(bool replacement, bool unicode, const std::vector<std::string>& entries) override {
        const SettingsStore store = profile();
        for (int i = 0; i < text::CSearchRepDlg::kHistoryEntries; ++i) {
            const std::string entry = i < static_cast<int>(entries.size()) ? entries[static_cast<std::size_t>(i)] : "";
            store.writeText(historySection(replacement, unicode), historyKey(i).c_str(),
                            unicode ? entry : win::utf8ToSjis(entry));
        }
    }
    // The picture window's image, when it shows the text's page.
    QImage pageImage(int pageId) const override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        auto* picture = dynamic_cast<picture::CChildFramePict*>(frame_.GetChildFrame(ChildKind::Picture));
        if (workspace == nullptr || picture == nullptr || picture->panel() == nullptr || pageId < 1 ||
            workspace->pages().GetCurrentPageId() != pageId)
            return {};
        const document::PackedDib& dib = picture->panel()->view().pageDib();
        return picture::readDibRegion(dib, QRect(QPoint(0, 0), picture::dibPixelSize(dib)));
    }
    int pageResolution(int pageId) const override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        document::PageRecord record;
        if (workspace == nullptr || !workspace->pages().GetPageImageInfo(pageId, record, false)) return 0;
        return record.resolution;
    }
    void keepRecoveryCheckpoint() override { KeepRecoveryCheckpoint(frame_); }
    // The right button in the text: the text view's menu at its caret.
    void candidateMenu() override {
        if (auto* window = static_cast<text::CChildFrameText*>(frame_.GetChildFrame(ChildKind::Text)); window != nullptr)
            window->view()->ShowCandidateMenu();
    }
    std::vector<std::string> characterCandidates(int pageId, const TextRect& area) override {
        recognition::RecognitionWorkspace* workspace = shownPage(pageId);
        std::vector<recognition::RecgCandidate> found;
        std::vector<std::string> texts;
        if (workspace == nullptr || workspace->RecognizeCharCandidates(toRect(area), false, found) != 0) return texts;
        for (const recognition::RecgCandidate& c : found) {
            const std::string text(c.text);
            if (!text.empty() && std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
        }
        return texts;
    }
    bool learnsChosenCandidates() const override {
        return frame_.settings().intValue(kSettingsSection, keys::kLearnChosenCandidates) != 0;
    }
    bool learnCharacter(int pageId, const TextRect& area, std::string& character, text::LearnSource source) override {
        recognition::RecognitionWorkspace* workspace = shownPage(pageId);
        if (workspace == nullptr) return false;
        if (source == text::LearnSource::kChosenCandidate && !makeRoomForPattern(workspace->userPatterns())) return false;
        std::array<std::uint8_t, recognition::kPatternBytes> bits{};
        const RECT box = toRect(area);
        // A box that cannot be learned says why before any dialog opens.
        if (const recognition::PatternFileResult cut = workspace->CutPagePattern(box, bits);
            cut != recognition::PatternFileResult::kOk)
            return refuse(cut);
        recognition::UserPatternDictionary& patterns = workspace->userPatterns();
        if (patterns.damaged()) return refuse(recognition::PatternFileResult::kDamaged);
        PatternRegisterDialog dialog(bits, character, patterns,
                                     [workspace, box](const std::string& sjis, recognition::PatternCodeCheck check) {
                                         return workspace->LearnPattern(box, sjis, check);
                                     },
                                     frame_.mainWindow());
        // A chosen candidate is the character already: it is registered
        // at once, and the dialog shows only when that fails.
        const bool registered =
            (source == text::LearnSource::kChosenCandidate && dialog.RegisterWithoutShowing()) ||
            dialog.exec() == QDialog::Accepted;
        KeepChosenDictionary(frame_.context(), patterns);
        if (!registered) return false;
        character = dialog.registered();
        return true;
    }
    bool divideCharacter(int pageId, const TextRect& area, bool vertical,
                         std::vector<text::DividedPiece>& pieces) override {
        recognition::RecognitionWorkspace* workspace = shownPage(pageId);
        if (workspace == nullptr) return false;
        const QImage image = workspace->PageImagePiece(toRect(area));
        if (image.isNull()) return false;
        DivideCharacterDialog dialog(
            image, area, vertical,
            [workspace](const TextRect& box, int angle) {
                std::vector<recognition::RecgCandidate> found;
                if (workspace->RecognizeCharCandidates(toRect(box), false, found, angle) != 0 || found.empty())
                    return std::string();
                return std::string(found.front().text);
            },
            HalfWidthSymbolsOf(frame_.settings()), frame_.mainWindow());
        if (dialog.exec() != QDialog::Accepted) return false;
        pieces.clear();
        for (const DivideCharacterDialog::Piece& piece : dialog.pieces())
            if (!piece.text.empty()) pieces.push_back({piece.text, piece.box});
        return !pieces.empty();
    }
    void showTextCaretInPicture() override { MarkTextCaretInPicture(frame_); }
    text::CloseAnswer askSaveResult(const std::string& question) override {
        switch (win::messageBoxUtf8(frame_.GetSafeHwnd(), question.c_str(), caption().c_str(),
                                    MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES: return text::CloseAnswer::kYes;
        case IDNO: return text::CloseAnswer::kNo;
        default: return text::CloseAnswer::kCancel;
        }
    }
    bool saveResultAs() override { return saves_.SaveResultAs("", "") != 0; }
    void resultClosed() override { KeepRecoveryCheckpoint(frame_); }
    void setTextColorMode(int mode) override {
        frame_.settings().setIntValue(kSettingsSection, keys::kTextDispColor, mode);
    }
    void hideTextWindow() override {
        if (CMDIChildWnd* text = frame_.GetChildFrame(ChildKind::Text)) text->ShowWindow(SW_HIDE);
        frame_.RetileWindows();
    }
    bool showTextOnPicture(bool on) override { return SwitchTextOnPicture(frame_, on); }
    bool canShowTextOnPicture() const override { return CanShowTextOnPicture(frame_); }
    void updatePictureTextOverlay() override { UpdatePictureTextOverlay(frame_); }
    void tileForSyncDisplay(int arrangement) override { StartSyncDisplay(frame_, arrangement); }
    // The candidate bar follows the caret.
    void caretMoved() override {
        if (text::TextFramePanel* panel = textPanel()) panel->UpdateCandidateBar();
    }
    // The text window changed its page by itself: the picture window shows
    // the page the text came from. A run shows its pages itself.
    void showSourcePage(int pageId) override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        if (workspace == nullptr || frame_.GetBusyMode() != 0) return;
        if (workspace->pages().GetCurrentPageId() == pageId) return;
        if (!ShowPageInPictureWindow(frame_, pageId)) EndSyncDisplay(frame_);
    }
    std::string currentPageImageName() const override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        std::string name;
        if (workspace != nullptr) workspace->pages().GetPageSourceName(workspace->pages().GetCurrentPageId(), name);
        return name;
    }
    int textPageOfCurrentPicture() const override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        if (workspace == nullptr) return 0;
        return std::max(workspace->pages().GetResultPageNumber(workspace->pages().GetCurrentPageId()), 0);
    }
    std::vector<text::PrintablePage> resultPages() const override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        std::vector<document::PageSelectItem> list;
        if (workspace == nullptr || workspace->pages().GetResultPageNameList(list) <= 0) return {};
        std::vector<text::PrintablePage> pages;
        for (const document::PageSelectItem& item : list)
            if (const int textPage = workspace->pages().GetResultPageNumber(item.pageId); textPage > 0)
                pages.push_back({item.name, textPage});
        return pages;
    }

private:
    // The text window's panel; null while the window is being made.
    text::TextFramePanel* textPanel() const {
        auto* window = static_cast<text::CChildFrameText*>(frame_.GetChildFrame(ChildKind::Text));
        return window != nullptr ? window->panel() : nullptr;
    }
    static std::string caption() { return LoadMessageString(kIdsAppTitle); }
    static SettingsStore profile() {
        const CWinApp* app = AfxGetApp();
        return SettingsStore(app != nullptr ? app->GetProfileFile() : std::string(), nullptr);
    }
    static const char* historySection(bool replacement, bool unicode) {
        if (unicode) return replacement ? "ReplaceHistoryTB" : "SearchHistoryTB";
        return replacement ? "ReplaceHistory" : "SearchHistory";
    }
    static std::string historyKey(int i) { return "Hist" + std::to_string(i); }
    static RECT toRect(const TextRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
    // A full dictionary takes no chosen candidate: the user may switch to
    // another (new) dictionary in the manager, or leave the text as it is.
    bool makeRoomForPattern(recognition::UserPatternDictionary& patterns) {
        while (patterns.count() >= recognition::kMaxUserPatterns) {
            if (win::messageBoxUtf8(frame_.GetSafeHwnd(), kDictionaryFullQuestion, caption().c_str(),
                                    MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
                return false;
            // Only another dictionary is chosen, as a new one to register in.
            const bool changed = ChooseOtherDictionary(frame_.mainWindow(), patterns);
            KeepChosenDictionary(frame_.context(), patterns);
            if (!changed) return false;
        }
        return true;
    }
    bool refuse(recognition::PatternFileResult result) {
        win::messageBoxUtf8(frame_.GetSafeHwnd(), recognition::patternFileMessage(result), caption().c_str(),
                            MB_OK | MB_ICONERROR);
        return false;
    }
    // The workspace with picture page pageId shown (0: the page shown now),
    // or null when it cannot be shown or a long operation runs.
    recognition::RecognitionWorkspace* shownPage(int pageId) {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        if (workspace == nullptr || frame_.GetBusyMode() != 0) return nullptr;
        if (pageId > 0 && workspace->pages().GetCurrentPageId() != pageId && !ShowPageInPictureWindow(frame_, pageId))
            return nullptr;
        return workspace;
    }

    CMainFrame& frame_;
    writers::SaveCommands& saves_;
};

// The text child with the host it answers to; the host is a base so that it
// is made before the child that refers to it.
struct HostHolder {
    std::unique_ptr<MainFrameTextHost> host;
};

class TextWindow : private HostHolder, public text::CChildFrameText {
public:
    TextWindow(CMainFrame& frame, document::COcrTxDoc& document, writers::SaveCommands& saves,
               document::CTextPage& textPages)
        : HostHolder{std::make_unique<MainFrameTextHost>(frame, saves)},
          CChildFrameText(document, textPages, *HostHolder::host) {}
};

}  // namespace

text::CChildFrameText* OpenTextWindow(CMainFrame& frame, document::COcrTxDoc& document,
                                      writers::SaveCommands& saves, document::CTextPage& textPages) {
    auto* window = new TextWindow(frame, document, saves, textPages);
    if (!window->Create(kWindowTitle, &frame)) {
        delete window;
        return nullptr;
    }
    frame.RegisterChildFrame(ChildKind::Text, window);
    frame.PlaceNewChildWindow();
    return window;
}

bool RunPatternManager(FrameContext& context, recognition::UserPatternDictionary& patterns) {
    const bool accepted =
        ManagePatternDictionaries(patterns, context.settings(), SystemPatternListPath(), context.parentWidget());
    KeepChosenDictionary(context, patterns);
    return accepted;
}

void ApplyMultilingualFont(CMainFrame& frame) {
    recognition::RecognitionWorkspace* workspace = frame.GetRecognition();
    auto* window = static_cast<text::CChildFrameText*>(frame.GetChildFrame(ChildKind::Text));
    LOGFONTA font{};
    if (workspace == nullptr || window == nullptr || window->view() == nullptr ||
        workspace->GetMultilingualFont(font) != 1 || font.lfFaceName[0] == '\0')
        return;
    window->view()->SetTextFont(fromLogFont(font));
}

text::DisplayFont EditorFontOf(const SettingsProfile& settings, bool western) {
    return western ? displayFontOf(settings, keys::kWWEditFontNameE, keys::kWWEditFontStyleE, keys::kWWEditFontBoldE,
                                   keys::kWWEditFontItalicE)
                   : displayFontOf(settings, keys::kWWEditFontNameJ, keys::kWWEditFontStyleJ, keys::kWWEditFontBoldJ,
                                   keys::kWWEditFontItalicJ);
}

namespace {

// The Asian mode's pages take the result font of their own script. The
// page on show first: the view writes it with its own (possibly edited)
// text in the font of its script; then every stored page's header,
// that page's included, takes the fonts of its character set.
void ApplyAsianFonts(CMainFrame& frame, text::COcrTxView* view) {
    recognition::RecognitionWorkspace* workspace = frame.GetRecognition();
    if (workspace == nullptr) return;
    LOGFONTA asian[3]{};  // simplified Chinese, traditional Chinese, Hangul
    workspace->GetAsianFonts(asian);
    if (view != nullptr) {
        for (const LOGFONTA& font : asian)
            if (font.lfCharSet == view->TextFont().charset && font.lfFaceName[0] != '\0') {
                view->SetTextFont(fromLogFont(font));
                break;
            }
    }
    const auto pageFont = [](const LOGFONTA& lf) { return pageFontOf(fromLogFont(lf), lf.lfHeight); };
    constexpr int kOwnPointSize = 0;  // each page's size follows its font's height
    workspace->textPages().ApplyAsianFontsToAllPages(pageFont(asian[0]), pageFont(asian[1]), pageFont(asian[2]),
                                                     kOwnPointSize, kScreenDpi);
}

}  // namespace

void ApplyTextDisplaySettings(CMainFrame& frame, bool rebuildFonts) {
    auto* window = static_cast<text::CChildFrameText*>(frame.GetChildFrame(ChildKind::Text));
    text::COcrTxView* view = window != nullptr ? window->view() : nullptr;
    const CVnlOcrApp* app = GetVnlApp();
    if (rebuildFonts && app != nullptr && app->m_nRecgEngineMode == kAsianEngineMode) {
        ApplyAsianFonts(frame, view);
    } else if (rebuildFonts) {
        const SettingsProfile& s = frame.settings();
        const text::DisplayFont simple = simpleDisplayFont(s);
        const text::DisplayFont japanese = EditorFontOf(s, false);
        const text::DisplayFont western = EditorFontOf(s, true);
        // The stored pages first; the page on show is then written again
        // by the view with its own (possibly edited) text.
        if (recognition::RecognitionWorkspace* workspace = frame.GetRecognition()) {
            const document::TextPageFontChoice fonts[3] = {
                pageFontOf(simple, -simple.pointSize * kScreenDpi / kPointsPerInch),
                pageFontOf(japanese, 0), pageFontOf(western, 0)};
            workspace->textPages().ApplyFontsToAllPages(fonts, simple.pointSize, kScreenDpi);
        }
        if (view != nullptr) {
            view->SetLayoutFonts(japanese, western);
            view->SetTextFont(simple);
        }
    }
    if (view != nullptr) view->viewport()->update();
}

bool MoveTextCaretToImagePoint(CMainFrame& frame, int x, int y) {
    auto* window = static_cast<text::CChildFrameText*>(frame.GetVisibleChildFrame(ChildKind::Text));
    text::COcrTxView* view = window != nullptr ? window->view() : nullptr;
    return view != nullptr && view->MoveCaretToImagePoint(x, y) == 1;
}

void SyncTextLayoutScroll(CMainFrame& frame, int x, int y, int pictureReduction) {
    auto* window = static_cast<text::CChildFrameText*>(frame.GetVisibleChildFrame(ChildKind::Text));
    text::COcrTxView* view = window != nullptr ? window->view() : nullptr;
    if (view == nullptr || !view->IsSyncDisplay() || pictureReduction < 1) return;
    view->SyncLayoutScroll(x, y, 1.0 / pictureReduction);
}

}  // namespace varnel
