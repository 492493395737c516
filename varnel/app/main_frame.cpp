#include "app/main_frame.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <strings.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "app/attribute_menu_commands.h"
#include "app/command_owner.h"
#include "app/folder_watch.h"
#include "app/main_bars.h"
#include "app/other_image_reader.h"  // for lookWithOtherReader
#include "app/picture_window.h"
#include "app/recognition_workspace.h"
#include "app/desktop_search_commands.h"
#include "app/desktop_search_export.h"  // for AddDesktopSearchMenuItems
#include "app/image_save_commands.h"
#include "app/docuworks_commands.h"
#include "app/filing_export_commands.h"
#include "app/help_link_commands.h"
#include "app/other_applications.h"      // for RebuildOtherAppMenu
#include "app/pattern_dictionary_commands.h"
#include "app/read_aloud_commands.h"
#include "app/text_save_commands.h"
#include "app/transfer_commands.h"
#include "app/unbuilt_commands.h"
#include "app/update_check.h"           // for BackgroundUpdateCheck, destroyed with the frame
#include "app/vnl_ocr_app.h"
#include "app/window_commands.h"
#include "app/pdf_passwords.h"           // for RestorePdfPasswords, KeepPdfPasswords
#include "app/work_state.h"              // for KeepRecoveryCheckpoint, SaveWorkState
#include "base/settings_keys.h"
#include "files.h"                       // for win::joinPath
#include "base/color_sets.h"  // for InitColorSets
#include "base/command_ids.h"
#include "base/file_helpers.h"
#include "base/folders.h"
#include "base/messages.h"
#include "base/settings_store.h"
#include "base/version_info.h"
#include "base/window_settings.h"
#include "document/page_store.h"
#include "document/text_document.h"     // for COcrTxDoc
#include "idrava.h"                     // for LookImageInfo
#include "input/image_file_pages.h"     // for kPageChoiceCancelled
#include "menu.h"                       // for AfxInstallAccelerators, CMenu
#include "messagepump.h"                // for CBusyState
#include "msgbox.h"                     // for MB_OK, MB_ICONERROR
#include "output/save_commands.h"       // for SaveCommands::SaveModified
#include "res/program_resources.h"
#include "ui/page_list.h"             // for CWListCtrl
#include "ui/picture/picture_frame.h"   // for CChildFramePict
#include "ui/text/text_frame.h"         // for CChildFrameText
#include "ui/window_helpers.h"

namespace varnel {
namespace {

constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 720;
// Automation servers that may run at once, each with its own work folder.
constexpr int kMaxAutomationServers = 64;
// Pages one session holds, as the page store's page ids are 16-bit.
constexpr size_t kMaxPages = 32767;

size_t childIndex(ChildKind kind) { return kind == ChildKind::Picture ? 0 : 1; }

}  // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
    ON_WM_CLOSE()
    ON_WM_DROPFILES()
    ON_WM_CONTEXTMENU()
    ON_WM_SIZE()
    ON_COMMAND(kCmdStoreCurrentPage, OnStoreCurrentPage)
    // The separately loaded multilingual library sends these: window
    // messages are its interface.
    ON_MESSAGE(recognition::kMsgVirtualKeyChar, OnVirtualKeyChar)
    ON_MESSAGE(recognition::kMsgVirtualKeyboardClosed, OnVirtualKeyboardClosed)

    // The user edit mode's hand-back (user_edit_mode.cpp).
    ON_COMMAND(kCmdPasteResult, OnPasteResult)
    ON_UPDATE_COMMAND_UI(kCmdPasteResult, OnUpdatePasteResult)
    ON_COMMAND(kCmdCancelInput, OnCancelInput)

    // Layout and engine modes (engine_mode_commands.cpp).
    ON_COMMAND(kCmdLayoutProcessing, OnLayoutProcessing)
    ON_COMMAND(kCmdTemplateCreation, OnTemplateCreation)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdLayoutProcessing, kCmdTemplateCreation, OnUpdateLayoutMode)
    ON_COMMAND(kCmdTemplateRegister, OnTemplateRegister)
    ON_COMMAND(kCmdTemplateRegisterButton, OnTemplateRegister)
    ON_UPDATE_COMMAND_UI(kCmdTemplateRegister, OnUpdateTemplateRegister)
    ON_UPDATE_COMMAND_UI(kCmdTemplateRegisterButton, OnUpdateTemplateRegister)
    ON_COMMAND_RANGE(kCmdTemplateRead, kCmdTemplateMatch, OnTemplateReadOrMatch)
    ON_COMMAND_RANGE(kCmdTemplateDelete, kCmdTemplateModify, OnTemplateModifyOrDelete)
    ON_COMMAND(kCmdTemplateExport, OnTemplateExport)
    ON_COMMAND_RANGE(kCmdCharKindRegister, kCmdCharKindDelete, OnCharKindTable)
    ON_COMMAND(kCmdCharKindSettings, OnCharacterClassSettings)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdCharKindRegister, kCmdCharKindDelete, OnUpdateCharKindCommand)
    ON_UPDATE_COMMAND_UI(kCmdCharKindSettings, OnUpdateCharKindCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdTemplateRead, kCmdTemplateModify, OnUpdateTemplateCommand)
    ON_UPDATE_COMMAND_UI(kCmdTemplateExport, OnUpdateTemplateCommand)
    ON_COMMAND_RANGE(kCmdMultilingualToggle, kCmdAsianEnd, OnEngineModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdMultilingualToggle, kCmdAsianEnd, OnUpdateEngineModeCommand)
    ON_COMMAND_RANGE(kCmdAsianStart, kCmdAsianStart, OnEngineModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdAsianStart, kCmdAsianStart, OnUpdateEngineModeCommand)

    // Transfer options (transfer_options.cpp).
    ON_COMMAND_RANGE(kCmdWordLayout, kCmdCloudSkyDrive, OnTransferOption)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdWordLayout, kCmdCloudSkyDrive, OnUpdateTransferOption)

    // Full screen (full_screen.cpp); input (scanner_commands.cpp,
    // screen_capture.cpp, camera_import.cpp, image_file_commands.cpp,
    // work_file_commands.cpp).
    ON_COMMAND(kCmdFullScreenText, OnFullScreen)
    ON_UPDATE_COMMAND_UI(kCmdFullScreenText, OnUpdateFullScreen)
    ON_COMMAND(kCmdExitFullScreen, OnExitFullScreen)
    ON_UPDATE_COMMAND_UI(kCmdExitFullScreen, OnUpdateExitFullScreen)
    ON_COMMAND(kCmdScanPages, OnScanPages)
    ON_COMMAND(kCmdScanButton, OnScanPages)
    ON_COMMAND(kCmdSelectScanner, OnSelectScanner)
    ON_COMMAND(kCmdDuplexScan, OnDuplexScan)
    ON_COMMAND(kCmdScreenCapture, OnScreenCapture)
    ON_COMMAND(kCmdCameraImport, OnCameraImport)
    ON_COMMAND(kCmdScreenCaptureButton, OnScreenCapture)
    ON_UPDATE_COMMAND_UI(kCmdScreenCapture, OnUpdateDisabledWhenBusy)
    ON_UPDATE_COMMAND_UI(kCmdScanPages, OnUpdateDisabledWhenBusy)
    ON_UPDATE_COMMAND_UI(kCmdSelectScanner, OnUpdateDisabledWhenBusy)
    ON_UPDATE_COMMAND_UI(kCmdDuplexScan, OnUpdateDisabledWhenBusy)
    ON_COMMAND(kCmdOpenImageFile, OnOpenImageFile)
    ON_COMMAND(kCmdWorkFileOpen, OnWorkFileOpen)
    ON_COMMAND(kCmdWorkFileSave, OnWorkFileSave)
    ON_COMMAND(kCmdOpenImageButton, OnOpenImageFile)
    ON_COMMAND(kCmdOpenFolderImages, OnOpenFolderImages)
    ON_UPDATE_COMMAND_UI(kCmdOpenImageFile, OnUpdateDisabledWhenBusy)
    ON_UPDATE_COMMAND_UI(kCmdOpenImageButton, OnUpdateDisabledWhenBusy)
    ON_UPDATE_COMMAND_UI(kCmdOpenFolderImages, OnUpdateDisabledWhenBusy)

    // The frame's own rules for commands carried out elsewhere (input,
    // help): they wait while the frame is busy, or are always offered
    // (command_availability.cpp).
    ON_UPDATE_COMMAND_UI(kCmdCameraImport, OnUpdateDisabledWhenBusy)
    ON_UPDATE_COMMAND_UI(kCmdScanButton, OnUpdateDisabledWhenBusy)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdSettingsButton, kCmdScreenCaptureButton, OnUpdateDisabledWhenBusy)
    ON_UPDATE_COMMAND_UI(kCmdHelp, OnUpdateDisabledWhenBusy)
    ON_UPDATE_COMMAND_UI(kCmdFaqKeywordSearch, OnUpdateDisabledWhenBusy)
    ON_UPDATE_COMMAND_UI(kCmdCloudWatch, OnUpdateCloudWatch)
    ON_UPDATE_COMMAND_UI(kCmdTrainingStart, OnUpdateTraining)
    ON_UPDATE_COMMAND_UI(kCmdWordSearch, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(kCmdWorkFileOpen, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(kCmdWorkFileSave, OnUpdateDisabledWhenBusy)

    // Help (help_commands.cpp).
    ON_COMMAND(kCmdAppExit, OnAppExit)
    ON_COMMAND(kCmdUpdateCheck1, OnUpdateCheck)
    ON_COMMAND(kCmdUpdateCheck2, OnFirstStartUpdateCheck)
    ON_COMMAND(kCmdUpdateCheck3, OnBackgroundUpdateCheck)
    ON_UPDATE_COMMAND_UI(kCmdUpdateCheck1, OnUpdateDisabledWhenBusy)
    ON_COMMAND(kCmdReadme, OnReadme)
    ON_COMMAND(kCmdHelp, OnHelp)
    ON_COMMAND(kCmdFaqKeywordSearch, OnFaqKeywordSearch)
    ON_COMMAND(kCmdWordSearch, OnWordRegistration)
    ON_COMMAND(kCmdWordSearchAsian, OnWordRegistration)
    ON_COMMAND(kCmdMergeDictionaries, OnMergeDictionaries)
    ON_UPDATE_COMMAND_UI(kCmdMergeDictionaries, OnUpdateMergeDictionaries)
    ON_COMMAND_RANGE(kCmdAnalyzeSentence, kCmdWholeTextAnalysis, OnTextAnalysis)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdAnalyzeSentence, kCmdWholeTextAnalysis, OnUpdateTextAnalysis)
    // Settings sheets (settings_sheets.cpp).
    ON_COMMAND(kCmdEnvironmentSettings, OnEnvironmentSettings)
    ON_COMMAND(kCmdOperationSettings, OnOperationSettings)
    ON_COMMAND(kCmdSettingsButton, OnOperationSettings)
    ON_COMMAND(kCmdAnalysisSettings, OnAnalysisSettings)
    ON_COMMAND(kCmdCloudWatch, OnCloudWatch)
    ON_COMMAND(kCmdCloudWatchEnd, OnCloudWatchEnd)
    ON_UPDATE_COMMAND_UI(kCmdCloudWatchEnd, OnUpdateCloudWatchEnd)
    ON_COMMAND(kCmdAutoProcess, OnAutoProcess)
    ON_COMMAND(kCmdRecognitionWizard, OnRecognitionWizard)
    ON_COMMAND_RANGE(kCmdNavigationFirst, kCmdNavigationLast, OnBasicNavigation)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdNavigationFirst, kCmdNavigationLast, OnUpdateBasicNavigation)
    ON_COMMAND_RANGE(kCmdAutoKindFirst, kCmdAutoKindNavigation, OnAutoProcessingKind)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdAutoKindFirst, kCmdAutoKindNavigation, OnUpdateAutoProcessingKind)
    ON_COMMAND_RANGE(kCmdInputScanner, kCmdInputCloudWatch, OnInputSource)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdInputScanner, kCmdInputCloudWatch, OnUpdateInputSource)
    ON_COMMAND(kCmdTrainingStart, OnTrainingToggle)
    ON_COMMAND_RANGE(kCmdTrainingStepFirst, kCmdTrainingStepLast, OnTrainingStep)
    // Other applications (other_applications.cpp).
    ON_COMMAND_RANGE(kCmdOtherAppFirst, kCmdOtherAppLast, OnOtherApplication)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdOtherAppFirst, kCmdOtherAppLast, OnUpdateOtherApplication)
    ON_COMMAND(kCmdStartApplication, OnStartApplicationSettings)
    ON_COMMAND(kCmdTrainingEnd, OnTrainingEnd)
    ON_COMMAND(kCmdSettingsFileSave, OnSettingsFileSave)
    ON_COMMAND(kCmdSettingsFileLoad, OnSettingsFileLoad)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() {
    InitAppFolderTable();
    WorkFolders work;
    if (const CVnlOcrApp* app = GetVnlApp(); app != nullptr && app->m_bAutomation) {
        // Automation servers run side by side, one per client: each keeps
        // its pages in a work folder of its own.
        for (int server = 1; server <= kMaxAutomationServers && !m_workFolderLock; ++server) {
            work = CreateWorkFolders(true, server);
            auto lock = std::make_unique<QLockFile>(QString::fromStdString(work.path + ".lock"));
            if (lock->tryLock()) m_workFolderLock = std::move(lock);
        }
        if (!m_workFolderLock) work.complete = false;
    } else {
        work = CreateWorkFolders(false);
    }
    m_workFolderReady = work.complete && SetAppFolderPath(kFolderWork, work.path) == 1;
    m_workFolder = work.path;
    SetupDictionaryFolders();
    const std::string profile = profileFile();
    const bool firstRun = !profile.empty() && !QFileInfo::exists(QString::fromStdString(profile));
    if (!profile.empty()) InitColorSets(SettingsStore(profile, nullptr));
    LoadSettings(nullptr, kSettingsAllGroups);
    RestorePdfPasswords(m_settings);
    // The first run writes the whole profile at once, so that every setting
    // can be read (and mended) in the file from the start.
    if (firstRun) SaveSettings(nullptr, kSettingsAllGroups);
}

std::string CMainFrame::profileFile() const {
    const CWinApp* app = AfxGetApp();
    return app != nullptr ? app->GetProfileFile() : std::string();
}

SettingsEnvironment CMainFrame::settingsEnvironment() const {
    SettingsEnvironment environment;
    environment.userDataFolder = GetUserDataFolder();
    environment.programFolder = GetProgramFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    environment.documentsFolder = documents.toStdString();
    QDir().mkpath(documents);
    environment.picturesFolder = DefaultPicturesFolder();
    environment.productVersion = ProgramVersionString("ProductVersion");
    environment.fileVersion = ProgramVersionString("FileVersion");
    environment.specialBuild = ProgramVersionString("SpecialBuild");
    const CVnlOcrApp* app = GetVnlApp();
    environment.automation = app != nullptr && app->m_bAutomation;
    environment.fontInstalled = [](const std::string& face) {
        return QFontDatabase::families().contains(QString::fromStdString(face));
    };
    return environment;
}

void CMainFrame::LoadSettings(const char* file, unsigned mask) {
    m_settings.Load(SettingsStore(profileFile(), file), mask, settingsEnvironment());
}

void CMainFrame::SaveSettings(const char* file, unsigned mask) const {
    m_settings.Save(SettingsStore(profileFile(), file), mask, settingsEnvironment());
}

CMainFrame::~CMainFrame() {
    if (GetSafeHwnd() != nullptr) DestroyWindow();
}

BOOL CMainFrame::LoadFrame(UINT menuId) {
    try {
        m_commandOwners = std::make_unique<CommandOwners>(makeCommandOwners());
    } catch (const std::logic_error& clash) {
        qCritical("%s", clash.what());
        return FALSE;
    }
    if (!CMDIFrameWnd::LoadFrame(menuId)) return FALSE;
    QMainWindow* window = mainWindow();
    window->resize(kDefaultWidth, kDefaultHeight);
    m_bars = std::make_unique<MainBars>(*this);
    m_bars->restoreState();
    ShowLearningDictionaryName();
    WINDOWPLACEMENT placement{};
    if (LoadWindowPlacement(placement)) {
        const RECT& normal = placement.rcNormalPosition;
        if (normal.right > normal.left && normal.bottom > normal.top) {
            window->setGeometry(normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top);
        }
        m_showMaximized = placement.showCmd == SW_MAXIMIZE;
    }
    if (!GetVnlApp() || !GetVnlApp()->m_bAutomation) {
        DragAcceptFiles(TRUE);
        AfxInstallAccelerators(this, kIdrMainKeys);
    }
    createRecognition();
    createTaskNavigation();
    RebuildOtherAppMenu(*this);
    AddDesktopSearchMenuItems(*this);
    showCurrentPage();
    return TRUE;
}

std::vector<std::unique_ptr<CommandOwner>> CMainFrame::makeCommandOwners() {
    std::vector<std::unique_ptr<CommandOwner>> owners;
    owners.push_back(std::make_unique<ImageSaveCommands>(context()));
    owners.push_back(std::make_unique<TextSaveCommands>(context()));
    owners.push_back(std::make_unique<PatternDictionaryCommands>(context()));
    owners.push_back(std::make_unique<DesktopSearchCommands>(context()));
    owners.push_back(std::make_unique<FilingExportCommands>(context()));
    owners.push_back(std::make_unique<TransferCommands>(context(), m_transferOptions));
    owners.push_back(std::make_unique<ReadAloudCommands>(context()));
    owners.push_back(std::make_unique<DocuWorksCommands>(context()));
    owners.push_back(std::make_unique<HelpLinkCommands>(context()));
    owners.push_back(std::make_unique<WindowCommands>(context(), *this));
    auto attributeMenu = std::make_unique<AttributeMenuCommands>(context(), [this] { return !m_pages.empty(); });
    m_attributeMenu = attributeMenu.get();
    owners.push_back(std::move(attributeMenu));
    return owners;
}

BOOL CMainFrame::DestroyWindow() {
    if (QWidget* window = widget()) {
        const QRect normal = window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
        WINDOWPLACEMENT placement{};
        placement.length = kWindowPlacementLength;
        placement.showCmd = window->isMaximized() ? SW_MAXIMIZE : SW_SHOWNORMAL;
        placement.ptMinPosition = {-1, -1};
        placement.ptMaxPosition = {-1, -1};
        placement.rcNormalPosition = {normal.left(), normal.top(), normal.left() + normal.width(),
                                      normal.top() + normal.height()};
        SaveWindowPlacement(placement);
    }
    // Watching ends with the window, its log closed.
    stopFolderWatch();
    m_busyState.reset();
    // The picture window lets its page go while the page store is there, and
    // the text window its page while the text document is.
    for (const ChildKind kind : {ChildKind::Picture, ChildKind::Text}) {
        if (CMDIChildWnd* child = GetChildFrame(kind)) child->DestroyWindow();
        m_childFrames[childIndex(kind)] = nullptr;
    }
    // Their widgets go now: their views ask those parts on the way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The page list leaves its pane before the window takes the pane down.
    m_recognition.reset();
    const BOOL destroyed = CMDIFrameWnd::DestroyWindow();
    m_bars.reset();
    return destroyed;
}

void CMainFrame::SetTitleText(const char* title) {
    m_title = title != nullptr ? title : "";
    showCurrentPage();
}

void CMainFrame::ActivateFrame() {
    QWidget* window = widget();
    if (window == nullptr) return;
    if (window->isMinimized()) window->showNormal();
    if (m_showMaximized) {
        window->showMaximized();
        m_showMaximized = false;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

int CMainFrame::SetBusyMode(int mode) {
    m_busyMode = mode;
    // Watching leaves the commands to their own rules (those that must wait
    // look at the busy mode): the watch is ended by its own command.
    const bool locked = mode != kBusyIdle && mode != kBusyWatching;
    if (locked && !m_busyState) {
        m_busyState = std::make_unique<CBusyState>();
    } else if (!locked) {
        m_busyState.reset();
    }
    RecalcLayout(TRUE);
    UpdateTaskNavigation();
    return 1;
}

void CMainFrame::RegisterChildFrame(ChildKind kind, CMDIChildWnd* child) {
    m_childFrames[childIndex(kind)] = child != nullptr ? child->GetSafeHwnd() : nullptr;
}

CMDIChildWnd* CMainFrame::GetChildFrame(ChildKind kind) const {
    return dynamic_cast<CMDIChildWnd*>(CWnd::FromHandle(m_childFrames[childIndex(kind)]));
}

CMDIChildWnd* CMainFrame::GetVisibleChildFrame(ChildKind kind) const {
    CMDIChildWnd* child = GetChildFrame(kind);
    return child != nullptr && child->IsWindowVisible() ? child : nullptr;
}

QDockWidget* CMainFrame::AddPane(UINT paneId, const char* title, QWidget* content) {
    QMainWindow* window = mainWindow();
    if (window == nullptr || GetPane(paneId) != nullptr) return nullptr;
    Qt::DockWidgetArea side = Qt::RightDockWidgetArea;
    if (paneId == kIdTaskNaviPane) {
        side = Qt::LeftDockWidgetArea;
    } else if (paneId != kIdImageListPane && paneId != kIdTrainingPane) {
        return nullptr;
    }
    auto* pane = new QDockWidget(QString::fromUtf8(title), window);
    pane->setObjectName(QStringLiteral("pane%1").arg(paneId));
    pane->setWidget(content);
    window->addDockWidget(side, pane);
    pane->show();
    return pane;
}

QDockWidget* CMainFrame::GetPane(UINT paneId) const {
    const QMainWindow* window = mainWindow();
    return window != nullptr ? window->findChild<QDockWidget*>(QStringLiteral("pane%1").arg(paneId)) : nullptr;
}

void CMainFrame::PlaceNewChildWindow() {
    QWidget* window = widget();
    if (window == nullptr) return;
    // The frame may be gone before the timer fires (its widget is only
    // deleted later): window handles are never reused, so the handle tells.
    const HWND frame = GetSafeHwnd();
    QTimer::singleShot(0, window, [frame] {
        auto* self = dynamic_cast<CMainFrame*>(CWnd::FromHandle(frame));
        // The full-screen display, entered before the timer fired, keeps the
        // picture window over the whole area; leaving it puts the windows back.
        if (self == nullptr || self->IsFullScreen()) return;
        self->MDITile(MDITILE_VERTICAL);
        self->RetileWindows();
    });
}

void CMainFrame::RetileWindows() {
    CMDIChildWnd* picture = GetChildFrame(ChildKind::Picture);
    CMDIChildWnd* text = GetChildFrame(ChildKind::Text);
    if (picture == nullptr || text == nullptr || !text->IsWindowVisible()) {
        if (picture != nullptr || text != nullptr) MDITile(MDITILE_VERTICAL);
        return;
    }
    const CVnlOcrApp* app = GetVnlApp();
    const int arrangement = app != nullptr ? app->m_nSyncDisplay : 0;
    if (!picture->IsWindowVisible() || arrangement == 0 || picture->IsZoomed() || text->IsZoomed()) return;
    if (picture->IsIconic()) picture->MDIRestore();
    if (text->IsIconic()) text->MDIRestore();
    const bool pictureWasActive = MDIGetActive() == picture;
    // The window on top takes the first place (left or top).
    picture->MDIActivate();
    MDITile(arrangement == 2 ? MDITILE_HORIZONTAL : MDITILE_VERTICAL);
    CMDIChildWnd* focused = pictureWasActive ? picture : text;
    focused->MDIActivate();
    if (CWnd* view = focused->GetActiveView()) view->SetFocus();
}

void CMainFrame::OnSize(UINT type, int width, int height) {
    // The window's own resizing first.
    DefWindowProc(WM_SIZE, type, MAKELPARAM(width, height));
    if (type != SIZE_RESTORED && type != SIZE_MAXIMIZED) return;
    RetileWindows();
    if (CVnlOcrApp* app = GetVnlApp()) app->m_bRetileOnIdle = 0;
}

void CMainFrame::OnContextMenu(CWnd*, CPoint point) {
    // The toolbar choices, as the main menu's "表示" popup holds them; in
    // the full-screen display, where no bar shows, the way back instead.
    constexpr int kViewPopup = 2;
    const QString toolBarsTitle = QStringLiteral("ツールバー(&L)");
    CMenu menu;
    if (m_trainingMode) return;
    CMenu* popup = nullptr;
    if (m_fullScreen.on) {
        if (menu.LoadMenu(kIdrToolBarMenu)) popup = menu.GetSubMenu(kFullScreenPopupPosition);
    } else if (menu.LoadMenu(kIdrMainMenu)) {
        // Found by its title: the view menu's items before it vary.
        const CMenu* view = menu.GetSubMenu(kViewPopup);
        const int count = view != nullptr ? static_cast<int>(view->GetMenuItemCount()) : 0;
        for (int i = 0; i < count && popup == nullptr; ++i) {
            CMenu* sub = view->GetSubMenu(i);
            if (sub != nullptr && sub->menu()->title() == toolBarsTitle) popup = sub;
        }
    }
    if (popup != nullptr) popup->TrackPopupMenu(TPM_LEFTALIGN, point.x, point.y, this);
}

void CMainFrame::RecalcLayout(BOOL notify) {
    CMDIFrameWnd::RecalcLayout(notify);
    for (CMDIChildWnd* child : childFrames()) child->RecalcLayout(notify);
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (nCode == CN_UPDATE_COMMAND_UI && IsCommandNotBuilt(nID)) {
        // Labels and checks still follow the state; only using it waits.
        CMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        static_cast<CCmdUI*>(pExtra)->Enable(FALSE);
        return TRUE;
    }
    if (nCode == CN_COMMAND && IsCommandNotBuilt(nID)) return FALSE;
    if (pHandlerInfo == nullptr && m_commandOwners && m_commandOwners->route(nID, nCode, pExtra)) return TRUE;
    // The edit commands and the print command belong to the active window:
    // an active text window takes them before the picture window does.
    const bool textActive = MDIGetActive() != nullptr && MDIGetActive() == GetChildFrame(ChildKind::Text);
    const bool textTakes = textActive && ((nID >= kCmdEditUndo && nID <= kCmdEditSelectAll) || nID == kCmdFilePrint);
    // The picture window's commands reach it whichever window is active.
    if (IsPictureWindowCommand(nID) && pHandlerInfo == nullptr && !textTakes) {
        CMDIChildWnd* picture = GetChildFrame(ChildKind::Picture);
        if (picture != nullptr && picture->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    }
    // So do the text window's synchronised-display and display-mode commands.
    if ((nID == kCmdArrangeSideBySide || nID == kCmdArrangeTopBottom || nID == kCmdTextSimpleDisplay ||
         nID == kCmdTextLayoutDisplay || nID == kCmdTextBehindImage) &&
        pHandlerInfo == nullptr) {
        CMDIChildWnd* text = GetChildFrame(ChildKind::Text);
        if (text != nullptr && text->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    }
    return CMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (IsCommandNotBuilt(LOWORD(wParam))) {
        TellNotBuilt(GetSafeHwnd());
        return TRUE;
    }
    return CMDIFrameWnd::OnCommand(wParam, lParam);
}

void CMainFrame::OnClose() {
    // A modal dialog runs its event loop inside a call further down the
    // stack, often as a local variable parented to this window: destroying
    // the window now would delete the dialog under that call (a session's
    // end closes the window from any event loop).
    if (QApplication::activeModalWidget() != nullptr) {
        closeAfterModalDialog();
        return;
    }
    if (m_trainingMode) {
        win::messageBoxUtf8(GetSafeHwnd(), "トレーニング中は終了できません。トレーニングを終了してから、Varnelを終了してください",
                            LoadMessageString(kIdsAppTitle).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (m_closing) return;
    // A running operation owns the pages and the work folder: closing waits
    // for it.
    if (m_busyMode != kBusyIdle) return;
    // Work kept for the next start is not lost by closing: nothing to ask.
    const bool keepWork = keepsWorkState();
    if (!keepWork && !confirmClose()) return;
    m_closing = true;
    ExitFullScreen();
    removeSessionFiles();
    if (keepWork) keepWorkState();
    const CVnlOcrApp* app = GetVnlApp();
    if (m_bars && (app == nullptr || !app->m_bAutomation)) m_bars->saveState();
    if (auto* picture = dynamic_cast<picture::CChildFramePict*>(GetChildFrame(ChildKind::Picture));
        picture != nullptr && (app == nullptr || !app->m_bAutomation))
        picture->SaveBarState();
    if (auto* text = dynamic_cast<text::CChildFrameText*>(GetChildFrame(ChildKind::Text));
        text != nullptr && (app == nullptr || !app->m_bAutomation))
        text->SaveBarState();
    KeepPdfPasswords(m_settings);
    ClearPdfPasswordsWhenAsked(m_settings);
    SaveSettings(nullptr, kSettingsAllGroups);
    // The multilingual library ends; its mode is kept for the next start.
    if (m_recognition) m_recognition->EndMultilingualMode(true);
    // The exit sound plays to its end before the window goes.
    if (CVnlOcrApp* app = GetVnlApp()) app->m_soundEvent.PlayEvent(m_settings, kSoundAppExit, true);
    // Work that is not kept leaves nothing behind in the work folder.
    if (!keepWork) CleanUpWorkFolder(*this);
    DestroyWindow();
}

void CMainFrame::closeAfterModalDialog() {
    QWidget* modal = QApplication::activeModalWidget();
    // Queued: it runs once the dialog's own event loop has returned to its caller.
    const auto again = [this] {
        if (QApplication::activeModalWidget() != nullptr)
            closeAfterModalDialog();
        else
            PostMessage(WM_CLOSE);
    };
    const auto once = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection);
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        QObject::connect(dialog, &QDialog::finished, widget(), again, once);
    else
        QObject::connect(modal, &QObject::destroyed, widget(), again, once);
}

bool CMainFrame::keepsWorkState() const {
    const CVnlOcrApp* app = GetVnlApp();
    return m_settings.intValue("Settings", keys::kKeepWorkFile) != 0 && (app == nullptr || !app->m_bAutomation);
}

std::string CMainFrame::workStatePath() const { return win::joinPath(m_workFolder, m_settings.workBufFile); }

void CMainFrame::keepWorkState() {
    if (!m_recognition) return;
    // The work folder up to date: the picture's areas and the text as shown.
    if (GetChildFrame(ChildKind::Picture) != nullptr) m_recognition->StoreCurrentPage();
    m_recognition->textDocument().SavePageText();
    if (SaveWorkState(*this, workStatePath()) == 1) m_recognition->textDocument().SetModifiedFlag(false);
}

void CMainFrame::OnAppExit() { SendMessage(WM_CLOSE); }

void CMainFrame::CloseForClient() {
    if (auto* text = dynamic_cast<document::COcrTxDoc*>(GetVnlApp() != nullptr ? GetVnlApp()->GetTextDoc() : nullptr))
        text->SetModifiedFlag(false);
    m_pages.clear();
    SendMessage(WM_CLOSE);
    // A close refused while an operation runs still ends the program.
    if (GetSafeHwnd() != nullptr) PostQuitMessage(0);
}

bool CMainFrame::confirmClose() {
    CVnlOcrApp* app = GetVnlApp();
    if (app == nullptr) return true;
    // A text document asks about its own unsaved changes through the saves
    // of the workspace that owns it; images alone are lost on exit, so the
    // user is asked first.
    if (auto* text = dynamic_cast<document::COcrTxDoc*>(app->GetTextDoc());
        text != nullptr && m_recognition && text == &m_recognition->textDocument())
        return m_recognition->saveCommands().SaveModified() != 0;
    if (m_pages.empty()) return true;
    return win::messageBoxUtf8(GetSafeHwnd(), "画像が読み込まれています。終了してよろしいですか？",
                               LoadMessageString(kIdsAppTitle).c_str(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void CMainFrame::removeSessionFiles() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_workFolder, error)) {
        const std::string name = entry.path().filename().string();
        const bool temporary = name.size() > 3 && strncasecmp(name.c_str(), "vnl", 3) == 0 &&
                               (strcasecmp(entry.path().extension().c_str(), ".tmp") == 0 ||
                                strcasecmp(entry.path().extension().c_str(), ".pdf") == 0);
        if (temporary || name == "trn_call.txt") std::filesystem::remove(entry.path(), error);
    }
}

void CMainFrame::OnDropFiles(HDROP drop) {
    if (m_busyMode != kBusyIdle) return;
    CVnlOcrApp* app = GetVnlApp();
    if (app == nullptr) return;
    ClearImportedPages();
    ActivateFrame();
    const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char path[MAX_PATH] = {};
        const UINT length = DragQueryFile(drop, i, nullptr, 0);
        if (length + 1 > sizeof path) {
            std::string longPath(length + 1, '\0');
            DragQueryFile(drop, i, longPath.data(), length + 1);
            ShowPathTooLongMessage(GetSafeHwnd(), longPath.c_str(), MAX_PATH);
            continue;
        }
        DragQueryFile(drop, i, path, sizeof path);
        if (app->OpenFileByKind(path, i + 1 < count) == kInputStopped) break;
    }
    DragFinish(drop);
}

ImageFileResult CMainFrame::AddImageFile(const char* path, int sourceKind) {
    if (std::strlen(path) + 1 > MAX_PATH) {
        ShowPathTooLongMessage(GetSafeHwnd(), path, MAX_PATH);
        return ImageFileResult::Unreadable;
    }
    if (m_pages.size() >= kMaxPages) return ImageFileResult::StoreFull;
    CPICT_INFO info{};
    std::string name = path;
    info.fileName = name.data();
    if (LookImageInfo(&info) <= 0 && !lookWithOtherReader(path, &info)) {
        ShowFormattedMessage(GetSafeHwnd(), MB_OK | MB_ICONERROR, kIdsPageOpenFailed, path);
        return ImageFileResult::Unreadable;
    }
    // "デジカメ補正処理" (and the watch's camera option, which sets it while
    // watching) prepares image files as camera photographs.
    if (sourceKind == document::kSourceImageFile && m_settings.intValue("Settings", keys::kImageZidaCame) != 0)
        sourceKind = document::kSourceCamera;
    std::optional<input::PageRefusal> refusal;
    const int pageId = m_recognition ? m_recognition->AddImageFile(path, &refusal, sourceKind) : 0;
    // A cancelled page choice adds nothing and stops the files that follow.
    if (pageId == input::kPageChoiceCancelled) return ImageFileResult::Cancelled;
    // A file none of whose pages joined the store is not one of the pages.
    if (pageId <= 0) {
        switch (refusal.value_or(input::PageRefusal::Unreadable)) {
            case input::PageRefusal::RegisteredAlready: return ImageFileResult::RegisteredAlready;
            case input::PageRefusal::StoreFull: return ImageFileResult::StoreFull;
            case input::PageRefusal::Unreadable: return ImageFileResult::Unreadable;
        }
    }
    m_pages.push_back({path, info.width, info.height, info.xDpi});
    // Automation never shows pages; a user sees the new page in the picture window.
    if (pageId > 0 && (GetVnlApp() == nullptr || !GetVnlApp()->m_bAutomation) &&
        ShowPageInPictureWindow(*this, pageId)) {
        // Scanned pages have a zoom setting of their own.
        ZoomPictureForNewFile(*this, m_settings.intValue("AutoProc", sourceKind == document::kSourceScanner
                                                                         ? keys::kScanReadDispScale
                                                                         : keys::kFileReadDispScale));
        // The list marks the page the picture shows (the file's first), not
        // the last of the file's pages it took.
        CWListCtrl& list = m_recognition->pageList();
        list.ClearSelection();
        list.SelectPage(pageId);
    }
    ++m_importedPages;
    if (pageId > 0) KeepRecoveryCheckpoint(*this);
    const int count = static_cast<int>(m_pages.size());
    ShowPageNumber(count, count);
    showCurrentPage();
    return ImageFileResult::Added;
}

int CMainFrame::engineMode() const {
    const CVnlOcrApp* app = GetVnlApp();
    return app != nullptr ? app->m_nRecgEngineMode : 0;
}

void CMainFrame::showCurrentPage() {
    std::string caption = m_title;
    // The page store's current page: the one the picture window shows.
    OpenedPage page;
    document::PageEntry entry{};
    if (!m_recognition) {
        if (!m_pages.empty()) page = m_pages.back();
    } else if (m_recognition->pages().CopyPageEntry(m_recognition->pages().GetCurrentPageId(), entry)) {
        page = {entry.sourceName, entry.width, entry.height, entry.resolution};
    }
    if (!page.path.empty()) {
        caption += (caption.empty() ? "" : " - ") + std::string(FindFileNamePart(page.path.c_str()));
        if (m_bars) {
            m_bars->setMessage(QString::fromUtf8("%1  %2 × %3 ピクセル、%4 dpi")
                                     .arg(QString::fromUtf8(FindFileNamePart(page.path.c_str())))
                                     .arg(page.width)
                                     .arg(page.height)
                                     .arg(page.dpi));
            m_bars->setResolution(page.dpi);
        }
    }
    if (GetSafeHwnd() != nullptr) SetWindowText(caption.c_str());
    UpdateTaskNavigation();
}

}  // namespace varnel
