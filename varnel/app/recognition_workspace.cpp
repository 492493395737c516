#include "app/other_image_reader.h"
#include "app/recognition_workspace.h"

#include <QImage>
#include <QMenu>
#include <QPoint>
#include <QString>

#include <algorithm>
#include <cstdlib>

#include "app/vnl_ocr_app.h"                  // for GetVnlApp, CheckDiskSpace
#include "base/command_ids.h"
#include "base/folders.h"                    // for GetVersionAppDataFolder
#include "base/settings_keys.h"
#include "base/settings_profile.h"           // for the text folder
#include "document/dib_pict.h"             // for ScopedPict
#include "pemblor.h"                          // for SetCharspecFilename
#include "phrelton.h"                         // for CameraImageEnhancementWithCB
#include "document/page_paths.h"           // for fileNamePart
#include "document/page_results.h"         // for ReadPageTextWide
#include "document/page_store.h"
#include "document/text_document.h"
#include "document/text_page_store.h"
#include "document/picture_document.h"       // for COcrDwDoc
#include "input/camera_page.h"                 // for CropPhotographedPage, IsCameraJpeg
#include "input/image_file_pages.h"           // for kPageChoiceCancelled
#include "input/image_reader.h"               // for PageImageReader
#include "msgbox.h"
#include "output/area_file_name.h"           // for FileNameFromAreaText
#include "output/rtf_drag.h"                 // for MakeRtfData
#include "output/save_commands.h"
#include "output/text_saves.h"
#include "recognition/attribute_commands.h"
#include "recognition/recognition_library.h"
#include "recognition/recognize.h"
#include "recognition/store_page_source.h"
#include "recognition/txb_api.h"
#include "textchar.h"
#include "app/text_saving.h"                 // for the save dialog and the settings of the text saves
#include "ui/dialogs/confirm_dialogs.h"       // for CAlertDlg, CJudge2Dlg
#include "ui/dialogs/page_order_dialog.h"
#include "ui/dialogs/pattern_dialogs.h"      // for PatternOpeningQuestions
#include "ui/page_commands.h"
#include "ui/page_list.h"
#include "ui/progress_boxes.h"                // for SaveProgressBox

namespace varnel::recognition {

namespace {

constexpr char kEnginesMissing[] =
    "認識エンジンを開始できません。\n認識用の辞書がインストールされているか確認してください。";
constexpr char kProgressText[] = "認識中 %d / %d ページ";
// The creator and producer the saved documents name.
constexpr char kProductText[] = "Varnel v.15.0";
constexpr const char* kMenuTexts[] = {"削除(&D)", "認識結果を削除(&E)", "画像名でソート(&S)", "登録順の変更(&B)...",
                                      "認識の保留/解除(&L)", "すべて選択(&A)"};

}  // namespace

// Every part of the road, and the answers the parts ask of the program.
class RecognitionWorkspace::Parts : public RecognitionHost,
                                    public document::TextDocumentHost,
                                    public document::TextSaveHost,
                                    public document::TextView,
                                    public PageListHost,
                                    public PageCommandHost {
public:
    Parts(std::string workFolder, WorkspaceWindow w)
        : window(std::move(w)),
          pages(workFolder, library),
          textPages(pages, *this),
          document(*this, pages, textPages, library),
          saves(document, pages, textPages, *this),
          driver(library),
          source(pages, library),
          routine(driver, pages, source, *this),
          list(workFolder, *this),
          attributes(attributeHost),
          commands(list, pages, textPages, *this),
          bridge(driver, library) {
        attributeHost.window = &window;
        attributeHost.parts = this;
        bridge.setLibraryFolder(window.libraryFolder);
        if (window.profile != nullptr) bridge.LoadSettings(*window.profile);
        // The user's character-kind catalogue as it stands when the engines open.
        library.setCharKindIndexSource([this] {
            return window.settingsProfile != nullptr ? window.settingsProfile->charspecFile : std::string();
        });
        document.AttachView(this);
        document.OnNewDocument();
        source.setDefaultAttributes(attributes.defaults());
        pages.setPageListRebuilder([this] { rebuildList(); });
    }

    void rebuildList() {
        list.DeleteAllPages(false);
        for (int i = 0; i < pages.entryCount(); ++i) list.AddPageItem(pages.entryAt(i));
    }
    bool shown() const { return !window.messagesShown || window.messagesShown(); }
    // The questions about images already in the store, during an opening of
    // several files.
    struct DuplicateQuestions {
        bool asking = false;
        bool ignoreAll = false;
        bool cancelled = false;
    } duplicates;
    HWND owner() const { return window.mainWindow ? window.mainWindow->GetSafeHwnd() : nullptr; }
    // The texts are UTF-8, as the program's sources are.
    void box(const std::string& text, UINT icon) const {
        win::messageBoxUtf8(owner(), text.c_str(), "Varnel", MB_OK | icon);
    }

    // RecognitionHost.
    const RecognitionSettings& settings() const override {
        current = window.settings ? window.settings() : RecognitionSettings{};
        return current;
    }
    bool messagesShown() const override { return shown(); }
    void showMessage(const std::string& text) override { box(text, MB_ICONEXCLAMATION); }
    int askRerecognition(const std::string& text, bool allowSkip) override {
        CAlertDlg dialog(window.mainWindow);
        dialog.m_strMessage = text;
        dialog.m_bAllowSkip = allowSkip;
        dialog.DoModal();
        return dialog.m_nResult;
    }
    bool confirm(const std::string& text) override {
        return win::messageBoxUtf8(owner(), text.c_str(), "Varnel", MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
    }
    bool checkDiskSpace(unsigned megabytes) override {
        CVnlOcrApp* app = GetVnlApp();
        return app == nullptr || app->CheckDiskSpace(megabytes, true) == 1;
    }
    void saveRecoveryCheckpoint() override {
        if (window.saveRecoveryBackup) window.saveRecoveryBackup();
    }
    std::vector<std::int16_t> selectedPages() override { return list.GetSelectedPages(true); }
    void selectPages(std::span<const std::int16_t> ids) override { list.SelectPages(ids); }
    document::COcrTxDoc* textDocument() override { return &document; }
    void showPageText(int pageId) override {
        document.OpenRestoredTextPages(textPages.GetTextPageCount(), pages.GetResultPageNumber(pageId));
    }
    void beforePage(int pageId) override {
        if (window.beforePage) window.beforePage(pageId);
    }
    void pageRecognised(int pageId) override { list.SetPageStatus(pageId, document::kPageDone); }
    void showRecognisedText(int pageId, bool) override {
        if (window.showText) window.showText(pageId);
    }
    void reportProgress(int page, int total) override {
        if (!window.showStatus) return;
        char text[64];
        std::snprintf(text, sizeof text, kProgressText, page, total);
        window.showStatus(text);
    }
    void writeWatchLog(const std::string& line) override {
        if (window.watchLog) window.watchLog(line);
    }

    // TextDocumentHost; its message and engine mode answer TextSaveHost too.
    void showMessage(const std::string& text, document::MessageIcon icon) override {
        if (!shown()) return;
        box(text, icon == document::MessageIcon::kError     ? MB_ICONERROR
                  : icon == document::MessageIcon::kWarning ? MB_ICONEXCLAMATION
                                                            : MB_ICONINFORMATION);
    }
    void addPageResult(int pageId) override {
        pages.AddPageResult(pageId);
        list.SetPageStatus(pageId, document::kPageDone);
    }
    void removePageResult(int pageId) override {
        pages.RemovePageResult(pageId);
        if (pages.FindPageIndex(pageId) >= 0)
            list.SetPageStatus(pageId, pages.GetPageStatus(pageId));
        else
            list.DeletePageItem(pageId);
    }
    int engineMode() const override { return settings().engineMode; }
    // The language of new areas, as the attribute commands last set it.
    int recognitionLanguage() const override { return attributes.defaults().language; }
    int engineNumber() const override { return settings().engineLevel; }

    // TextSaveHost: the options and settings live in the main window's
    // settings; without them, for the session only.
    document::OutputOptions outputOptions() const override {
        return window.settingsProfile != nullptr ? OutputOptionsOf(*window.settingsProfile) : output;
    }
    void storeOutputOptions(const document::OutputOptions& options) override {
        output = options;
        if (window.settingsProfile != nullptr) StoreOutputOptionsIn(*window.settingsProfile, options);
    }
    document::TextSaveSettings textSaveSettings() const override {
        return window.settingsProfile != nullptr ? TextSaveSettingsOf(*window.settingsProfile)
                                                 : document::TextSaveSettings{};
    }
    document::Answer ask(const std::string& question, document::AskStyle style) override {
        return AskSaveQuestion(window.mainWindow, question, style);
    }
    bool chooseSavePath(document::SaveAsRequest& request) override {
        const bool chosen = RunResultSaveDialog(window.mainWindow, window.settingsProfile, engineMode(), request);
        if (chosen) saveRecoveryCheckpoint();
        return chosen;
    }
    document::SaveProgress& progress() override { return saveProgress; }
    std::string textFolder() const override {
        return window.settingsProfile != nullptr ? window.settingsProfile->textFolder : folder;
    }
    void setTextFolder(const std::string& f) override {
        folder = f;
        if (window.settingsProfile != nullptr) window.settingsProfile->textFolder = f;
    }
    std::string productText() const override { return kProductText; }
    document::PdfPrinterResult printThroughPdfPrinter(const document::PdfPrinterJob& job) override {
        return window.printToPdfPrinter ? window.printToPdfPrinter(job) : document::PdfPrinterResult::kNoTextWindow;
    }

    // TextView: stands in while no text window shows the document, so there
    // is neither a display to refresh nor an editing state to keep.
    void PageChanged() override {}
    void StoreState() override {}

    // PageListHost.
    int currentPageId() const override { return pages.GetCurrentPageId(); }
    void selectPage(int pageId) override { showPage(pageId); }
    void runPageOrderDialog() {
        activeSource->storeCurrentPage();
        CPageOrderDlg dialog(
            pages,
            [this](int pageId) {
                if (!showPage(pageId)) return;
                list.ClearSelection();
                list.SelectPage(pageId);
            },
            window.mainWindow);
        dialog.DoModal();
    }
    // The page in the picture window, and in the text window its text, or
    // the picture alone when it has none.
    bool showPage(int pageId) {
        const bool shown = activeSource->showPage(pageId);
        if (shown) {
            // The text shown so far keeps its edits.
            document.SavePageText();
            const int number = pages.GetResultPageNumber(pageId);
            if (number > 0) {
                if (textPages.GetCurrentTextPage() != number)
                    document.OpenRestoredTextPages(textPages.GetTextPageCount(), number);
                if (window.showText) window.showText(pageId);
            } else if (window.hideText) {
                window.hideText();
            }
            if (window.pageShown) window.pageShown(pageId);
        }
        list.currentPageChanged();
        return shown;
    }
    void sendCommand(int commandId) override {
        if (commandId == kCmdDeletePage && commands.canDeletePages()) commands.DeleteSelectedPages();
    }
    void showContextMenu(const QPoint& globalPos) override {
        QMenu menu(&list);
        QAction* actions[std::size(kMenuTexts)];
        for (std::size_t i = 0; i < std::size(kMenuTexts); ++i) actions[i] = menu.addAction(QString::fromUtf8(kMenuTexts[i]));
        actions[0]->setEnabled(commands.canDeletePages());
        actions[1]->setEnabled(commands.canDeleteResults());
        actions[2]->setEnabled(commands.canReorderPages());
        actions[3]->setEnabled(commands.canReorderPages());
        actions[4]->setEnabled(commands.canHoldPages());
        actions[5]->setEnabled(commands.canSelectAllPages());
        QAction* chosen = menu.exec(globalPos);
        if (chosen == actions[0]) commands.DeleteSelectedPages();
        if (chosen == actions[1]) commands.DeleteSelectedResults();
        if (chosen == actions[2]) pages.SortPagesBySourceName();
        if (chosen == actions[3]) runPageOrderDialog();
        if (chosen == actions[4]) commands.OnHoldPages();
        if (chosen == actions[5]) list.SelectAll();
    }
    bool pageHasImage(int pageId) const override { return pages.PageHasImage(pageId) == 1; }

    // PageCommandHost.
    int deletePageImage(int pageId) override {
        // The windows let the page shown go before its files do.
        if (pageId == pages.GetCurrentPageId() && window.currentPageDeleted) window.currentPageDeleted();
        activeSource->pageDeleted(pageId);
        return pages.DeletePageImage(pageId);
    }
    void pageImageDeleted(bool keptWithoutImage) override {
        if (keptWithoutImage && window.tileWindows) window.tileWindows();
        if (window.refreshAreaNumbers) window.refreshAreaNumbers();
    }
    void textPagesRemoved(int remaining, int current) override {
        if (remaining == 0) document.OnNewDocument();
        // No text left to show: the picture alone.
        if ((remaining == 0 || current <= 0) && window.hideText) window.hideText();
        // The status bar's page pane follows: the text page shown and the
        // count left, or without a text page shown the picture's resolution
        // (0 of the count left when no page is shown either).
        if (current > 0 && remaining > 0) {
            if (window.showPageNumber) window.showPageNumber(current, remaining);
        } else if (const int shown = pages.GetCurrentPageId(); shown > 0 && remaining > 0 && window.pageShown) {
            window.pageShown(shown);
        } else if (window.showPageNumber) {
            window.showPageNumber(0, remaining);
        }
    }
    void noCurrentPage() override {
        attributes.RefreshAttributeCommands();
        // The title goes back to the product name.
        if (window.pageShown) window.pageShown(0);
    }
    bool automation() const override { return settings().automation; }
    int busyMode() const override { return window.busyMode ? window.busyMode() : 0; }

    // The attribute commands' view of the program: the picture window's
    // areas while it is open, else the default record of new areas; the
    // engine modes of the workspace and the main window's bars.
    class AttributeHost : public AttributeCommandHost {
    public:
        int engineMode() const override { return parts->settings().engineMode; }
        bool hasPictureView() const override { return picture != nullptr; }
        void setAreaAttribute(int kind, int value, bool defer) override {
            if (picture != nullptr) picture->setAreaAttribute(kind, value, defer);
        }
        void updatePropBarSelection(int commandId) override {
            if (picture != nullptr) picture->updatePropBarSelection(commandId);
        }
        void repaintPicture() override {
            if (picture != nullptr) picture->repaintPicture();
        }
        void refreshToolbarImages() override {
            if (window->refreshAttributeBar) window->refreshAttributeBar();
        }
        void refreshAreaNumberCombo() override {
            if (window->refreshAreaNumbers) window->refreshAreaNumbers();
        }
        // The engines cannot change while any page has a recognition result.
        bool canChangeRecognitionMode(bool tell) override {
            std::vector<std::int16_t> recognised;
            if (parts->pages.GetResultPageIds(recognised) <= 0) return true;
            if (tell && parts->shown()) parts->box(kTextModeLockedByResults, MB_ICONEXCLAMATION);
            return false;
        }
        int pageCount() const override { return parts->pages.entryCount(); }
        bool confirm(const char* text) override { return parts->confirm(text); }
        bool chooseOtherLanguage(int preselected, int& entry) override {
            return window != nullptr && window->chooseOtherLanguage && window->chooseOtherLanguage(preselected, entry);
        }
        bool editDelimiting(std::array<int, kDelimitingFlagCount>& flags, int areaTypeCommand) override {
            return window != nullptr && window->editDelimiting && window->editDelimiting(flags, areaTypeCommand);
        }
        void closePropBar() override {
            if (picture != nullptr) picture->closePropBar();
        }
        void startAsianMode() override { workspace->BeginMultilingualMode(true); }
        void endAsianMode() override { workspace->EndMultilingualMode(false); }
        int asianLanguage() const override { return parts->bridge.m_nAsianOcrLang; }
        // The library takes a new language only when the Asian mode runs;
        // it has no entry for it and says so by its result, which is
        // ignored: the choice takes effect at the next start of the mode.
        void setAsianLanguage(int language) override {
            parts->bridge.m_nAsianOcrLang = language;
            if (engineMode() == kAsianEngineMode) parts->bridge.SetAsianLanguage(language);
        }

        const WorkspaceWindow* window = nullptr;
        Parts* parts = nullptr;
        RecognitionWorkspace* workspace = nullptr;
        AreaAttributeTarget* picture = nullptr;
    };

    // Answers the document and its saves ask for while they are being built come first.
    WorkspaceWindow window;
    mutable RecognitionSettings current;
    document::OutputOptions output;
    SaveProgressBox saveProgress{window.mainWindow};
    std::string folder;
    OstraneLibrary library;
    document::CDrawListDlg pages;
    document::CTextPage textPages;
    document::COcrTxDoc document;
    writers::TextSaveDispatcher saves;
    writers::SaveCommands saveCommands{saves};
    CRecognize driver;
    StorePageSource source;
    RecognitionPageSource* activeSource = &source;  // the source the routine reads
    PageRecognition routine;
    CWListCtrl list;
    AttributeHost attributeHost;
    RecgAttributeCommands attributes;
    PageCommands commands;
    CTxbAPI bridge;
};

RecognitionWorkspace::RecognitionWorkspace(std::string workFolder, WorkspaceWindow window)
    : parts_(std::make_unique<Parts>(std::move(workFolder), std::move(window))) {
    parts_->attributeHost.workspace = this;
}

RecognitionWorkspace::~RecognitionWorkspace() = default;

namespace {

// The user's pattern dictionary in the application-data folder when the
// settings name none.
constexpr char kUserPatternFile[] = "USRPAT.upt";
// An image of the same name is open already: said with its help topic, or
// asked with "すべて無視" and Cancel while more images follow.
constexpr char kPageRegisteredAlready[] = "%s と同名の画像が既に登録されているため画像を開くことができません。";
constexpr char kPageRegisteredAlreadyTopic[] = "::/エラーメッセージ/msg_10.htm";
// Free space a new page needs on the work folder's drive, in megabytes.
constexpr unsigned kPageDiskSpaceMb = 50;
// Full colour: what pages are read in when no colour mode is set.
constexpr int kFullColour = 2;

}  // namespace

// What the picture document asks while it reads an image file into pages:
// the settings, the questions and messages of the main window, the page
// list, and the layout library's turning, straightening and cleaning.
class RecognitionWorkspace::IntakeHost : public document::PictureHost {
public:
    IntakeHost(RecognitionWorkspace& workspace, Parts& parts) : workspace_(workspace), parts_(parts) {}

    int firstPage = 0;  // the first page the file added
    std::optional<input::PageRefusal> refusal;  // why the first page left out was refused

    void showMessage(const std::string& text, document::MessageIcon icon) override {
        parts_.showMessage(text, icon);
    }
    void addPageResult(int pageId) override { parts_.addPageResult(pageId); }
    void removePageResult(int pageId) override { parts_.removePageResult(pageId); }

    document::PreparationSettings preparationSettings(int sourceKind) override {
        const WorkspaceWindow& w = parts_.window;
        return w.preparation ? w.preparation(sourceKind) : document::PreparationSettings{};
    }
    int maxColorNum() override { return parts_.window.maxColorNum ? parts_.window.maxColorNum() : kFullColour; }
    int standardResolution() override { return parts_.settings().standardResolution; }
    bool quietImageMessages() override { return !parts_.shown(); }

    void storeCurrentPage() override { workspace_.StoreCurrentPage(); }
    int checkDuplicateImageFile(const std::string& name, bool ask) override {
        // Only a file of the same name and extension: one of the same name
        // in another format is a page of its own, with an image of its own.
        if (parts_.pages.FindPageBySourceName(name) == 0) return document::kDuplicateGoOn;
        if (!refusal) refusal = input::PageRefusal::RegisteredAlready;
        Parts::DuplicateQuestions& questions = parts_.duplicates;
        // Nobody answers behind the automation interface's hidden window.
        const CVnlOcrApp* app = GetVnlApp();
        const bool unattended = !parts_.shown() || (app != nullptr && app->m_bAutomation != 0);
        if (unattended || questions.ignoreAll) return document::kDuplicateSkip;
        std::string text = kPageRegisteredAlready;
        text.replace(text.find("%s"), 2, document::fileNamePart(name));
        if (!questions.asking && !ask) {
            if (CVnlOcrApp* app = GetVnlApp()) app->ShowMessageWithHelp(text.c_str(), kPageRegisteredAlreadyTopic);
            return document::kDuplicateSkip;
        }
        CJudge2Dlg question(parts_.window.mainWindow);
        question.m_strMessage = text;
        switch (question.DoModal()) {
        case CJudge2Dlg::kIgnoreAll: questions.ignoreAll = true; return document::kDuplicateSkip;
        case IDCANCEL: questions.cancelled = true; return document::kDuplicateStop;
        default: return document::kDuplicateSkip;
        }
    }
    bool enoughDiskSpace() override {
        CVnlOcrApp* app = GetVnlApp();
        return app == nullptr || app->CheckDiskSpace(kPageDiskSpaceMb, true) == 1;
    }
    bool askPageRange(const std::string&, int pageCount, std::vector<int>& chosen) override {
        if (parts_.window.choosePages) return parts_.window.choosePages(pageCount, chosen);
        chosen.clear();
        for (int page = 1; page <= pageCount; ++page) chosen.push_back(page);
        return true;
    }
    void pageRegistered(int pageId) override {
        workspace_.PageRegistered(pageId);
        if (firstPage == 0) firstPage = pageId;
    }
    // Reading never writes a file: nothing to ask.
    bool askColourReduction() override { return false; }
    bool askOverwrite(const std::string&) override { return false; }
    document::OverwriteAnswer askOverwriteNumbered(const std::string&) override { return document::kOverwriteCancel; }

    // A JPEG with camera data gets the camera's resolution guess.
    bool isCameraJpeg(const std::string& path) override { return input::IsCameraJpeg(path); }
    // Reading writes no PDF; the defaults stand.
    document::ImagePdfSettings imagePdfSettings() override { return {}; }
    // A file the image library cannot decode (a CMYK JPEG, for one) is
    // read by another reader when that one can.
    bool loadWithFallbackReader(const std::string& path, int page, CPICT_INFO* picture) override {
        return loadWithOtherReader(path, page, picture);
    }
    // Reading pages in shows none; a multilingual run hands each page to the
    // multilingual library as it reads it.
    void setMultilingualImage(CPICT_INFO*) override {}
    // A camera page is cut at the paper's edge and straightened here; a
    // photograph in which no page stands out is handed over as it is.
    int checkDistortion(CPICT_INFO* picture, CPICT_INFO* corrected) override {
        return input::CropPhotographedPage(*picture, corrected) ? document::kDistortionHereLow : 0;
    }
    // A picture the enhancement refuses stays as it is (the enhanced one
    // is then left empty).
    void enhanceColour(CPICT_INFO* picture, CPICT_INFO* enhanced, int mode) override {
        CameraImageEnhancementWithCB(picture, enhanced, nullptr, mode);
    }

    // The main window shows the first new page once the file is read.
    void showImage(const document::PackedDib&, int, int, Fld*) override {}
    int transformPageImage(int operation, CPICT_INFO* picture) override {
        int angle = 0;
        if (parts_.library.rotateImage(operation, picture, nullptr, nullptr, 0, &angle) != 0) return 0;
        switch (operation) {
        case document::kOperationRotate270: return 270;
        case document::kOperationRotate90: return 90;
        case document::kOperationRotate180: return 180;
        default: return 0;  // straightening turns the page by less than a quarter
        }
    }
    int extractRuledLines() override {
        parts_.library.findRuledLines();
        return 1;
    }
    int pageOrientation(CPICT_INFO*) override {
        // The orientation is judged with the engine of the page's script:
        // the Asian mode's language, else none of the GBK engine's.
        workspace_.SelectGbkLanguage();
        const int turn = parts_.library.pageOrientation();
        return turn < 0 ? 0 : turn;
    }
    void removeNoise(document::PackedDib& dib, int strength) override {
        parts_.library.removeNoise(dib, strength, nullptr);
    }

private:
    RecognitionWorkspace& workspace_;
    Parts& parts_;
};

int RecognitionWorkspace::AddImageFile(const std::string& path, std::optional<input::PageRefusal>* refusal,
                                       int sourceKind) {
    // The layout library starts afresh when it opens: it is opened before
    // the first page is handed to it for preparation.
    parts_->library.open();
    IntakeHost host(*this, *parts_);
    document::COcrDwDoc picture(parts_->pages, parts_->library, host);
    // A file of several pages is read under a box whose Cancel stops it;
    // unattended reading shows none.
    std::unique_ptr<PageReadingBox> box;
    if (parts_->shown() && parts_->window.mainWindow != nullptr)
        box = std::make_unique<PageReadingBox>(parts_->window.mainWindow);
    const int result = input::PageImageReader(picture).OpenImageFile(path, sourceKind, box.get());
    // The answers to a file's own questions (its pages open already) end
    // with the file unless several files are being opened.
    if (!parts_->duplicates.asking) parts_->duplicates = {};
    if (refusal != nullptr) *refusal = host.refusal;
    if (host.firstPage > 0) return host.firstPage;
    return result == input::kOpenStopped ? input::kPageChoiceCancelled : 0;
}

void RecognitionWorkspace::UsePageSource(RecognitionPageSource* source) {
    // The store's source lets its page go: one source at a time holds the
    // page store's current page.
    parts_->source.release();
    parts_->activeSource = source != nullptr ? source : &parts_->source;
    parts_->routine.setSource(*parts_->activeSource);
}

void RecognitionWorkspace::UseAreaAttributeTarget(AreaAttributeTarget* target) {
    parts_->attributeHost.picture = target;
}

bool RecognitionWorkspace::ShowPage(int pageId) { return parts_->showPage(pageId); }

void RecognitionWorkspace::RunPageOrderDialog() { parts_->runPageOrderDialog(); }

void RecognitionWorkspace::StoreCurrentPage() { parts_->activeSource->storeCurrentPage(); }

void RecognitionWorkspace::BeginSeveralFiles() { parts_->duplicates = {true, false, false}; }

bool RecognitionWorkspace::EndSeveralFiles() {
    const bool answered = parts_->duplicates.ignoreAll || parts_->duplicates.cancelled;
    parts_->duplicates = {};
    return answered;
}

void RecognitionWorkspace::PageRegistered(int pageId) {
    document::PageEntry entry{};
    if (parts_->pages.CopyPageEntry(pageId, entry)) parts_->list.AddPageItem(entry);
}

void RecognitionWorkspace::trace(const std::string& line) const {
    if (parts_->window.trace) parts_->window.trace(line);
}

bool RecognitionWorkspace::beginWork(int& busyBefore) {
    const WorkspaceWindow& w = parts_->window;
    busyBefore = w.busyMode ? w.busyMode() : 0;
    // A recognition never runs inside another long operation.
    if (running_ || (busyBefore != 0 && busyBefore != kBusyAutomatic)) {
        trace("Recognition refused: busy mode " + std::to_string(busyBefore) + ".");
        return false;
    }
    if (!parts_->library.open()) {
        trace("Recognition refused: the recognition engines cannot be opened.");
        if (parts_->shown()) parts_->box(kEnginesMissing, MB_ICONERROR);
        return false;
    }
    running_ = true;
    if (busyBefore != kBusyAutomatic && w.setBusyMode) w.setBusyMode(kBusyLongOperation);
    parts_->source.setDefaultAttributes(parts_->attributes.defaults());
    // Areas limited to a table of the user's catalogue find it beside its index.
    if (w.settingsProfile != nullptr) SetCharspecFilename(w.settingsProfile->charspecFile.c_str());
    return true;
}

void RecognitionWorkspace::endWork(int busyBefore) {
    const WorkspaceWindow& w = parts_->window;
    if (busyBefore != kBusyAutomatic && w.setBusyMode) w.setBusyMode(busyBefore);
    if (w.showStatus) w.showStatus("");
    running_ = false;
}

int RecognitionWorkspace::runCommand(const RecognizeRequest& request) {
    const char* what = request.allPages ? "all pages" : request.areaOnly ? "the selected area" : "the selected pages";
    trace(std::string("Recognition start: ") + what + ".");
    int busyBefore = 0;
    if (!beginWork(busyBefore)) return kRecognizeFailed;
    const int result = parts_->routine.RecognizePages(request);
    endWork(busyBefore);
    trace(std::string("Recognition end: ") +
          (result == kRecognizeDone ? "done" : result == kRecognizeCancelled ? "cancelled" : "failed") + " (" +
          std::to_string(result) + "), " + std::to_string(parts_->textPages.GetTextPageCount()) + " text pages.");
    if (parts_->window.recognitionEnded) parts_->window.recognitionEnded(result);
    return result;
}

bool RecognitionWorkspace::analyze(bool allPages) {
    int busyBefore = 0;
    if (!beginWork(busyBefore)) return false;
    const bool laidOut = parts_->routine.AnalyzeLayout(allPages);
    endWork(busyBefore);
    return laidOut;
}

bool RecognitionWorkspace::OnAnalyzeSelected() { return analyze(false); }
bool RecognitionWorkspace::OnAnalyzeAll() { return analyze(true); }

int RecognitionWorkspace::OnRecognizeSelected() { return runCommand(RecognizeRequest{}); }

int RecognitionWorkspace::OnRecognizeAll() {
    RecognizeRequest request;
    request.allPages = true;
    return runCommand(request);
}

int RecognitionWorkspace::RecognizePageList(const std::vector<std::int16_t>& ids, bool markNew) {
    RecognizeRequest request;
    request.list = &ids;
    request.mode = markNew ? 1 : 0;
    return runCommand(request);
}

int RecognitionWorkspace::OnRecognizeArea() {
    RecognizeRequest request;
    request.areaOnly = true;
    return runCommand(request);
}

int RecognitionWorkspace::BeginMultilingualMode(bool asian) {
    const WorkspaceWindow& w = parts_->window;
    const int current = parts_->settings().engineMode;
    int mode = kJapaneseEngineMode;
    if (current != kJapaneseEngineMode) {
        // Only a direct call gets here (the commands are off in these modes):
        // back to the Japanese engines, the library stays loaded.
        if (rememberedAreaSetting_ == kAreaSettingLayout && w.setAreaSettingMode)
            w.setAreaSettingMode(kAreaSettingLayout);
        rememberedAreaSetting_ = -1;
    } else {
        mode = asian ? kAsianEngineMode : kMultilingualEngineMode;
        multilingualLoaded_ = parts_->bridge.StartServer(
            mode, w.mainWindow != nullptr ? w.mainWindow->GetSafeHwnd() : nullptr, w.userFolder, w.userFolder);
        // Areas are drawn as templates in the European mode: layout
        // processing waits until the mode ends.
        if (!asian && w.areaSettingMode) {
            rememberedAreaSetting_ = w.areaSettingMode();
            if (rememberedAreaSetting_ == kAreaSettingLayout && w.setAreaSettingMode)
                w.setAreaSettingMode(kAreaSettingTemplate);
        }
    }
    if (w.setEngineMode) w.setEngineMode(mode);
    ClearAllRecognitionAreas();
    modeChanged(mode);
    return 1;
}

void RecognitionWorkspace::EndMultilingualMode(bool closing) {
    const WorkspaceWindow& w = parts_->window;
    const int mode = parts_->settings().engineMode;
    if (mode == kJapaneseEngineMode) return;
    if (mode == kMultilingualEngineMode) closeVirtualKeyboard();
    parts_->bridge.TermServer();
    parts_->bridge.Unload(mode, w.profile);
    multilingualLoaded_ = 0;
    // The user ended the mode: the next start is in the Japanese mode.
    if (!closing && w.profile != nullptr)
        w.profile->writeInt(kMultilingualSection, keys::kMultilingualMode, kJapaneseEngineMode);
    // Closing keeps the mode: it is saved with the library's settings and
    // started again at the next start.
    if (closing) {
        if (mode == kAsianEngineMode) return;
    } else if (w.setEngineMode) {
        w.setEngineMode(kJapaneseEngineMode);
    }
    if (rememberedAreaSetting_ == kAreaSettingLayout && w.setAreaSettingMode) w.setAreaSettingMode(kAreaSettingLayout);
    rememberedAreaSetting_ = -1;
    ClearAllRecognitionAreas();
    if (!closing) modeChanged(kJapaneseEngineMode);
}

void RecognitionWorkspace::RestoreEngineMode() {
    const WorkspaceWindow& w = parts_->window;
    const int saved = w.profile != nullptr ? parts_->bridge.LoadSettings(*w.profile) : kJapaneseEngineMode;
    int mode = saved == kMultilingualEngineMode || saved == kAsianEngineMode ? saved : kJapaneseEngineMode;
    if (mode != kJapaneseEngineMode) {
        multilingualLoaded_ = parts_->bridge.StartServer(
            mode, w.mainWindow != nullptr ? w.mainWindow->GetSafeHwnd() : nullptr, w.userFolder, w.userFolder);
        if (multilingualLoaded_ != 1) mode = kJapaneseEngineMode;
    }
    if (w.setEngineMode) w.setEngineMode(mode);
    modeChanged(mode);
}

void RecognitionWorkspace::modeChanged(int mode) {
    if (parts_->window.engineModeChanged) parts_->window.engineModeChanged(mode);
}

void RecognitionWorkspace::ClearAllRecognitionAreas() {
    int busyBefore = 0;
    const WorkspaceWindow& w = parts_->window;
    busyBefore = w.busyMode ? w.busyMode() : 0;
    // The areas are read and freed by the layout library, and the pages
    // shown on the way must reach it.
    if (running_ || !parts_->library.open()) return;
    running_ = true;
    if (busyBefore != kBusyAutomatic && w.setBusyMode) w.setBusyMode(kBusyLongOperation);
    if (w.showStatus) w.showStatus(kTextClearingAreas);
    parts_->routine.ClearAllRecognitionAreas();
    endWork(busyBefore);
}

bool RecognitionWorkspace::LayoutPendingAreas(bool allPages) {
    int busyBefore = 0;
    if (!beginWork(busyBefore)) return false;
    const WorkspaceWindow& w = parts_->window;
    if (w.showStatus) w.showStatus(kTextLayingOutPending);
    const bool laidOut = parts_->routine.LayoutPendingAreas(allPages);
    endWork(busyBefore);
    return laidOut;
}

bool RecognitionWorkspace::RecognizeMultilingual(MultilingualPages which, const std::vector<std::int16_t>* list) {
    int busyBefore = 0;
    if (!beginWork(busyBefore)) return false;
    // The run hands the page to the library: no key may type meanwhile.
    closeVirtualKeyboard();
    const bool read = parts_->routine.RecognizeMultilingual(parts_->bridge, which, list);
    endWork(busyBefore);
    if (parts_->window.recognitionEnded) parts_->window.recognitionEnded(read ? kRecognizeDone : kRecognizeFailed);
    return read;
}

std::string RecognitionWorkspace::RecognizeForDragDrop(bool richText, bool shapes) {
    int busyBefore = 0;
    if (!beginWork(busyBefore)) return {};
    recognition::DragPageResult layout;
    layout.withPicture = shapes;
    std::string text = parts_->routine.RecognizeForDragDrop(richText ? &layout : nullptr);
    endWork(busyBefore);
    if (!richText || text.empty()) return text;
    writers::rtf::DragRtfRequest request;
    request.text.records = layout.records;
    request.text.rects = layout.rects;
    request.dpi = layout.dpi;
    request.width = layout.width;
    request.height = layout.height;
    request.shapes = shapes;
    request.picture = &layout.picture;
    request.figures = layout.figures;
    request.engineMode = parts_->settings().engineMode;
    return writers::rtf::MakeRtfData(request);
}

int RecognitionWorkspace::RecognizeCharCandidates(const RECT& box, bool tighten, std::vector<RecgCandidate>& candidates,
                                                  int angle) {
    candidates.clear();
    // The box is read on the page that the picture window handed to the
    // layout library.
    if (running_ || parts_->activeSource == &parts_->source || !parts_->library.open()) return -1;
    const CPICT_INFO* page = parts_->library.layoutPageImage();
    if (page == nullptr || box.right > page->width || box.bottom > page->height) return -1;
    const int mode = parts_->settings().engineMode;
    // The multilingual library reads no single characters.
    if (mode == kMultilingualEngineMode) return 0;
    CharacterRequest request;
    request.box = box;
    request.tightenBox = tighten;
    request.engineMode = mode;
    const int count = parts_->driver.RecognizeCharacter(request, angle);
    candidates.assign(request.candidates, request.candidates + std::max(count, 0));
    return 0;
}

UserPatternDictionary& RecognitionWorkspace::userPatterns() {
    UserPatternDictionary& patterns = parts_->driver.userPatterns();
    if (patterns.path().empty()) {
        const SettingsProfile* settings = parts_->window.settingsProfile;
        OpenUserPatterns(settings != nullptr && !settings->userPatternFile.empty()
                             ? settings->userPatternFile
                             : GetVersionAppDataFolder() + "/" + kUserPatternFile);
    }
    return patterns;
}

PatternFileResult RecognitionWorkspace::OpenUserPatterns(const std::string& path) {
    // A dictionary of an older form is converted when the user agrees;
    // otherwise, and when the automation interface drives the program, a
    // new dictionary beside it is used.
    const CVnlOcrApp* app = GetVnlApp();
    PatternOpeningQuestions questions((app != nullptr && app->m_bAutomation != 0) || !parts_->shown());
    return OpenPatternDictionary(parts_->driver.userPatterns(), path, true, questions);
}

PatternFileResult RecognitionWorkspace::CutPagePattern(const RECT& box, std::array<std::uint8_t, kPatternBytes>& out) {
    if (running_ || parts_->activeSource == &parts_->source || !parts_->library.open())
        return PatternFileResult::kOutsidePage;
    return parts_->driver.CutPagePattern(box, out);
}

QImage RecognitionWorkspace::PageImagePiece(const RECT& box) {
    if (running_ || parts_->activeSource == &parts_->source || !parts_->library.open()) return {};
    const CPICT_INFO* page = parts_->library.layoutPageImage();
    if (page == nullptr || page->bits == nullptr || page->bitsPerPixel != 1 || box.left < 0 || box.top < 0 ||
        box.right >= page->width || box.bottom >= page->height || box.right < box.left || box.bottom < box.top)
        return {};
    QImage image(box.right - box.left + 1, box.bottom - box.top + 1, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* row = page->bits + static_cast<std::ptrdiff_t>(box.top + y) * page->bytesPerRow;
        uchar* out = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const int sx = box.left + x;
            out[x] = (row[sx / 8] & (0x80 >> (sx % 8))) != 0 ? 0 : 255;
        }
    }
    return image;
}

PatternFileResult RecognitionWorkspace::LearnPattern(const RECT& box, const std::string& sjisCharacter,
                                                     PatternCodeCheck check) {
    std::array<std::uint8_t, kPatternBytes> pattern{};
    const PatternFileResult cut = CutPagePattern(box, pattern);
    if (cut != PatternFileResult::kOk) return cut;
    return userPatterns().Register(sjisCharacter, pattern, check);
}

int RecognitionWorkspace::ScreenAreaLanguage() const {
    // The quick reading knows Japanese and English: the Asian languages
    // read as Japanese, the European ones as English.
    const int language = parts_->attributes.defaults().language;
    constexpr int kAsianLanguages = 3;  // simplified and traditional Chinese, Korean
    constexpr int kLastEnglishLike = 1011;
    if (language > kLanguageAsianBase && language <= kLanguageAsianBase + kAsianLanguages) return kLanguageJapanese;
    if (language > kLastEnglishLike) return kLanguageEnglish;
    return language;
}

int RecognitionWorkspace::RecognizeScreenArea(const QImage& area, int dpi, bool enlarge, std::u16string& text) {
    text.clear();
    constexpr int kFailed = -1;
    if (running_ || area.isNull() || dpi <= 0 || !parts_->library.open()) return kFailed;
    // The engines read characters best at about this resolution.
    constexpr int kBestDpi = 300;
    const int factor = enlarge ? std::max(1, (kBestDpi + dpi / 2) / dpi) : 1;
    const QImage rgb = (factor > 1 ? area.scaled(area.size() * factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                   : area)
                           .convertToFormat(QImage::Format_RGB888);
    document::ScopedPict picture;
    picture.width = rgb.width();
    picture.height = rgb.height();
    picture.bitsPerPixel = 24;
    picture.bytesPerRow = (rgb.width() * 3 + 3) / 4 * 4;  // DIB rows: whole 32-bit words
    picture.xDpi = picture.yDpi = static_cast<std::int16_t>(dpi * factor);
    picture.bits = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(picture.bytesPerRow) * rgb.height(), 1));
    if (picture.bits == nullptr) return kFailed;
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* in = rgb.constScanLine(y);
        std::uint8_t* out = picture.bits + static_cast<std::ptrdiff_t>(y) * picture.bytesPerRow;
        for (int x = 0; x < rgb.width(); ++x) {
            out[3 * x] = in[3 * x + 2];  // blue, green, red as in a DIB
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    FldAttr attributes = parts_->attributes.defaults();
    attributes.language = static_cast<decltype(attributes.language)>(ScreenAreaLanguage());
    std::vector<TextChar> records;
    const int result = parts_->library.instantRecognize(picture, attributes, records);
    if (result == 0) text = document::RunTextWide(attributes.language, records, {});
    return result;
}

int RecognitionWorkspace::GetMultilingualFont(LOGFONTA& font) {
    return parts_->bridge.GetResultFont(font, parts_->settings().engineMode) != -1 ? 1 : 0;
}

int RecognitionWorkspace::SetMultilingualFont(const LOGFONTA& font) {
    return parts_->bridge.SetResultFont(font, parts_->settings().engineMode) != -1 ? 1 : 0;
}

void RecognitionWorkspace::GetAsianFonts(LOGFONTA fonts[3]) const { parts_->bridge.GetAsianFonts(fonts); }

int RecognitionWorkspace::IsMultilingualLoaded() const { return parts_->bridge.IsLoaded() == 0 ? 1 : 0; }

int RecognitionWorkspace::OpenVirtualKeyboard(HWND target) {
    if (keyboardOpen_) return 0;
    constexpr int kNoLibrary = -1;
    if (parts_->bridge.OpenVirtualKeyboard(target, kMsgVirtualKeyChar, kMsgVirtualKeyboardClosed) == kNoLibrary)
        return 0;
    keyboardOpen_ = true;
    return 1;
}

void RecognitionWorkspace::MoveVirtualKeyboard(HWND reference, int position) {
    if (keyboardOpen_) parts_->bridge.MoveVirtualKeyboard(reference, position);
}

void RecognitionWorkspace::closeVirtualKeyboard() {
    if (!keyboardOpen_) return;
    parts_->bridge.ExitVirtualKeyboard();
    keyboardOpen_ = false;
}

CTxbAPI& RecognitionWorkspace::bridge() { return parts_->bridge; }

CWListCtrl& RecognitionWorkspace::pageList() { return parts_->list; }
document::CDrawListDlg& RecognitionWorkspace::pages() { return parts_->pages; }
document::CTextPage& RecognitionWorkspace::textPages() { return parts_->textPages; }
document::COcrTxDoc& RecognitionWorkspace::textDocument() { return parts_->document; }
writers::TextSaveDispatcher& RecognitionWorkspace::textSaves() { return parts_->saves; }
writers::SaveCommands& RecognitionWorkspace::saveCommands() { return parts_->saveCommands; }
bool RecognitionWorkspace::saveRecognisedTextAs() { return parts_->saveCommands.SaveResultAs("", "") != 0; }
RecgAttributeCommands& RecognitionWorkspace::attributes() { return parts_->attributes; }
PageCommands& RecognitionWorkspace::pageCommands() { return parts_->commands; }
CRecognize& RecognitionWorkspace::driver() { return parts_->driver; }
int RecognitionWorkspace::SelectGbkLanguage() {
    return parts_->driver.SelectGbkLanguage(parts_->settings().engineMode == kAsianEngineMode,
                                            parts_->bridge.m_nAsianOcrLang);
}
OstraneLibrary& RecognitionWorkspace::library() { return parts_->library; }
bool RecognitionWorkspace::enginesOpen() const { return parts_->library.isOpen(); }

std::string RecognitionWorkspace::AreaFirstLineName(int pageId, int area) {
    const int number = parts_->pages.GetResultPageNumber(pageId);
    std::string textPath, tablePath;
    document::PageResult result;
    if (number <= 0 || parts_->textPages.GetTextFilePath(textPath, number) == 0) return {};
    parts_->textPages.GetTableFilePath(tablePath, number);
    if (!document::ReadPageResult(textPath, tablePath, {}, result)) return {};
    return writers::FileNameFromAreaText(result, area);
}

std::string RecognitionWorkspace::PageTextUtf8(int pageId) {
    const int number = parts_->pages.GetResultPageNumber(pageId);
    if (number <= 0) return {};
    // Edits in the text window count as the page's text.
    if (parts_->document.attachedView() != nullptr) parts_->document.SavePageText();
    std::u16string text;
    if (!document::ReadPageTextWide(parts_->textPages, number, text)) return {};
    std::erase(text, u'\r');
    std::erase(text, u'\t');
    return QString::fromStdU16String(text).toStdString();
}

}  // namespace varnel::recognition
