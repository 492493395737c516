// The main window's side of recognition: the page list pane, the recognition
// workspace with the window's busy mode, settings and status bar, and the
// text window opened on the text document when a page has been recognised.
#include <QDockWidget>
#include <QMainWindow>
#include <QTimer>

#include "app/attribute_menu_commands.h"  // for SyncRecognitionAttributes
#include "app/auto_process.h"
#include "app/main_bars.h"
#include "app/main_frame.h"
#include "app/picture_window.h"              // for ShowPageInPictureWindow
#include "app/recognition_workspace.h"
#include "app/text_overlay.h"
#include "app/text_window.h"
#include "app/vnl_ocr_app.h"
#include "app/work_state.h"                  // for KeepRecoveryCheckpoint
#include "base/command_ids.h"
#include "base/folders.h"
#include "base/messages.h"                   // for LoadMessageString
#include "base/settings_keys.h"
#include "base/settings_store.h"
#include "base/window_settings.h"            // for HalfWidthSymbolsOf
#include "codepage.h"                        // for win::utf8ToSjis
#include "document/page_store.h"
#include "msgbox.h"                          // for win::messageBoxUtf8
#include "recognition/attribute_commands.h"
#include "recognition/recognize.h"          // for TemplateMode
#include "recognition/template_names.h"     // for FindTemplateNumber
#include "recognition/txb_api.h"             // for ProfileAccess, CTxbAPI
#include "res/program_resources.h"           // for kIdsAppTitle
#include "ui/dialogs/delimiting_dialog.h"
#include "ui/dialogs/language_dialogs.h"
#include "ui/dialogs/page_range_dialog.h"
#include "ui/page_commands.h"
#include "ui/page_list.h"
#include "ui/picture/picture_frame.h"        // for CChildFramePict
#include "ui/picture/picture_view.h"
#include "ui/text/text_frame.h"              // for CChildFrameText

namespace varnel {
namespace {

constexpr char kRecognitionSection[] = "認識条件";
constexpr char kSettingsSection[] = "Settings";
constexpr char kAutoProcSection[] = "AutoProc";
constexpr char kPageListTitle[] = "画像リスト";
constexpr char kDeleteImageQuestion[] =
    "画像を削除します。\n※認識済み画像の場合は認識結果も削除されます。\n\nよろしいですか？";

// Positions of "処理選択": the layout's template mode, the template read.
constexpr std::size_t kProcessOptionTemplateMode = 10;
constexpr std::size_t kProcessOptionTemplateIndex = 20;
constexpr std::size_t kProcessOptionAutoLanguage = 24;

using F = recognition::DelimitingFlag;

// The multilingual library's settings live in the settings profile itself,
// whatever settings file the frame reads its own from.
class StoreProfile : public recognition::ProfileAccess {
public:
    explicit StoreProfile(std::string profileFile) : store_(std::move(profileFile), nullptr) {}
    int getInt(const char* section, const char* key, int defaultValue) const override {
        return store_.readInt(section, key, defaultValue);
    }
    void writeInt(const char* section, const char* key, int value) override { store_.writeInt(section, key, value); }
    std::string getString(const char* section, const char* key, const char* defaultValue) const override {
        return store_.readText(section, key, defaultValue);
    }
    void writeString(const char* section, const char* key, const char* value) override {
        store_.writeText(section, key, value);
    }

private:
    SettingsStore store_;
};

}  // namespace

recognition::RecognitionSettings CMainFrame::recognitionSettings() const {
    recognition::RecognitionSettings s;
    const CVnlOcrApp* app = GetVnlApp();
    s.engineMode = engineMode();
    s.automation = app != nullptr && app->m_bAutomation;
    s.remainLayout = m_settings.intValue(kSettingsSection, keys::kRemainLayout) != 0;
    s.slantRecog = m_settings.intValue(kSettingsSection, keys::kSlantRecog);
    s.lowQuality = m_settings.intValue(kSettingsSection, keys::kLowQualityImageRecog);
    s.colourBased = m_settings.intValue(kSettingsSection, keys::kColorbaseRecog) != 0;
    s.englishEngine = m_settings.intValue(kRecognitionSection, keys::kEngOCR);
    s.europeanMultiLanguage = m_settings.intValue(kRecognitionSection, keys::kEuropeanMultiLanguage);
    s.indentSplit = m_settings.intValue(kRecognitionSection, keys::kIndentSplit) != 0;
    // "半角字種" (on unless the user switched it off): full-width digits and
    // letters, and the symbols chosen, come out as single bytes; the layout
    // library takes the symbols as Shift-JIS pairs.
    if (const std::optional<std::string> symbols = HalfWidthSymbolsOf(m_settings)) {
        s.halfWidth = true;
        s.halfWidthSymbols = win::utf8ToSjis(*symbols);
    }
    s.lineEndHyphen = m_settings.intValue(kRecognitionSection, keys::kLineEndHyphens);
    s.ignoreTextInImage = m_settings.intValue(kRecognitionSection, keys::kIgnoreTextInImage);
    s.minCharSize = m_settings.intValue(kRecognitionSection, keys::kRcgCharMinSize);
    s.maxCharSize = m_settings.intValue(kRecognitionSection, keys::kRcgCharMaxSize);
    s.classifyTypeface = m_settings.intValue(kRecognitionSection, keys::kDoRcgFont);
    s.layoutOption = m_settings.intValue(kAutoProcSection, keys::kLayoutRcgEMode);
    s.engineLevel = m_settings.jEngineLevel;
    s.templateFolder = m_settings.templateFolder;
    // "処理選択": the layout's template mode and the template it reads.
    s.templateMode = m_settings.processOptions[kProcessOptionTemplateMode];
    s.templateIndex = m_settings.processOptions[kProcessOptionTemplateIndex];
    s.autoLanguage = m_settings.processOptions[kProcessOptionAutoLanguage] != 0;
    s.standardResolution = m_settings.standardDpi;
    s.captionMerge = m_settings.intValue(kAutoProcSection, keys::kLayoutCaptionMerge) != 0;
    s.rubyTargets = win::utf8ToSjis(m_settings.rubyTargets);
    s.rubyStart = win::utf8ToSjis(m_settings.rubyStart);
    s.rubyEnd = win::utf8ToSjis(m_settings.rubyEnd);
    s.rubyCharKind = m_settings.rubyCharKind;
    // Japanese with English mixed in: the layout tells Latin areas from
    // Japanese ones by their script, at the mixing degree chosen.
    if (m_recognition) {
        const recognition::RecgAttributeCommands& attributes = m_recognition->attributes();
        s.mixedEuropean = attributes.mixedDictionary() != 0;
        s.mixingValue = attributes.state().mixingDegree + 1;
        // The language the Asian engine mode reads, as 简, 繁 or 한 chose it.
        s.asianLanguage = m_recognition->bridge().m_nAsianOcrLang;
    }
    return s;
}

int CMainFrame::SetLayoutTemplate(int mode, const std::string& name) {
    auto& options = m_settings.processOptions;
    options[kProcessOptionTemplateMode] = recognition::kTemplateNone;
    if (mode == recognition::kTemplateAutoMatch) {
        options[kProcessOptionTemplateMode] = recognition::kTemplateAutoMatch;
        return 0;
    }
    if (mode != recognition::kTemplateRead) return 0;
    const int number = recognition::FindTemplateNumber(name, m_settings.templateFolder);
    if (number < 0) return number;
    options[kProcessOptionTemplateMode] = recognition::kTemplateRead;
    options[kProcessOptionTemplateIndex] = number;
    return number;
}

int CMainFrame::DeleteCurrentImage(bool ask) {
    if (!m_recognition) return 0;
    document::CDrawListDlg& pages = m_recognition->pages();
    const int pageId = pages.GetCurrentPageId();
    if (pageId <= 0 || pages.FindPageIndex(pageId) < 0) return 0;
    if (ask && win::messageBoxUtf8(GetSafeHwnd(), kDeleteImageQuestion, LoadMessageString(kIdsAppTitle).c_str(),
                                   MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return 0;
    // The page that takes its place in the list: the next one, else the one before.
    const int index = pages.FindPageIndex(pageId);
    const int next = index + 1 < pages.entryCount() ? pages.entryAt(index + 1).pageId
                     : index > 0                   ? pages.entryAt(index - 1).pageId
                                                   : 0;
    // The windows let the page's image and areas go before the store deletes them.
    m_recognition->ShowPage(0);
    m_recognition->pageCommands().DeletePages({static_cast<std::int16_t>(pageId)});
    if (next > 0 && pages.PageHasImage(next) == 1) m_recognition->ShowPage(next);
    return 1;
}

void CMainFrame::letDeletedPageGo() {
    auto* picture = dynamic_cast<picture::CChildFramePict*>(GetChildFrame(ChildKind::Picture));
    if (picture == nullptr) return;
    EndSyncDisplay(*this);
    // Edits of the image belonged to the page that goes.
    if (picture->panel() != nullptr) picture->panel()->LeaveImageEditMode();
    if (const CVnlOcrApp* app = GetVnlApp(); app == nullptr || app->m_bAutomation == 0) picture->SaveBarState();
    EndTextOnPicture(*this);
    picture->ShowWindow(SW_HIDE);
}

bool CMainFrame::DiscardAllPages() {
    if (!m_recognition) return false;
    // The windows let the images and areas go before the store deletes them.
    m_recognition->ShowPage(0);
    return m_recognition->pageCommands().DeleteAllPages() == 1;
}

void CMainFrame::createRecognition() {
    recognition::WorkspaceWindow window;
    window.mainWindow = this;
    window.busyMode = [this] { return GetBusyMode(); };
    window.setBusyMode = [this](int mode) { SetBusyMode(mode); };
    window.settings = [this] { return recognitionSettings(); };
    window.messagesShown = [] { return GetVnlApp() == nullptr || GetVnlApp()->m_bShowMessage != 0; };
    window.showStatus = [this](const std::string& text) {
        if (m_bars) m_bars->setMessage(QString::fromStdString(text));
    };
    window.showText = [this](int /*pageId*/) { showRecognisedText(); };
    window.beforePage = [this](int /*pageId*/) { EndTextOnPicture(*this); };
    window.hideText = [this] {
        CMDIChildWnd* text = GetChildFrame(ChildKind::Text);
        if (text == nullptr || !text->IsWindowVisible()) return;
        text->ShowWindow(SW_HIDE);
        RetileWindows();
    };
    window.pageShown = [this](int pageId) {
        // With no page left the commands went back to the defaults of new
        // areas: the settings follow them, or the next run would take the
        // language of the page that went for every page.
        if (pageId == 0 && m_recognition) StoreRecognitionAttributes(context());
        // A picture window hidden when its page was deleted comes back with
        // the next page that has an image.
        CMDIChildWnd* picture = GetChildFrame(ChildKind::Picture);
        if (picture != nullptr && !picture->IsWindowVisible() && m_recognition &&
            m_recognition->pages().PageHasImage(pageId) == 1) {
            picture->ShowWindow(SW_SHOW);
            // The text window may have taken the whole area meanwhile.
            MDITile(MDITILE_VERTICAL);
            RetileWindows();
        }
        showCurrentPage();
    };
    window.currentPageDeleted = [this] { letDeletedPageGo(); };
    window.tileWindows = [this] { RetileWindows(); };
    window.showPageNumber = [this](int current, int count) { ShowTextPageNumber(current, count); };
    window.recognitionEnded = [this](int result) {
        if (result != recognition::kRecognizeDone) return;
        if (CVnlOcrApp* app = GetVnlApp()) app->m_soundEvent.PlayEvent(m_settings, kSoundRecognitionEnd, false);
        // The text goes over the picture when the settings ask (it goes on
        // only while the picture window is in its area-setting mode).
        if (m_settings.processOptions[autoprocess::kTextOnPicture] != 0) BeginTextOnPicture(*this);
    };
    window.trace = [](const std::string& line) {
        if (CVnlOcrApp* app = GetVnlApp()) app->trace(line.c_str());
    };
    window.watchLog = [this](const std::string& line) { watchLog(line); };
    window.saveRecoveryBackup = [this] { KeepRecoveryCheckpoint(*this); };
    window.setEngineMode = [](int mode) {
        if (CVnlOcrApp* app = GetVnlApp()) app->m_nRecgEngineMode = mode;
    };
    window.engineModeChanged = [this](int mode) {
        // The language commands follow the mode (the Asian mode reads its
        // Asian language), and the settings with them: a checkpoint's
        // settings name the mode a restore starts again.
        UpdateAttributeCommands(m_recognition->attributes().defaults());
        if (m_bars) m_bars->setAttributeButtonsForEngine(mode);
        if (auto* text = static_cast<text::CChildFrameText*>(GetChildFrame(ChildKind::Text)); text && text->panel())
            text->panel()->SetToolBarForEngine(mode);
        if (auto* picture = dynamic_cast<picture::CChildFramePict*>(GetChildFrame(ChildKind::Picture)); picture && picture->panel())
            picture->panel()->UpdateToolBarForRecognitionMode();
    };
    window.refreshAttributeBar = [this] {
        if (m_bars) m_bars->refreshAttributeImages();
    };
    window.refreshAreaNumbers = [this] { UpdateAreaNumberCombo(); };
    window.printToPdfPrinter = [this](const document::PdfPrinterJob& job) {
        auto* text = static_cast<text::CChildFrameText*>(GetChildFrame(ChildKind::Text));
        if (text == nullptr || text->panel() == nullptr) return document::PdfPrinterResult::kNoTextWindow;
        return text->panel()->PrintToPdfFactory(job);
    };
    window.areaSettingMode = [this] { return m_layoutMode; };
    window.setAreaSettingMode = [this](int mode) { m_layoutMode = mode; };
    m_multilingualProfile = std::make_shared<StoreProfile>(profileFile());
    window.profile = m_multilingualProfile.get();
    window.settingsProfile = &m_settings;
    window.libraryFolder = GetProgramFolder();
    window.userFolder = m_workFolder;
    window.chooseOtherLanguage = [this](int preselected, int& entry) {
        CSelectMLang dialog(this);
        dialog.m_nEntry = preselected;
        if (dialog.DoModal() != IDOK) return false;
        entry = dialog.m_nEntry;
        return true;
    };
    window.editDelimiting = [this](std::array<int, recognition::kDelimitingFlagCount>& flags, int areaType) {
        CDataKugiriDlg dialog(this);
        dialog.m_nLineMode = flags[F::kAutoRuledLines] != 0 ? 0 : 1;
        dialog.m_bColumnLines = flags[F::kVerticalRulesSeparateColumns];
        dialog.m_bRowLines = flags[F::kHorizontalRulesSeparateRows];
        dialog.m_bRemoveVertDots = flags[F::kRemoveVerticalDots];
        dialog.m_bRemoveHorzDots = flags[F::kRemoveHorizontalDots];
        dialog.m_bSplitAtVertDots = flags[F::kVerticalDotsSplitCells];
        dialog.m_bSplitAtHorzDots = flags[F::kHorizontalDotsSplitCells];
        dialog.m_bRemoveTouchingLines = flags[F::kRemoveTouchingRules];
        dialog.m_bMergeCells = flags[F::kMergeCells];
        dialog.m_bRemoveUnderlines = flags[F::kRemoveUnderlines];
        dialog.m_bAutoAllowed = 1;
        if (areaType != 0) dialog.m_nAreaKind = areaType;
        // The auxiliary lines are drawn on the selected area of the picture
        // window while its areas are laid out (not set for a template).
        const auto* window = dynamic_cast<picture::CChildFramePict*>(GetChildFrame(ChildKind::Picture));
        picture::COcrDwView* view = window != nullptr ? window->view() : nullptr;
        if (view != nullptr && view->areas().HasSelection() && IsLayoutMode() != 0) {
            dialog.m_editAuxiliaryLines = [this, view](QWidget* parent) {
                return view->EditAuxiliaryLinesInDialog(parent, [this] { m_recognition->StoreCurrentPage(); });
            };
        }
        if (dialog.DoModal() != IDOK) return false;
        flags[F::kAutoRuledLines] = dialog.m_nLineMode == 0 ? 1 : 0;
        flags[F::kVerticalRulesSeparateColumns] = dialog.m_bColumnLines;
        flags[F::kHorizontalRulesSeparateRows] = dialog.m_bRowLines;
        flags[F::kRemoveVerticalDots] = dialog.m_bRemoveVertDots;
        flags[F::kRemoveHorizontalDots] = dialog.m_bRemoveHorzDots;
        flags[F::kVerticalDotsSplitCells] = dialog.m_bSplitAtVertDots;
        flags[F::kHorizontalDotsSplitCells] = dialog.m_bSplitAtHorzDots;
        flags[F::kRemoveTouchingRules] = dialog.m_bRemoveTouchingLines;
        flags[F::kMergeCells] = dialog.m_bMergeCells;
        flags[F::kRemoveUnderlines] = dialog.m_bRemoveUnderlines;
        return true;
    };
    window.choosePages = [this](int pageCount, std::vector<int>& pages) {
        const CVnlOcrApp* app = GetVnlApp();
        const bool messages = app == nullptr || app->QuestionsSeen();
        return AskPageRange(this, pageCount, PagedFileKind::kImageFile, messages, pages) == kPageRangeChosen;
    };
    window.preparation = [this](int sourceKind) { return PreparationSettingsFor(sourceKind); };
    window.maxColorNum = [this] { return m_settings.maxColorNum; };
    m_recognition = std::make_unique<recognition::RecognitionWorkspace>(m_workFolder, window);

    // The page list is the image-list pane that its view command shows and
    // hides; it keeps its place at the left of the pictures.
    if (QDockWidget* pane = AddPane(kIdImageListPane, kPageListTitle, &m_recognition->pageList()))
        mainWindow()->addDockWidget(Qt::LeftDockWidgetArea, pane);
    // The tab chosen last time; a stored index that is no tab leaves the thumbnails.
    m_recognition->pageList().SelectTab(m_settings.imageListTabIndex);
    m_recognition->pageList().setTabChanged([this](int tab) { m_settings.imageListTabIndex = tab; });
    SyncRecognitionAttributes(context());
    // The engine mode of the last session, unless automation drives the program.
    const CVnlOcrApp* app = GetVnlApp();
    if (app == nullptr || !app->m_bAutomation) m_recognition->RestoreEngineMode();
}

void CMainFrame::SelectPage(int pageId) {
    if (pageId <= 0 || !m_recognition || !ShowPageInPictureWindow(*this, pageId)) return;
    m_recognition->pageList().ClearSelection();
    m_recognition->pageList().SelectPage(pageId);
}

void CMainFrame::OnStoreCurrentPage() {
    if (!m_recognition) return;
    if (GetChildFrame(ChildKind::Picture) == nullptr) {
        OpenPictureWindow(*this);
        return;
    }
    m_recognition->StoreCurrentPage();
}

void CMainFrame::SelectPageLater(int pageId) {
    QWidget* window = widget();
    if (window == nullptr) return;
    // The frame may be gone before the timer fires (its widget is only
    // deleted later): window handles are never reused, so the handle tells.
    const HWND frame = GetSafeHwnd();
    QTimer::singleShot(0, window, [frame, pageId] {
        if (auto* self = dynamic_cast<CMainFrame*>(CWnd::FromHandle(frame))) self->SelectPage(pageId);
    });
}

void CMainFrame::showRecognisedText() {
    // The text window follows the text document by itself once it is open.
    if (!m_recognition) return;
    CMDIChildWnd* text = GetChildFrame(ChildKind::Text);
    if (text == nullptr) {
        text = OpenTextWindow(*this, m_recognition->textDocument(), m_recognition->saveCommands(),
                              m_recognition->textPages());
        if (text == nullptr) return;
    }
    // A text window hidden while a page without text was shown kept its old
    // half, and the picture window took the whole area meanwhile: shown
    // again, the two are tiled anew so that the text never covers the page.
    const bool reappearing = !text->IsWindowVisible();
    text->ShowWindow(SW_SHOW);
    // Results of the multilingual modes are shown in the library's result font.
    if (engineMode() != kJapaneseEngineMode) ApplyMultilingualFont(*this);
    if (reappearing) MDITile(MDITILE_VERTICAL);
    RetileWindows();
    // The recognised page is analysed for likely misreadings (the Japanese
    // engine's analysis) and goes through the replace list when the settings ask.
    const auto& options = m_settings.processOptions;
    if (options[autoprocess::kMisrecognitionCheck] != 0 && engineMode() == kJapaneseEngineMode) AnalyseWholeText();
    auto* window = static_cast<text::CChildFrameText*>(text);
    if (options[autoprocess::kReplaceList] != 0 && window->panel() != nullptr) window->panel()->ReplaceAllByList();
}

bool CMainFrame::SetRecognitionLanguage(UINT id) { return m_attributeMenu->setRecognitionLanguage(id); }

// These three run inside the attribute commands too (the areas answer a
// command by selecting the area they laid out again): they work on the
// commands' state as it is, which the settings follow.
void CMainFrame::UpdateAttributeCommands(const FldAttr& record) {
    if (!m_recognition) return;
    m_recognition->attributes().UpdateAttributeCommands(record);
    StoreRecognitionAttributes(context());
    if (m_bars) m_bars->refreshAttributeImages();
}

void CMainFrame::RefreshAttributeCommands() {
    if (!m_recognition) return;
    UpdateAttributeCommands(m_recognition->attributes().defaults());
    m_recognition->pages().DeleteCurrentPageLayoutFiles();
}

void CMainFrame::BuildDefaultAreaAttributes() {
    if (m_recognition) m_recognition->attributes().BuildDefaultAreaAttributes();
}

void CMainFrame::UpdateAreaNumberCombo() {
    if (!m_bars) return;
    auto* window = static_cast<picture::CChildFramePict*>(GetChildFrame(ChildKind::Picture));
    picture::COcrDwView* view = window != nullptr ? window->view() : nullptr;
    if (view == nullptr) {
        m_bars->setAreaNumbers(0, 0);
        return;
    }
    m_bars->setAreaNumbers(view->areas().GetFieldCount(), view->areas().GetCurrentFieldNumber());
}

}  // namespace varnel
