#include "app/picture_window.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app/main_frame.h"
#include "app/picture_saving.h"
#include "app/recognition_workspace.h"
#include "app/text_overlay.h"
#include "app/text_window.h"                  // for MoveTextCaretToImagePoint
#include "app/vnl_ocr_app.h"
#include "app/work_state.h"                   // for SaveRecoveryBackup
#include "base/folders.h"                     // for GetAppFolderPath, kFolderPicture
#include "base/frame_services.h"              // for LanguageCodeToCommandId, GetColorSchemeColors
#include "base/messages.h"                    // for LoadMessageString
#include "base/settings_keys.h"
#include "document/page_paths.h"              // for fileStem
#include "document/page_store.h"
#include "document/picture_document.h"        // for COcrDwDoc, the window's document
#include "document/picture_host.h"            // for ImageProgress
#include "fld.h"
#include "msgbox.h"                           // for win::messageBoxUtf8, MB_*
#include "output/image_saving.h"              // for PageImageSaver, SaveLayoutImage
#include "recognition/attribute_commands.h"
#include "recognition/recognition_library.h"
#include "recognition/store_page_source.h"    // for figureAreasOf
#include "ui/color_ref.h"                     // for QColorOfColorRef
#include "ui/gradient_toolbar.h"
#include "recognition/txb_api.h"              // for CTxbAPI::m_nAsianOcrLang
#include "res/program_resources.h"
#include "ui/page_list.h"
#include "ui/page_list.h"                     // for CWListCtrl
#include "ui/picture/area_engine.h"           // for LibraryAreaEngine
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_view.h"
#include "ui/picture/picture_view_host.h"
#include "ui/text_drag.h"

namespace varnel {

namespace {

constexpr char kSettingsSection[] = "Settings";
constexpr char kWindowTitle[] = "イメージ";
// Position of "処理選択" (section "AutoProc") whose flag goes to the
// immediate layout of a drawn area.
constexpr std::size_t kProcessOptionImmediateLayout = 25;

// A language chosen for the shown page alone, as the page's default record
// holds it.
struct PageLanguage {
    std::int16_t language = 0;
    std::uint8_t mixedEuropean = 0;
};

PageLanguage pageLanguageOf(const FldAttr& record) { return {record.language, record.mixedEuropean}; }

// The current page as the picture window shows it: the window's picture
// document holds the page's image, size, resolution and turn (the view only
// points at the image), hands it to the layout library and writes edits back
// into the page store; the source frees the area list, which the view's
// areas hold and edit; the page store only points at that list and is told
// of every new head before the old one goes.
class PicturePageSource : public recognition::RecognitionPageSource {
public:
    using Save = std::function<int(writers::PageImageSaver&, document::ImageProgress&)>;

    PicturePageSource(CMainFrame& frame, recognition::RecognitionWorkspace& workspace, picture::COcrDwView& view)
        : frame_(frame),
          pages_(workspace.pages()),
          library_(workspace.library()),
          attributes_(workspace.attributes()),
          view_(view),
          host_(frame, viewPart(workspace)),
          picture_(pages_, library_, host_) {}
    ~PicturePageSource() override { release(); }
    PicturePageSource(const PicturePageSource&) = delete;
    PicturePageSource& operator=(const PicturePageSource&) = delete;

    void storeCurrentPage() override {
        if (!isStoreCurrent()) return;
        document::PageRecord record;
        record.fields = areas();
        pages_.SetCurrentLayout(record);
        pages_.SaveCurrentPageFields();
    }

    bool showPage(int pageId) override {
        if (pageId == pageId_ && !picture_.image().empty() && isStoreCurrent()) return true;
        storeCurrentPage();
        release();
        document::PageRecord record;
        if (pageId <= 0 || pages_.SelectPage(pageId, record) == 0 || record.dib.empty()) {
            if (record.fields != nullptr) library_.freeAreas(&record.fields);
            return false;
        }
        pageId_ = pageId;
        colour_ = record.multiLevel != 0;
        // Areas drawn on the page are laid out at once by the layout
        // library: it opens with the first page shown rather than the first
        // run. When it cannot open, the run says so.
        library_.open();
        const CVnlOcrApp* app = GetVnlApp();
        imageInLibrary_ = picture_.ShowPageImage(record, app != nullptr ? app->m_nRecgEngineMode : 0) == 1;
        return true;
    }

    bool prepareRequest(recognition::RecgPageInfo& page, bool selectedOnly) override {
        if ((pageId_ <= 0 || !isStoreCurrent()) && !showPage(pages_.GetCurrentPageId())) return false;
        if (!imageInLibrary_) handImageToLibrary();
        FldAttr* attributes = nullptr;
        Fld** list = nullptr;
        // Recognising the selected areas drops the others first, as laying
        // out the selection does.
        view_.areas().PrepareLayoutRequest(&attributes, &list, selectedOnly);
        // The selected area's attributes; a run over the page lays it out
        // with the defaults of new areas on this page.
        newAreaAttributes_ = selectedOnly && view_.areas().HasSelection() ? *attributes : newAreaDefaults();
        page.image = &picture_.image();
        page.width = static_cast<std::int16_t>(picture_.width());
        page.height = static_cast<std::int16_t>(picture_.height());
        page.dpi = static_cast<std::int16_t>(picture_.resolution());
        page.pNewAreaAttr = &newAreaAttributes_;
        page.ppFields = list;
        storeCurrentPage();
        return true;
    }

    bool pageInColour() const override { return colour_; }
    int fitZoomDivisor() override { return view_.GetFitZoom(); }
    HWND window() const override { return nullptr; }
    std::vector<document::ZoneRectRecord> figureAreas() override { return recognition::figureAreasOf(areas()); }

    void afterRun(bool keepLayout) override {
        if (pageId_ <= 0) return;
        // The run may have replaced the list: the view and the store take the
        // new head, and no selection points into the old one.
        Fld* list = areas();
        if (keepLayout) {
            view_.SetFieldList(list);
            storeCurrentPage();
            return;
        }
        dropAreas();
    }

    // What new areas on this page get: the attribute commands' defaults,
    // in the language chosen for this page alone when there is one.
    FldAttr newAreaDefaults() const {
        FldAttr record = attributes_.defaults();
        if (pageLanguage_) {
            record.language = pageLanguage_->language;
            record.mixedEuropean = pageLanguage_->mixedEuropean;
        }
        return record;
    }
    const std::optional<PageLanguage>& pageLanguage() const { return pageLanguage_; }
    void setPageLanguage(const std::optional<PageLanguage>& language) { pageLanguage_ = language; }

    bool hasAreas() const override { return view_.areas().HasFields(); }
    void pageDeleted(int pageId) override {
        if (pageId == pageId_) release();
    }
    const document::PackedDib* dib() const { return isStoreCurrent() ? &picture_.image() : nullptr; }

    // The edit tool's new image replaces the page's, where the view finds it.
    const document::PackedDib* replaceImage(document::PackedDib dib) {
        if (picture_.image().empty() || dib.empty() || !isStoreCurrent()) return nullptr;
        // A crop changes the page's size.
        picture_.ReplaceDib(std::move(dib));
        return &picture_.image();
    }

    // The layout library cleans the bilevel page it holds, and the page's
    // image with it.
    int removeNoise(int size, const RECT* rect) {
        if (picture_.image().empty() || !isStoreCurrent()) return 0;
        if (!imageInLibrary_) handImageToLibrary();
        if (!imageInLibrary_) return 0;
        return library_.removeNoise(picture_.image(), size, rect);
    }

    // The layout library turns its page and the picture together; it
    // holds the page first. A quarter turn adds to the page's turn.
    int rotate(int kind, CPICT_INFO* picture, const FldAttr& attributes, const RECT* rect, int splitX, int* angle) {
        if (picture_.image().empty() || !isStoreCurrent()) return -1;
        if (!imageInLibrary_) handImageToLibrary();
        const int result = library_.rotateImage(kind, picture, &attributes, rect, splitX, angle);
        if (result >= 0) picture_.AddRotation(quarterTurnOf(kind));
        return result;
    }

    // The orientation the library reads on the page (see PictureViewHost::pageOrientation).
    int orientation() {
        if (picture_.image().empty() || !isStoreCurrent()) return -1;
        if (!imageInLibrary_) handImageToLibrary();
        return imageInLibrary_ ? library_.pageOrientation() : -1;
    }

    std::string sourceName() const {
        std::string name;
        if (isStoreCurrent()) pages_.GetPageSourceName(pageId_, name);
        return name;
    }
    void setSourceName(const std::string& name) {
        if (isStoreCurrent()) pages_.SetPageSourceName(pageId_, name.c_str());
    }
    std::string imagePath() const {
        std::string path;
        if (isStoreCurrent()) pages_.GetPageImagePath(pageId_, path);
        return path;
    }

    bool isDone() const { return pageId_ > 0 && pages_.GetPageStatus(pageId_) == document::kPageDone; }

    // Editing ended with the page changed: the layout library (unless it
    // made the change itself) and the page store (the image file, the size
    // and the turn) take the new image.
    void imageEdited(recognition::RecognitionWorkspace& workspace, bool libraryHasIt = false) {
        if (picture_.image().empty() || !isStoreCurrent()) return;
        if (!libraryHasIt || !imageInLibrary_) handImageToLibrary();
        picture_.SaveImageToCurrentPage();
        document::PageEntry entry;
        if (pages_.CopyPageEntry(pageId_, entry) != 0) workspace.pageList().RefreshPageItem(entry);
    }

    // The page images saved through the window's document: the page it shows
    // as shown (edited or not), or none when the store moved on to another.
    int save(const std::string& path, const Save& run) {
        if (!isStoreCurrent()) release();
        return RunPictureDocumentSave(frame_, picture_, host_, path, run);
    }

    void resetAreas() override {
        if (!isStoreCurrent()) return;
        dropAreas();
        pages_.SaveCurrentPageFields();
    }

    void clearAreaSelection() override {
        view_.ClearAreaSelection();
        view_.viewport()->repaint();
    }

private:
    Fld* areas() const { return view_.areas().GetFieldList(); }
    bool isStoreCurrent() const { return pageId_ > 0 && pages_.GetCurrentPageId() == pageId_; }

    // The degrees a rotation operation of the view turns the page by.
    static int quarterTurnOf(int kind) {
        switch (kind) {
        case document::kOperationRotate270: return 270;
        case document::kOperationRotate90: return 90;
        case document::kOperationRotate180: return 180;
        default: return 0;  // straightening turns by less than a quarter
        }
    }

    // The view shows the document's page; in the Asian mode the layout
    // library's page goes to the multilingual library too.
    PictureWindowHost::View viewPart(recognition::RecognitionWorkspace& workspace) {
        PictureWindowHost::View part;
        part.show = [this](const document::PackedDib& dib, int width, int height, Fld* fields) {
            view_.SetImage(&dib, width, height);
            view_.SetFieldList(fields);
        };
        part.multilingualImage = [&workspace](CPICT_INFO* page) {
            if (page != nullptr && page->bits != nullptr)
                workspace.bridge().SetImage(page->bits, page->bytesPerRow * 8, page->height, page->xDpi);
        };
        part.findRuledLines = [this] {
            library_.findRuledLines();
            return 1;
        };
        return part;
    }

    void handImageToLibrary() {
        library_.open();
        imageInLibrary_ = picture_.HandImageToLayoutEngine() == 1;
    }

    // The store forgets the list, the view lets it go, then it is freed.
    void dropAreas() {
        if (isStoreCurrent()) pages_.SetCurrentLayout(document::PageRecord{});
        Fld* list = areas();
        view_.SetFieldList(nullptr);
        if (list != nullptr) library_.freeAreas(&list);
    }

    void release() {
        dropAreas();
        // The view stops painting the image before it goes.
        view_.SetImage(nullptr, 0, 0);
        picture_.DeleteContents();
        pageId_ = 0;
        imageInLibrary_ = false;
        // The language chosen for the page goes with it: the next page shown
        // is read in the language of the settings.
        pageLanguage_.reset();
    }

    CMainFrame& frame_;
    document::CDrawListDlg& pages_;
    recognition::OstraneLibrary& library_;
    const recognition::RecgAttributeCommands& attributes_;
    picture::COcrDwView& view_;
    PictureWindowHost host_;
    document::COcrDwDoc picture_;  // the picture window's document
    FldAttr newAreaAttributes_{};
    std::optional<PageLanguage> pageLanguage_;
    int pageId_ = 0;
    bool colour_ = false;
    bool imageInLibrary_ = false;
};

class MainFramePictureHost : public picture::PictureViewHost {
public:
    explicit MainFramePictureHost(CMainFrame& frame) : frame_(frame) {}

    void setSource(PicturePageSource* source) { source_ = source; }

    int busyMode() const override { return frame_.GetBusyMode(); }
    void setBusyMode(int mode) override { frame_.SetBusyMode(mode); }
    bool folderWatching() const override { return frame_.IsWatching(); }
    bool isLayoutMode() const override { return frame_.IsLayoutMode() != 0; }
    FldAttr defaultAttributes() const override {
        if (source_ != nullptr) return source_->newAreaDefaults();
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        return workspace != nullptr ? workspace->attributes().defaults() : picture::plainDefaultAttributes();
    }
    bool isAutomation() const override {
        const CVnlOcrApp* app = GetVnlApp();
        return app != nullptr && app->m_bAutomation != 0;
    }
    int engineMode() const override {
        const CVnlOcrApp* app = GetVnlApp();
        return app != nullptr ? app->m_nRecgEngineMode : 0;
    }
    int frameSortOrder() const override { return frame_.GetFrameSortOrder(); }
    void setFrameSortOrder(int order) override { frame_.SetFrameSortOrder(order); }
    int asianLanguage() const override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        return workspace != nullptr ? workspace->bridge().m_nAsianOcrLang : 1;
    }
    int currentPageExtractPhoto() const override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        if (workspace == nullptr) return 0;
        return workspace->pages().GetPageExtractPhoto(workspace->pages().GetCurrentPageId());
    }
    int pictureZoomDivisor() const override {
        const CVnlOcrApp* app = GetVnlApp();
        return app != nullptr ? app->GetPictureZoomDivisor() : 1;
    }
    // The view's zoom is the one the application keeps for the next view.
    void zoomChanged(int reduction) override {
        if (CVnlOcrApp* app = GetVnlApp()) app->m_nPictureZoomCmd = picture::COcrDwView::GetZoomCommandId(reduction);
    }
    int autoProcessLayoutFlag() const override {
        return frame_.settings().processOptions[kProcessOptionImmediateLayout];
    }
    void selectGbkLanguage() override {
        if (recognition::RecognitionWorkspace* workspace = frame_.GetRecognition()) workspace->SelectGbkLanguage();
    }
    bool isForeground() const override {
        return frame_.mainWindow() != nullptr && frame_.mainWindow()->isActiveWindow();
    }
    void updateAreaNumberCombo() override { frame_.UpdateAreaNumberCombo(); }
    // The selected areas were set back to be laid out: the page is laid out again.
    void analyzeLayout() override {
        if (recognition::RecognitionWorkspace* workspace = frame_.GetRecognition()) workspace->OnAnalyzeSelected();
    }
    void moveTextCaretToImagePoint(int x, int y) override { MoveTextCaretToImagePoint(frame_, x, y); }
    // The text window's layout display follows the picture's scrolling.
    void syncTextViewScroll(int, int x, int y) override {
        auto* picture = dynamic_cast<picture::CChildFramePict*>(frame_.GetChildFrame(ChildKind::Picture));
        if (picture == nullptr || picture->panel() == nullptr) return;
        SyncTextLayoutScroll(frame_, x, y, picture->panel()->view().reduction());
    }
    int setting(const std::string& name, int fallback) const override {
        const SettingsProfile& s = frame_.settings();
        return s.hasIntValue(kSettingsSection, name.c_str()) ? s.intValue(kSettingsSection, name.c_str()) : fallback;
    }
    void writeSetting(const std::string& name, int value) override {
        SettingsProfile& s = frame_.settings();
        if (s.hasIntValue(kSettingsSection, name.c_str())) s.setIntValue(kSettingsSection, name.c_str(), value);
    }
    void updateAttributeCommands(const FldAttr& record) override { frame_.UpdateAttributeCommands(record); }
    void refreshAttributeCommands() override {
        frame_.RefreshAttributeCommands();
        // The commands show the language chosen for this page alone.
        if (source_ != nullptr && source_->pageLanguage()) frame_.UpdateAttributeCommands(source_->newAreaDefaults());
    }
    // A command with no area selected rebuilds the defaults of new areas
    // from the commands, which show this page's language: other pages keep
    // theirs when this page has its own.
    void buildDefaultAreaAttributes() override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        const bool ownLanguage = workspace != nullptr && source_ != nullptr && source_->pageLanguage().has_value();
        const FldAttr before = ownLanguage ? workspace->attributes().defaults() : FldAttr{};
        frame_.BuildDefaultAreaAttributes();
        if (ownLanguage) workspace->attributes().SetDefaultLanguage(before.language, before.mixedEuropean);
    }
    void deleteCurrentImage() override { frame_.DeleteCurrentImage(true); }
    int languageCommandOfCode(int code) const override { return LanguageCodeToCommandId(code); }
    std::vector<std::int16_t> selectedPages() const override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        return workspace != nullptr ? workspace->pageList().GetSelectedPages(true) : std::vector<std::int16_t>{};
    }
    bool selectPage(int pageId) override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        return workspace != nullptr && workspace->ShowPage(pageId);
    }
    int currentPageId() const override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        return workspace != nullptr ? workspace->pages().GetCurrentPageId() : 0;
    }
    void selectPages(const std::vector<std::int16_t>& ids) override {
        if (recognition::RecognitionWorkspace* workspace = frame_.GetRecognition()) workspace->pageList().SelectPages(ids);
    }
    bool checkDiskSpace(unsigned megabytes) override {
        CVnlOcrApp* app = GetVnlApp();
        return app == nullptr || app->CheckDiskSpace(megabytes, true) == 1;
    }
    void storeCurrentLayout() override {
        if (source_ != nullptr) source_->storeCurrentPage();
    }
    void postCommand(int id) override { frame_.PostMessage(WM_COMMAND, static_cast<WPARAM>(id), 0); }
    bool commandEnabled(int id) const override { return frame_.IsCommandEnabled(static_cast<UINT>(id)) != FALSE; }
    const document::CDrawListDlg* pageStore() const override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        return workspace != nullptr ? &workspace->pages() : nullptr;
    }
    void postSelectPage(int pageId) override { frame_.SelectPageLater(pageId); }
    bool addImageFile(const std::string& path) override {
        return frame_.AddImageFile(path.c_str()) == ImageFileResult::Added;
    }
    void showMessage(const std::string& text) override {
        const CVnlOcrApp* app = GetVnlApp();
        if (app != nullptr && !app->m_bShowMessage) return;
        win::messageBoxUtf8(frame_.GetSafeHwnd(), text.c_str(), caption().c_str(), MB_OK | MB_ICONINFORMATION);
    }
    CMDIChildWnd* pictureFrame() const override { return frame_.GetChildFrame(ChildKind::Picture); }
    bool textOnPicture() const override {
        const CVnlOcrApp* app = GetVnlApp();
        return app != nullptr && app->m_bTextOverlay != 0;
    }
    picture::PictureTextFont pictureTextFont() const override { return PictureTextFontOf(frame_.settings()); }
    void setPictureTextFont(const picture::PictureTextFont& font) override {
        StorePictureTextFont(frame_.settings(), font);
    }
    const document::PackedDib* replacePageImage(document::PackedDib dib) override {
        return source_ != nullptr ? source_->replaceImage(std::move(dib)) : nullptr;
    }
    std::string pageSourceName() const override { return source_ != nullptr ? source_->sourceName() : std::string(); }
    void setPageSourceName(const std::string& name) override {
        if (source_ != nullptr) source_->setSourceName(name);
    }
    std::string pageImagePath() const override { return source_ != nullptr ? source_->imagePath() : std::string(); }
    bool currentPageRecognised() const override { return source_ != nullptr && source_->isDone(); }
    int removeNoise(int size, const RECT* rect) override {
        return source_ != nullptr ? source_->removeNoise(size, rect) : 0;
    }
    void pageImageEdited() override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        if (source_ == nullptr || workspace == nullptr) return;
        source_->imageEdited(*workspace);
        frame_.showCurrentPage();
    }
    int rotatePageImage(int kind, CPICT_INFO* picture, const RECT* rect, int splitX, int* angle) override {
        return source_ != nullptr ? source_->rotate(kind, picture, defaultAttributes(), rect, splitX, angle) : -1;
    }
    int pageOrientation() override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        if (source_ == nullptr || workspace == nullptr) return -1;
        // Judged with the engine of the page's script, as after reading a file.
        workspace->SelectGbkLanguage();
        return source_->orientation();
    }
    void pageImageTransformed() override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        if (source_ == nullptr || workspace == nullptr) return;
        source_->imageEdited(*workspace, true);
        frame_.showCurrentPage();
    }
    void saveRecoveryCheckpoint() override { SaveRecoveryBackup(frame_); }
    void imageEditModeEntered() override { LeaveTextForImageEditing(frame_); }
    void areaModeEntered() override { ShowTextAfterImageEditing(frame_); }
    bool confirm(const std::string& text) override {
        return win::messageBoxUtf8(frame_.GetSafeHwnd(), text.c_str(), caption().c_str(),
                                   MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK;
    }
    std::string savedImagesFolder() const override { return frame_.PictureFolder(); }
    std::string savedImageName() const override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        document::PageEntry entry{};
        if (workspace == nullptr || !workspace->pages().CopyPageEntry(workspace->pages().GetCurrentPageId(), entry))
            return {};
        return document::fileStem(entry.sourceName);
    }
    void storeSavedImagesFolder(const std::string& folder) override {
        if (!folder.empty()) SetAppFolderPath(kFolderPicture, folder);
    }
    int lastImageFormat() const override { return frame_.lastImageFormat(); }
    void setLastImageFormat(int code) override { frame_.setLastImageFormat(code); }
    int saveCurrentImage(const std::string& path, int code) override {
        return save(path, [&](writers::PageImageSaver& saver, document::ImageProgress&) {
            return saver.SaveCurrentImage(path, code);
        });
    }
    int savePageImages(const std::string& path, int code) override {
        return save(path, [&](writers::PageImageSaver& saver, document::ImageProgress& progress) {
            return saver.SavePageImages(path, code, progress);
        });
    }
    int savePagesAsPdf(const std::string& path, bool currentOnly) override {
        return save(path, [&](writers::PageImageSaver& saver, document::ImageProgress& progress) {
            return saver.SavePagesAsPdf(path, currentOnly, progress);
        });
    }
    int saveImageRegion(const std::string& path, int code, const RECT& rect, int divisor) override {
        return save(path, [&](writers::PageImageSaver& saver, document::ImageProgress&) {
            return saver.SaveImageRegion(path, code, rect, divisor);
        });
    }
    void beginTextDrag() override {
        recognition::RecognitionWorkspace* workspace = frame_.GetRecognition();
        CMDIChildWnd* picture = frame_.GetChildFrame(ChildKind::Picture);
        if (workspace == nullptr || picture == nullptr || isAutomation()) return;
        // "DragDropCFFormat" off offers rich text instead of plain text, with
        // the text in boxes at their places when "DragDropRTFFormat" is off.
        const bool richText = setting(keys::kDragDropCFFormat, 1) == 0;
        const bool shapes = setting(keys::kDragDropRTFFormat, 1) == 0;
        DragRecognisedText(
            picture->widget(), [workspace, richText, shapes] { return workspace->RecognizeForDragDrop(richText, shapes); },
            richText);
    }

private:
    static std::string caption() { return LoadMessageString(kIdsAppTitle); }
    int save(const std::string& path, const PicturePageSource::Save& run) {
        return source_ != nullptr ? source_->save(path, run) : 0;
    }

    CMainFrame& frame_;
    PicturePageSource* source_ = nullptr;
};

// The host and the area engine are made before the child that refers to them.
struct HostHolder {
    std::unique_ptr<MainFramePictureHost> host;
    std::unique_ptr<picture::LibraryAreaEngine> engine;
};

class PictureWindow : private HostHolder,
                      public picture::CChildFramePict,
                      public recognition::AreaAttributeTarget {
public:
    explicit PictureWindow(CMainFrame& frame)
        : HostHolder{std::make_unique<MainFramePictureHost>(frame), std::make_unique<picture::LibraryAreaEngine>()},
          CChildFramePict(*HostHolder::host, *HostHolder::engine),
          frame_(frame),
          host_(HostHolder::host.get()) {}

    // The view's widgets go after this object (the area deletes them
    // later), and the view asks its host and engine until its end: they
    // go with the view.
    void handHostToView() {
        QObject::connect(view(), &QObject::destroyed,
                         [host = HostHolder::host.release(), engine = HostHolder::engine.release()] {
                             delete host;
                             delete engine;
                         });
    }

    // The workspace reads the pages from the window once its view is made.
    void attachSource(recognition::RecognitionWorkspace& workspace) {
        source_ = std::make_unique<PicturePageSource>(frame_, workspace, *view());
        host_->setSource(source_.get());
        workspace.UsePageSource(source_.get());
        workspace.UseAreaAttributeTarget(this);
    }

    // The attribute commands change the areas selected in the view.
    void setAreaAttribute(int kind, int value, bool defer) override {
        // Any rectangle marks the change as deferred; its value is not read.
        static constexpr RECT kDeferred{0, 0, 0, 0};
        view()->SetAreaAttribute(kind, value, defer ? &kDeferred : nullptr);
    }
    void updatePropBarSelection(int commandId) override { view()->UpdatePropBarSelection(commandId); }
    PicturePageSource* source() const { return source_.get(); }
    void repaintPicture() override { view()->repaint(); }
    void closePropBar() override { view()->closePropBar(); }

    // The page and its areas go while the view and the workspace are still there.
    BOOL DestroyWindow() override {
        if (recognition::RecognitionWorkspace* workspace = frame_.GetRecognition()) {
            workspace->UsePageSource(nullptr);
            workspace->UseAreaAttributeTarget(nullptr);
        }
        host_->setSource(nullptr);
        source_.reset();
        return CChildFramePict::DestroyWindow();
    }

private:
    CMainFrame& frame_;
    MainFramePictureHost* host_;  // lives as long as the view
    std::unique_ptr<PicturePageSource> source_;
};

}  // namespace

picture::CChildFramePict* OpenPictureWindow(CMainFrame& frame) {
    recognition::RecognitionWorkspace* workspace = frame.GetRecognition();
    if (workspace == nullptr) return nullptr;
    auto* window = new PictureWindow(frame);
    if (!window->Create(kWindowTitle, &frame)) {
        delete window;
        return nullptr;
    }
    window->handHostToView();
    window->attachSource(*workspace);
    // The toolbars' gradient runs between the bar colours of the colour
    // scheme of the settings.
    window->panel()->setBarColors([&frame](QColor& start, QColor& end) {
        COLORREF top = 0, bottom = 0;
        GetColorSchemeColors(frame.settings().colorScheme, top, bottom);
        start = QColorOfColorRef(top);
        end = QColorOfColorRef(bottom);
    });
    frame.RegisterChildFrame(ChildKind::Picture, window);
    frame.PlaceNewChildWindow();
    return window;
}

bool ShowPageInPictureWindow(CMainFrame& frame, int pageId) {
    recognition::RecognitionWorkspace* workspace = frame.GetRecognition();
    if (workspace == nullptr) return false;
    CMDIChildWnd* window = frame.GetChildFrame(ChildKind::Picture);
    if (window == nullptr && (window = OpenPictureWindow(frame)) == nullptr) return false;
    window->ShowWindow(SW_SHOW);
    return workspace->ShowPage(pageId);
}

int NewFileReduction(int scaleSetting) {
    constexpr int kLargeReductions[] = {8, 12, 16};  // settings 7, 8 and 9
    if (scaleSetting >= 1 && scaleSetting <= 6) return scaleSetting;
    if (scaleSetting >= 7 && scaleSetting <= 9) return kLargeReductions[scaleSetting - 7];
    return 0;
}

void ZoomPictureForNewFile(CMainFrame& frame, int scaleSetting) {
    auto* window = dynamic_cast<picture::CChildFramePict*>(frame.GetChildFrame(ChildKind::Picture));
    if (window == nullptr || window->view() == nullptr) return;
    // A window made for this file is tiled from the event loop: the fitted
    // reduction is measured after that.
    QPointer<picture::COcrDwView> view = window->view();
    QTimer::singleShot(0, view, [view, reduction = NewFileReduction(scaleSetting)] {
        if (view) view->SetZoomAndScroll(reduction, 0, 0);
    });
}

namespace {

// The page source of the picture window showing the store's current page;
// nullptr when no picture window shows one.
PicturePageSource* shownPageSource(const FrameContext& context) {
    auto* window = dynamic_cast<PictureWindow*>(context.childWindow(ChildKind::Picture));
    recognition::RecognitionWorkspace* workspace = context.recognition();
    if (window == nullptr || workspace == nullptr || workspace->pages().GetCurrentPageId() < 1) return nullptr;
    PicturePageSource* source = window->source();
    return source != nullptr && source->dib() != nullptr ? source : nullptr;
}

}  // namespace

bool ChooseLanguageForShownPage(FrameContext& context, const std::function<bool()>& choose) {
    auto* window = dynamic_cast<PictureWindow*>(context.childWindow(ChildKind::Picture));
    PicturePageSource* source = window != nullptr ? window->source() : nullptr;
    if (source == nullptr || source->dib() == nullptr || window->view() == nullptr) return false;
    const picture::CRecgArea& areas = window->view()->areas();
    const std::optional<PageLanguage> previous = source->pageLanguage();
    // While the command runs the page already has a language of its own, so
    // that the defaults of the other pages keep theirs.
    FldAttr shown{};
    areas.GetDefaultAttributes(shown);
    source->setPageLanguage(pageLanguageOf(shown));
    if (!choose()) {
        source->setPageLanguage(previous);
        return true;
    }
    areas.GetDefaultAttributes(shown);
    source->setPageLanguage(pageLanguageOf(shown));
    return true;
}

int SaveShownPageImage(FrameContext& context, const std::string& path, int code) {
    PicturePageSource* source = shownPageSource(context);
    if (source == nullptr) return -1;
    return source->save(path, [&](writers::PageImageSaver& saver, document::ImageProgress&) {
        return saver.SaveCurrentImage(path, code);
    });
}

int SaveShownPageLayoutImage(FrameContext& context, const std::string& path, int code) {
    PicturePageSource* source = shownPageSource(context);
    if (source == nullptr) return -1;
    recognition::RecognitionWorkspace& workspace = *context.recognition();
    return source->save(path, [&](writers::PageImageSaver&, document::ImageProgress&) {
        return writers::SaveLayoutImage(workspace.library(), path, code);
    });
}

int SavePageImagesAsPdf(FrameContext& context, const std::string& path, std::span<const std::int16_t> ids) {
    PicturePageSource* source = shownPageSource(context);
    if (source == nullptr) return -1;
    return source->save(path, [&](writers::PageImageSaver& saver, document::ImageProgress&) {
        return saver.SavePageListAsPdf(path, ids);
    });
}

bool IsPictureWindowCommand(unsigned id) {
    const std::vector<int>& ids = picture::PictureFramePanel::commands();
    return std::find(ids.begin(), ids.end(), static_cast<int>(id)) != ids.end();
}

}  // namespace varnel
