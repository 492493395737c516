// CMainFrame: the program's one main window. It holds the multiple-document
// area where the picture and text windows live, the menu bar, the toolbars
// and the status bar, the work folder, the busy mode and the settings of the
// session; its routing table (main_frame.cpp) sends each command to the
// handlers of its feature (one file each, named below), which keep every menu
// item and toolbar button enabled, checked and labelled from that state.
//
// Adding a child window: make the child frame with new, call its Create with
// the title and this frame, set its view, and register it here by its kind
// (RegisterChildFrame) so that the frame can find, tile and update it:
//
//     auto* child = new CPictureChildFrame;   // derives from CMDIChildWnd
//     child->Create("画像", mainFrame);
//     child->SetActiveView(view, document);
//     mainFrame->RegisterChildFrame(ChildKind::Picture, child);
//
// Commands reach the active child frame (its view, its document, itself)
// first, then this frame, then the application object. Commands that this
// version does not carry out yet are listed in unbuilt_commands.cpp: they are
// shown disabled whoever would handle them.
#pragma once

#include <QLockFile>
#include <QPointer>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_context.h"  // for FrameContext, ChildKind
#include "app/full_screen.h"
#include "app/image_file_result.h"
#include "app/transfer_options.h"
#include "input/pdf_pages.h"      // for PdfImportResult
#include "input/scanned_pages.h"  // for DuplexNumbering
#include "base/settings_profile.h"
#include "base/vocabulary.h"  // for BusyMode
#include "document/page_entry.h"  // for kSourceImageFile
#include "mdiframe.h"               // for CMDIFrameWnd, CMDIChildWnd

class CBusyState;
class QDockWidget;
struct Fld;
struct FldAttr;

namespace varnel::document {
struct PreparationSettings;
}

namespace varnel::ui {
class HelpWindow;
class NavigationBrowser;
}

namespace varnel::text {
class CChildFrameText;
}

namespace varnel::recognition {
class ProfileAccess;
class UserWordDictionary;
class RecognitionWorkspace;
struct RecognitionSettings;
enum class TemplateOperation;
}  // namespace varnel::recognition

namespace varnel {

class AttributeMenuCommands;
class AutomationFrame;
class CommandOwner;
class CommandOwners;
class MainBars;
struct BackgroundUpdateCheck;
struct FolderWatch;
struct UpdateReport;

// The user's pictures folder, or the home folder when there is none: where
// page images are looked for before any was opened.
std::string DefaultPicturesFolder();

// What the main toolbar's input button brings in (setting "ｽｷｬﾅ取込有効");
// any other value is the camera too.
enum InputKind : int { kInputScreen = -1, kInputFile = 0, kInputScanner = 1, kInputCamera = 2 };

// One page opened in this session.
struct OpenedPage {
    std::string path;  // UTF-8, absolute
    int width = 0;
    int height = 0;
    int dpi = 0;
};

class CMainFrame;
// The frame's context, made once by the frame (main_frame_context.cpp).
std::unique_ptr<FrameContext> MakeFrameContext(CMainFrame& frame);
// What the automation server drives of the frame (main_frame_automation.cpp).
std::unique_ptr<AutomationFrame> MakeAutomationFrame(CMainFrame& frame);

class CMainFrame : public CMDIFrameWnd {
public:
    // Makes the folder table and the work folder (kind 8).
    CMainFrame();
    ~CMainFrame() override;

    // What features reach of the frame, for the frame's lifetime.
    FrameContext& context() { return *m_context; }

    bool IsWorkFolderReady() const { return m_workFolderReady; }
    const std::string& GetWorkFolder() const { return m_workFolder; }

    // Creates the window (hidden) with the menu resource menuId, where it
    // was when it last closed. FALSE, with the clash logged, when two
    // command owners claim one id.
    BOOL LoadFrame(UINT menuId) override;
    // Keeps the window's placement for the next start, then destroys it.
    BOOL DestroyWindow() override;
    // The application's title; the current page's name follows it.
    void SetTitleText(const char* title);
    // Shows the window, restored when minimised, and brings it forward.
    void ActivateFrame();

    // Busy mode: while it is not 0 every menu, toolbar and accelerator
    // command of every frame is disabled; setting it back to 0 restores
    // them. Long operations keep the value they found and set it back.
    int GetBusyMode() const { return m_busyMode; }
    int SetBusyMode(int mode);

    // Child windows by kind; nullptr when none is open (a closed child is
    // forgotten by itself).
    void RegisterChildFrame(ChildKind kind, CMDIChildWnd* child);
    CMDIChildWnd* GetChildFrame(ChildKind kind) const;
    // The child of that kind when it exists and is shown.
    CMDIChildWnd* GetVisibleChildFrame(ChildKind kind) const;
    // The whole-text analysis of the shown text: false when no text window
    // shows text or the analysis dictionary cannot be opened (said).
    bool AnalyseWholeText();

    // Tiles the picture and text windows by the synchronised display of the
    // application object: side by side or one above the other, the picture
    // first; a maximised window or display off leaves them as they are.
    void RetileWindows();
    // A child window just made goes beside the other one: the area is tiled
    // once the main window has its size (from the event loop).
    void PlaceNewChildWindow();

    // Docking panes beside the multiple-document area: kIdImageListPane
    // (docks right), kIdTaskNaviPane (left) or kIdTrainingPane (right).
    // The frame shows content in the pane and keeps the pane's place with
    // the bars; the pane's show/hide command follows it. nullptr for
    // another id or a pane already added.
    QDockWidget* AddPane(UINT paneId, const char* title, QWidget* content);
    QDockWidget* GetPane(UINT paneId) const;

    // Lets the bars of this frame and of every child frame update their
    // command state at once.
    void RecalcLayout(BOOL notify = TRUE) override;

    // Commands of the not-built list answer first (disabled); then the
    // command owners; then the active child, this frame and the application
    // object.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Opens an image file as pages (the user is told of pages left out),
    // prepared by the settings of its source kind.
    ImageFileResult AddImageFile(const char* path, int sourceKind = document::kSourceImageFile);
    // Opens the chosen pages of a PDF file (pdf_import.cpp): its password
    // and the pages are asked while messages are shown; a damaged file, a
    // page too large to render and a full page store are said. A PDF that
    // added pages goes on the recently used files.
    input::PdfImportResult LoadPdfPages(const std::string& path, bool severalFiles);
    // The camera import (camera_import.cpp): finds the camera media, runs
    // the import dialog on one and, unless oneTouch, the follow-up step of
    // the imported pages; 1 when photographs were added.
    int ImportFromCamera(bool oneTouch);
    // The camera import of a medium named from outside (the command line or
    // a later start): the import dialog on root when it holds a "DCIM"
    // folder, then the follow-up step; otherwise the question whether to
    // end the program. 1 when photographs were added.
    int ImportCameraMedium(const std::string& root);
    void ProcessImportedImages();
    // The open commands (image_file_commands.cpp). OpenImageFiles asks for
    // files in the open dialog: 1 when pages were added and the last file
    // did not fail, else 0 (or the folder command's result when the dialog
    // was left through its folder button). OpenImageFolder asks for a folder:
    // 1 when one was chosen and its import did not fail. AddImagesInFolder
    // reads every image of the folder (no subfolders): an InputResult.
    int OpenImageFiles();
    int OpenImageFolder();
    int AddImagesInFolder(const std::string& folder);
    // Reads an OCR work file back into the page store (work_file_commands.cpp):
    // its pages join with their images, areas, text and tables, each shown as
    // it comes. A damaged file adds no page. Messages say what went wrong.
    enum WorkFileReadResult : int {
        kWorkFileRead = 0,
        kWorkFileStopped = 1,        // cancelled, no room on the disk, or the page store full
        kWorkFileFailed = 2,         // not a work file, its version, damaged, or not readable
        kWorkFileNothingAdded = 4,   // every page is registered already
    };
    int ReadWorkFile(const std::string& path, bool showProgress);
    // Scans pages from the chosen scanner (scanner_commands.cpp), after the
    // resolution advice while it is not switched off: true when a page was
    // stored. A run started by the two-sided command numbers its pages for
    // the two passes and sorts the page store by name afterwards.
    bool ScanPages();
    // The outcome of the last open command: 3 pages added, 99 cancelled or
    // stopped by the user, -9 nothing added or the last file failed; of the
    // scanner commands: 3 pages scanned, 4 a scanner chosen, -9 no page;
    // 1 once the user handed the result back to the driving program (貼付け).
    int GetOperationStatus() const { return m_nOperationStatus; }
    // Another program that drives this one sets it before a command it polls.
    void SetOperationStatus(int status) { m_nOperationStatus = status; }
    // The outcomes of the user edit mode's two commands (user_edit_mode.cpp).
    enum HandBackStatus : int { kStatusPasted = 1, kStatusCancelled = -1 };
    // The user edit mode's items "貼付け(&B)" and "キャンセル(&C)" appended
    // to the first menu, and taken out again: every paste item, and with
    // cancelToo every cancel item as well.
    void AppendHandBackItems();
    void RemoveHandBackItems(bool cancelToo);
    // The recognition language of new areas (or of the selected areas) as
    // another program sets it: the language command, without the question
    // before a switch into or out of the Asian-language mode (the program
    // chose it). False when the switch is refused because pages have results.
    bool SetRecognitionLanguage(UINT id);
    // Ends the program for the program that drives it: its results and
    // pages go without a question, as it asked.
    void CloseForClient();
    // How image files' pages are prepared (turned, straightened, cleaned)
    // for a source kind, from "処理選択" and the reading switches.
    document::PreparationSettings PreparationSettingsFor(int sourceKind) const;
    // The picture folder: where the open dialog, the folder browser and the
    // image save dialogs start (the user's pictures folder until one was used).
    std::string PictureFolder() const;
    // Forgets which pages the current import added.
    void ClearImportedPages() { m_importedPages = 0; }
    int GetImportedPageCount() const { return m_importedPages; }
    // The toolbars and the status bar (null before LoadFrame).
    MainBars* GetBars() const { return m_bars.get(); }
    // Whether the command can run now: it is built and its update handler
    // (as a menu item's) leaves it enabled.
    bool IsCommandAvailable(UINT id);
    // Prepares the task navigation pane for the current state (on idle);
    // disabled while the frame is busy.
    void UpdateTaskNavigation();
    const std::vector<OpenedPage>& GetPages() const { return m_pages; }

    // Recognition of the pages: the page store, the page list, the text
    // document and the recognise commands (main_frame_recognition.cpp; the
    // attribute commands are AttributeMenuCommands).
    recognition::RecognitionWorkspace* GetRecognition() const { return m_recognition.get(); }
    // The attribute commands show the record (the area selected in the
    // picture, or the default record of new areas): checked menu items,
    // toolbar images and the stored settings follow it.
    void UpdateAttributeCommands(const FldAttr& record);
    // The default record again, and the current page's layout files go.
    void RefreshAttributeCommands();
    // The default record of new areas rebuilt from the commands.
    void BuildDefaultAreaAttributes();
    // Refills the area-number list of the settings bar from the picture
    // window's areas, the current one selected.
    void UpdateAreaNumberCombo();
    // The order new layout frames are kept in (commands 32953 to 32956):
    // 0 automatic, 1 horizontal, 2 vertical, 3 in the order added.
    int GetFrameSortOrder() const { return m_frameSortOrder; }
    void SetFrameSortOrder(int order) { m_frameSortOrder = order; }
    // The page template the next layouts use: mode 1 automatic matching
    // (answers 0); mode 2 the template of the template folder named name
    // (answers its number, or a negative value with no template then); any
    // other mode none (answers 0).
    int SetLayoutTemplate(int mode, const std::string& name);
    // The picture window's close box: deletes the current page's image and
    // result, after asking when ask; 0 when there is no current page or the
    // user cancels, else 1.
    int DeleteCurrentImage(bool ask);
    // Every page goes with its image and result, and the picture window
    // with them; false when there was no page.
    bool DiscardAllPages();
    // Makes the page current in both windows (its text, or the picture
    // alone when it has none) and the page list's selection; nothing for a
    // page id of 0 or less.
    void SelectPage(int pageId);
    // SelectPage once the event being handled is done (from the event loop):
    // for a popup page list, which closes on the click that chose the page.
    void SelectPageLater(int pageId);

    // Settings: loaded from the profile (or a settings file) by group
    // mask, saved whole (see SettingsProfile).
    void LoadSettings(const char* file, unsigned mask);
    void SaveSettings(const char* file, unsigned mask) const;
    // Takes the path settings of a settings file into the profile, each
    // only when it names a file or folder that exists on this computer.
    void ImportPathSettings(const char* file) const;
    // The settings sheets (settings_sheets.cpp): each copies the settings
    // into its pages and back only after OK, then writes the profile.
    // Environment and analysis: true after OK. Operation: the tab shown
    // first; 1 after OK, 0 otherwise.
    bool EditEnvironmentSettings();
    // Moves the user data folder's content to newFolder and records it for
    // the next start (user_data_folder.cpp): 1 when moved, 0 when the user
    // cancelled or a step failed (the user was told which).
    int ChangeUserDataFolder(const std::string& newFolder);
    // word_commands.cpp: makes the user data folder's dictionary folder "Dic"
    // when it is missing, points the dictionary paths at it and at the
    // program folder, and copies the program's first dictionaries into it
    // unless the user has them already.
    void SetupDictionaryFolders();
    struct DictionaryPaths {
        std::string userMain;      // "pdic" of the user
        std::string system;        // "bdic" of the program
        std::string charTable;     // "c_tbl.bin" of the program
        std::string stateTable;    // "s_tbl.bin" of the program
        std::string userWords;     // "Udic"
        std::string english;       // "engdic.dic" of the user
        std::string userEnglish;   // "UserEdic.dic"
        std::string fileWords;     // "filedic.dic"
    };
    const DictionaryPaths& dictionaryPaths() const { return m_dictionaries; }
    int EditOperationSettings(int startPage);
    bool EditAnalysisSettings();
    // The settings of the session, which views, dialogs and workflows read
    // and change (base/window_settings.h reads them by meaning).
    SettingsProfile& settings() { return m_settings; }
    const SettingsProfile& settings() const { return m_settings; }
    // The input kind of the main toolbar's input button (InputKind).
    int inputKind() const;
    // Refills the main toolbar from the settings: the input button of the
    // input kind (or cloud watching), the automatic-processing button and
    // the button texts.
    void RebuildAppToolBar();
    const TransferOptions& transferOptions() const { return m_transferOptions; }
    // The image format code chosen last in the picture window's save dialog.
    int lastImageFormat() const { return m_lastImageFormat; }
    void setLastImageFormat(int code) { m_lastImageFormat = code; }

    // Whether a page's areas go through layout processing: the layout mode,
    // unless the multilingual library sends its result straight to the output
    // (engine_mode_commands.cpp).
    int IsLayoutMode() const;
    // The status bar (frame_status.cpp).
    void ShowPageNumber(int current, int count);
    // The page pane for a text page shown: the number of its page among all
    // the pages and the count of pages, read or not.
    void ShowTextPageNumber(int textPage, int textPageCount);
    void ShowImageResolution(int dpi);
    void ShowLearningDictionaryName();
    std::string GetStatusText(int pane) const;
    int PumpMessages();
    // Full-screen display of the picture window with the text over it (full_screen.cpp).
    void EnterFullScreen();
    void ExitFullScreen();
    bool IsFullScreen() const { return m_fullScreen.on; }

    // The title and the status bar name the current page with its size:
    // after it was shown, or its image turned or was cut.
    void showCurrentPage();
    // The page shown is being deleted: the synchronised display and the
    // image-correction mode end, the picture window keeps its bar state,
    // lets the text over the picture go and hides.
    void letDeletedPageGo();

    // Folder watching (folder_watch.cpp): request a WatchRequest, the
    // operation settings shown first when showPanel, a cloud client's folder
    // when cloud (its folders are made when missing): a WatchResult.
    int StartFolderWatch(int request, bool showPanel, bool cloud);
    bool IsWatching() const;
    // The guided training (training.cpp): started by the first-use choice
    // it asks nothing and shows the training index; its end asks before the
    // pages go and puts the user's settings back.
    void StartTraining(bool fromFirstUse);
    // The first-use choice; the training starts when the user chooses it.
    void ShowTrainingChoice();
    void EndTraining();
    bool IsTraining() const { return m_trainingMode; }
    // Continuous automatic processing (auto_process.cpp): its state.
    enum AutoState : int { kAutoNeverRun = 0, kAutoRunning = 1, kAutoStopRequested = 2, kAutoFinished = 3 };
    int GetAutoState() const { return m_nAutoState; }

    // "起動時に前回の作業状態を復元する": the work state is written at a
    // normal exit into the work folder's work-buffer file (this path) and
    // read back at the next start; without it the work folder is emptied
    // at the exit.
    bool keepsWorkState() const;
    std::string workStatePath() const;

protected:
    // A command of the not-built list, from a menu, a key or another
    // program, tells the user so instead of doing nothing.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnClose();
    afx_msg void OnAppExit();
    afx_msg void OnDropFiles(HDROP drop);
    // The picture and text windows are tiled again in the new size.
    afx_msg void OnSize(UINT type, int width, int height);
    // The toolbar choices of the view menu; in the full-screen display the
    // way back instead.
    afx_msg void OnContextMenu(CWnd* window, CPoint point);
    // kCmdStoreCurrentPage, sent before another part shows or adds pages: the
    // picture window's current page goes to the page store (the window is
    // made when there is none).
    afx_msg void OnStoreCurrentPage();

    DECLARE_MESSAGE_MAP()

    // command_availability.cpp
    afx_msg void OnUpdateDisabledWhenBusy(CCmdUI* ui);
    afx_msg void OnUpdateAlwaysEnabled(CCmdUI* ui);
    afx_msg void OnUpdateCloudWatch(CCmdUI* ui);
    afx_msg void OnUpdateTraining(CCmdUI* ui);
    // user_edit_mode.cpp
    afx_msg void OnPasteResult();
    afx_msg void OnUpdatePasteResult(CCmdUI* ui);
    afx_msg void OnCancelInput();
    // engine_mode_commands.cpp
    afx_msg void OnTemplateCreation();
    afx_msg void OnTemplateRegister();
    afx_msg void OnUpdateTemplateRegister(CCmdUI* ui);
    afx_msg void OnTemplateReadOrMatch(UINT id);
    afx_msg void OnTemplateModifyOrDelete(UINT id);
    afx_msg void OnTemplateExport();
    afx_msg void OnUpdateTemplateCommand(CCmdUI* ui);
    // Runs the library's template dialog over the shown picture window (or
    // the frame) with the template folder, keeping the folder it ended in;
    // false when recognition is not set up.
    bool runTemplateDialog(recognition::TemplateOperation operation, Fld** areas, int& result);
    // The end of a template read-in begun by 読込 or 照合.
    void endTemplateReadIn(bool accepted);
    // char_kind_commands.cpp
    afx_msg void OnCharKindTable(UINT id);
    afx_msg void OnCharacterClassSettings();
    afx_msg void OnUpdateCharKindCommand(CCmdUI* ui);
    afx_msg void OnLayoutProcessing();
    afx_msg void OnUpdateLayoutMode(CCmdUI* ui);
    afx_msg void OnEngineModeCommand(UINT id);
    afx_msg void OnUpdateEngineModeCommand(CCmdUI* ui);
    afx_msg LRESULT OnVirtualKeyChar(WPARAM code, LPARAM);
    afx_msg LRESULT OnVirtualKeyboardClosed(WPARAM, LPARAM);
    // transfer_options.cpp
    afx_msg void OnTransferOption(UINT id);
    afx_msg void OnUpdateTransferOption(CCmdUI* ui);
    // help_commands.cpp
    afx_msg void OnReadme();
    // update_commands.cpp
    afx_msg void OnUpdateCheck();
    afx_msg void OnFirstStartUpdateCheck();
    afx_msg void OnBackgroundUpdateCheck();
    afx_msg void OnHelp();
    afx_msg void OnFaqKeywordSearch();
    // word_commands.cpp
    afx_msg void OnWordRegistration();
    // Asks first, then the dialog "辞書併合" rebuilds the compiled word
    // dictionary of a language from the user's word list.
    afx_msg void OnMergeDictionaries();
    afx_msg void OnUpdateMergeDictionaries(CCmdUI* ui);
    // The user's word dictionaries in the user data folder.
    recognition::UserWordDictionary UserWords() const;
    // analysis_commands.cpp: the text window's analysis, Japanese or English
    // by the analysis dictionary.
    afx_msg void OnTextAnalysis(UINT id);
    // The analysis of command id in the text window text; false when it did not run.
    bool RunTextAnalysis(UINT id, text::CChildFrameText* text);
    afx_msg void OnUpdateTextAnalysis(CCmdUI* ui);
    // settings_sheets.cpp
    afx_msg void OnEnvironmentSettings();
    afx_msg void OnOperationSettings();
    afx_msg void OnAnalysisSettings();
    // folder_watch.cpp
    afx_msg void OnCloudWatch();
    afx_msg void OnCloudWatchEnd();
    afx_msg void OnUpdateCloudWatchEnd(CCmdUI* ui);
    // auto_process.cpp: starts a run, or asks the running one to stop.
    afx_msg void OnAutoProcess();
    // recognition_wizard.cpp
    afx_msg void OnRecognitionWizard();
    // basic_navigation.cpp: the navigation window of the command's target,
    // again after each run until it is closed.
    afx_msg void OnBasicNavigation(UINT id);
    afx_msg void OnUpdateBasicNavigation(CCmdUI* ui);
    // The automatic-processing kind of the kind menu (command_availability.cpp).
    afx_msg void OnAutoProcessingKind(UINT id);
    afx_msg void OnUpdateAutoProcessingKind(CCmdUI* ui);
    // The input source of the main toolbar's input button, from its
    // drop-down (command_availability.cpp).
    afx_msg void OnInputSource(UINT id);
    afx_msg void OnUpdateInputSource(CCmdUI* ui);
    // training.cpp: 33170 starts the training (after its question) or ends
    // it; the steps and the end come from the training pane's links.
    afx_msg void OnTrainingToggle();
    afx_msg void OnTrainingStep(UINT id);
    afx_msg void OnTrainingEnd() { EndTraining(); }
    // settings_files.cpp
    afx_msg void OnSettingsFileSave();
    afx_msg void OnSettingsFileLoad();
    // image_file_commands.cpp
    afx_msg void OnOpenImageFile();
    afx_msg void OnOpenFolderImages();
    // work_file_commands.cpp
    afx_msg void OnWorkFileSave();
    afx_msg void OnWorkFileOpen();
    // scanner_commands.cpp
    afx_msg void OnScanPages();
    afx_msg void OnSelectScanner();
    afx_msg void OnDuplexScan();
    // screen_capture.cpp
    afx_msg void OnScreenCapture();
    // Areas dragged and read at once, each shown in the result window,
    // until the user stops; showAgain brings the main window back.
    void CaptureAndRecognize(int target, const std::function<void()>& showAgain);
    // camera_import.cpp
    afx_msg void OnCameraImport();
    // The import dialog on a camera medium, then (unless oneTouch) the
    // follow-up step: 1 when photographs were added.
    int runCameraImport(const std::string& medium, bool oneTouch);
    // full_screen.cpp
    afx_msg void OnFullScreen();
    afx_msg void OnUpdateFullScreen(CCmdUI* ui);
    afx_msg void OnExitFullScreen();
    afx_msg void OnUpdateExitFullScreen(CCmdUI* ui);
    // other_applications.cpp: the user's other applications of the Tools
    // menu and their settings dialog.
    afx_msg void OnOtherApplication(UINT id);
    afx_msg void OnUpdateOtherApplication(CCmdUI* ui);
    afx_msg void OnStartApplicationSettings();

private:
    // Shows the help page in the program's help window at the first place of
    // the keyword (empty: its top); says so when it cannot.
    bool openHelpPage(const QString& keyword);
    // Writes the work state into the work-buffer file at a normal exit.
    void keepWorkState();
    // The windows and bars take the display settings the environment sheet changed.
    void applyDisplaySettings(bool pictureRedrawn, bool markerRecoloured, bool caretReshaped, bool schemeChanged);
    void writeSettingsAfterSheet();
    // Every setting written into the settings file at path, marked with its
    // version; false when it could not be put in place.
    bool writeSettingsFile(const std::string& path);
    // Update checks (update_commands.cpp): the question, then the check and
    // its report; the end of the background check and a click on its icon.
    void runUpdateCheck(const std::string& question);
    void backgroundCheckEnded(const UpdateReport& report);
    void updateIconClicked();
    // Training (training.cpp): all pages go, after question (when not null)
    // while a picture window is open; false when the user cancels.
    bool clearPagesForTraining(const char* question);
    void showTrainingPage(int page);
    // The text display mode set, and an open text view switched to it.
    void setTextDisplayForTraining(UINT mode);
    // The settings file chosen in the save or open dialog; empty when none.
    std::string chooseSettingsFile(bool save);
    // The open commands refuse at a full page store (said); true when there is room.
    bool roomForPages() const;
    // Folder watching (folder_watch.cpp).
    void showWatchStartNotice();
    void stopFolderWatch();
    void onWatchedFilesQueued();
    void onWatchedFolderLost();
    bool processWatchedFile(const std::string& path);
    bool loadRecogniseAndSave(const std::string& path);
    void watchLog(const std::string& line);
    void watchBalloon(const std::string& text, bool error);
    // Continuous automatic processing (auto_process.cpp): the run (1 when its
    // last step succeeded), one page's automatic save, the save after all.
    int runAutoProcess();
    void savePageAutomatically(int pageId, int number);
    int saveAutomaticResult();
    // One run of basic navigation: 0 when the window was closed, 1 after a
    // run that reached its end, -1 after one that failed.
    int NaviRun(UINT id);
    // The results of the pages saved into path as output type kind, without
    // questions: true when the file was written.
    bool saveResultPages(const std::vector<std::int16_t>& ids, const std::string& path, int kind);

    // Whether the user lets the program end with what is open.
    bool confirmClose();
    // Brings the close back once the modal dialog open now has ended.
    void closeAfterModalDialog();
    // Temporary files of the session in the work folder.
    void removeSessionFiles() const;
    void createRecognition();
    void createTaskNavigation();
    // The features that own their commands, each taking the frame's context.
    std::vector<std::unique_ptr<CommandOwner>> makeCommandOwners();
    recognition::RecognitionSettings recognitionSettings() const;
    void showRecognisedText();
    // The engine mode of the application object: 0 Japanese, 1 European
    // multilingual, 2 Asian languages.
    int engineMode() const;
    SettingsEnvironment settingsEnvironment() const;
    std::string profileFile() const;

    SettingsProfile m_settings;
    std::unique_ptr<FrameContext> m_context = MakeFrameContext(*this);
    std::string m_title;
    std::string m_workFolder;
    // Held while this automation server uses its work folder.
    std::unique_ptr<QLockFile> m_workFolderLock;
    bool m_workFolderReady = false;
    int m_busyMode = kBusyIdle;
    bool m_closing = false;
    std::unique_ptr<CBusyState> m_busyState;
    HWND m_childFrames[2] = {nullptr, nullptr};
    int m_importedPages = 0;
    bool m_showMaximized = false;
    std::vector<OpenedPage> m_pages;
    std::unique_ptr<MainBars> m_bars;
    // Asked before the message map; made by LoadFrame.
    std::unique_ptr<CommandOwners> m_commandOwners;
    // The attribute menu's owner among them, which other commands ask too.
    AttributeMenuCommands* m_attributeMenu = nullptr;
    QPointer<ui::HelpWindow> m_helpWindow;  // owned by the main window, made when help is first shown
    QPointer<ui::NavigationBrowser> m_taskNavigation;  // owned by its pane
    std::unique_ptr<recognition::RecognitionWorkspace> m_recognition;
    // The settings store as the multilingual library's settings see it.
    std::shared_ptr<recognition::ProfileAccess> m_multilingualProfile;
    FullScreenState m_fullScreen;
    TransferOptions m_transferOptions;
    int m_lastImageFormat = 1;
    int m_nOperationStatus = 0;
    // The start's background update check (update_commands.cpp); null when none runs or waits.
    std::unique_ptr<BackgroundUpdateCheck> m_backgroundUpdate;
    DictionaryPaths m_dictionaries;
    int m_nInputKind = 99;  // the open dialog's row chosen last (all images)
    // The two-sided scan: its numbering lasts until the program ends, so that
    // the second pass is proposed after the first; set for one scan.
    input::DuplexNumbering m_duplex;
    bool m_bDuplexScan = false;
    int m_layoutMode = 1;  // 1 layout processing, 0 template creation
    int m_frameSortOrder = 0;
    // The training runs; the main window refuses to close meanwhile.
    bool m_trainingMode = false;
    // What the training changes and gives back at its end.
    struct TrainingState {
        bool wasMaximized = false;
        bool taskPaneShown = false;
        UINT textDisplayMode = 0;
        int backgroundImage = 0;
    } m_training;
    std::unique_ptr<FolderWatch> m_watch;  // while a folder is watched
    int m_nAutoState = kAutoNeverRun;
    qint64 m_autoStopMs = -1;   // monotonic time of the last stop request; -1 none
    bool m_bAutoNoPanel = false;  // the wizard starts the run: no settings panel first
};

}  // namespace varnel
