/*
 * Starts, runs and ends the application. InitInstance parses the command line, settles whether
 * another copy is running, opens the log and the profile, creates the main frame, and then either
 * starts the automation server or brings back earlier work and opens the files it was given. Files
 * also arrive from the recent list and from later starts, and are sorted by extension before the
 * main frame loads them. Requests from outside are turned away until m_bStarted is set at the end
 * of start-up. ExitInstance takes the parts down in reverse dependency: server, window, frame,
 * instance.
 */
#include "app/vnl_ocr_app.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/automation_frame.h"     // for the server's frame
#include "app/automation_server.h"
#include "app/external_programs.h"       // for StartExternalProgram
#include "app/docuworks_commands.h"   // for RefuseDocuWorksDocument
#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/shell_requests.h"
#include "app/send_to_targets.h"        // for FindRegisteredProgram, PdfViewerArguments
#include "app/single_instance.h"
#include "app/work_state.h"              // for CheckRecovery, DeleteRecoveryBackup
#include "base/command_ids.h"
#include "base/file_helpers.h"
#include "base/folders.h"
#include "base/messages.h"
#include "base/settings_keys.h"
#include "base/version_info.h"          // for ProgramVersionString
#include "document/text_document.h"      // for COcrTxDoc, a CDocument
#include "files.h"                       // for GetDiskFreeSpaceExA, win::joinPath
#include "inifile.h"                     // for the INI file settings
#include "msgbox.h"
#include "ostrane/ostrane.h"             // for SetFolderPath, ShowMessage
#include "registry.h"                    // for win::userConfigFolder
#include "res/program_resources.h"
#include "resources.h"
#include "ui/dialogs/confirm_dialogs.h"
#include "ui/picture/picture_view.h"     // for COcrDwView::ZoomCommandToReduction
#include "ui/splash_window.h"

namespace varnel {
namespace {

// Qt's own dialogs and buttons (the file dialog, Yes/No/Cancel) speak the
// program's language, Japanese, whatever the desktop's locale. Without the
// translation file (Debian's qt6-translations-l10n) they stay in English.
void installQtTranslations() {
    // Qt keeps only a pointer to an installed translator, so the object has to outlive this call.
    // Being static, it is also loaded just once.
    static QTranslator translator;
    // Qt builds the file name from the locale and tries shorter forms too, such as qtbase_ja_JP
    // and then qtbase_ja.
    static const bool loaded = translator.load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_",
                                               QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded) QCoreApplication::installTranslator(&translator);
}

constexpr UINT kTextTemplateId = 6;
constexpr UINT kPictureTemplateId = 7;
constexpr unsigned kMaxRecentFiles = 16;
constexpr unsigned kDefaultRecentFiles = 5;
constexpr unsigned kStartDiskSpaceMegabytes = 10;
constexpr unsigned long long kBytesPerMegabyte = 1024ULL * 1024ULL;
constexpr const char* kTraceLogName = "TraceLog.txt";
// 0 until the first-use training choice has been offered.
constexpr char kFirstTrainingKey[] = "FirstTrainingCheck";
constexpr char kFirstRunUpdateKey[] = "FirstRunUpdateCheck";
// The log of the run before, kept so that a run that crashed leaves its trace.
constexpr const char* kPreviousTraceLogName = "TraceLog.prev.txt";
constexpr const char* kProfileFileName = "Varnel.ini";
constexpr const char* kTraceHeader = "<<< Varnel Trace Log. >>>";
// A later start could not hand its camera medium to the running copy.
constexpr char kCameraHandOverFailed[] = "デジカメ読み込みに失敗しました。";

// The name comes from the string resources; the literal stands in when the resource is not found,
// so callers never get a null pointer.
std::string appName() {
    const char* name = AfxFindStringResource(kIdsAppName);
    return name != nullptr ? name : "Varnel";
}

// Switches begin with '-', or with '/' when no other '/' follows (so that an
// absolute path is a file, not a switch).
bool isSwitch(const std::string& argument) {
    // A lone "-" or "/" is too short to be a switch and counts as a file, as does an empty
    // argument.
    if (argument.size() < 2) return false;
    if (argument[0] == '-') return true;
    // "/p" has no second slash and is a switch; in "/home/a.png" the search from index 1 finds the
    // slash at 5, so it is a file.
    return argument[0] == '/' && argument.find('/', 1) == std::string::npos;
}

const char* boxKind(UINT type) {
    // The type also carries the button bits, so it is masked first: MB_OKCANCEL | MB_ICONQUESTION
    // gives "question".
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return "error";
    case MB_ICONWARNING: return "warning";
    case MB_ICONQUESTION: return "question";
    case MB_ICONINFORMATION: return "information";
    default: return "message";
    }
}

const char* answerName(int result) {
    switch (result) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "-";
    }
}

// Every message box goes to the trace log on one line, with the answer.
void traceMessageBox(const char* /*caption*/, const char* text, UINT type, int result) {
    CVnlOcrApp* app = GetVnlApp();
    if (app == nullptr) return;
    std::string line = std::string("Message box (") + boxKind(type) + "): " + text + " -> " + answerName(result);
    // A message may hold line breaks; they become spaces so that one box stays one log line.
    std::replace(line.begin(), line.end(), '\n', ' ');
    app->trace(line.c_str());
}

}  // namespace

// Runs before any folder or profile is known, so it only prepares the log. The file itself is
// opened by openTraceLog during InitInstance.
CVnlOcrApp::CVnlOcrApp() : CWinApp("Varnel"), m_nPictureZoomCmd(kCmdZoomFirst) {
    m_traceLog.SetHeaderLine(kTraceHeader);
    m_traceLog.SetOpenMode(CLogFileStream::OpenMode::Truncate);
    // The log has no file yet, so this line goes to m_pendingTrace and is written once the log
    // opens.
    trace("Trace start.");
    win::setMessageBoxObserver(traceMessageBox);
    // The layout library shows its own message boxes.
    ShowMessage(1);
}

CVnlOcrApp::~CVnlOcrApp() {
    // The observer goes first: a box shown after this point must not call back into an application
    // that is being destroyed.
    win::setMessageBoxObserver(nullptr);
    m_traceLog.WriteLine("Trace stop.");
    m_traceLog.CloseLog();
}

// Gives null when there is no application object or when it is of another class, which is why
// traceMessageBox checks the result.
CVnlOcrApp* GetVnlApp() { return dynamic_cast<CVnlOcrApp*>(AfxGetApp()); }

// Can be called at any time after construction. While the log is closed the lines are kept in
// memory, in order, for openTraceLog to write.
void CVnlOcrApp::trace(const char* line) {
    if (m_traceLog.IsOpen()) {
        m_traceLog.WriteLine(line);
    } else {
        m_pendingTrace.emplace_back(line);
    }
}

void CVnlOcrApp::openTraceLog() {
    // Without an application data folder the log is not opened, and the program runs on without a
    // log file.
    if (const std::string folder = GetVersionAppDataFolder(); !folder.empty()) {
        m_traceLog.SetFileName(win::joinPath(folder, kTraceLogName).c_str());
        m_traceLog.SetPreviousFileName(win::joinPath(folder, kPreviousTraceLogName).c_str());
        m_traceLog.OpenLog();
    }
    // The steps before the log could be opened go in first, in their order.
    for (const std::string& line : m_pendingTrace) m_traceLog.WriteLine(line.c_str());
    m_pendingTrace.clear();
}

// Paths are made absolute against this process's current folder. That matters when they are handed
// to a running copy, whose current folder may differ: "scan.png" given in /home/u becomes
// /home/u/scan.png. The files need not exist.
std::vector<std::string> CVnlOcrApp::fileArguments() const {
    std::vector<std::string> files;
    const std::vector<std::string>& arguments = GetArguments();
    // Argument 0 is the program itself, so the files start at 1.
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (!isSwitch(arguments[i])) files.push_back(QFileInfo(QString::fromStdString(arguments[i])).absoluteFilePath().toStdString());
    }
    return files;
}

BOOL CVnlOcrApp::InitInstance() {
    installQtTranslations();
    trace("InitCommonControls start.");
    trace("InitInstance start.");
    trace("CommandLine Parse.");
    CCommandLineInfo commandLine;
    ParseCommandLine(commandLine);
    // The || binds tighter than the ?:, so either of the two switches gives 1. The flag is set
    // this early because the splash window and the check for a running copy both depend on it.
    m_bAutomation = commandLine.m_bRunEmbedded || commandLine.m_bRunAutomated ? 1 : 0;
    ui::SplashWindow::EnableSplash(commandLine.m_bShowSplash && !m_bAutomation);

    const std::string program = GetProgramFolder();
    m_strHelpFilePath = win::joinPath(program, "vnl.chm");
    m_strManualPath = win::joinPath(program, "Vnl15_Manual.pdf");

    // Every automation client gets a program of its own.
    if (!m_bAutomation && CheckPreviousInstance() != 0) return FALSE;
    // Opened only once this start is known to go on. The log is opened in truncating mode, so a
    // second copy that opened it would wipe the log the running copy is writing.
    openTraceLog();

    trace("StdProfileSetting start.");
    SetRegistryKey("Kestrow");
    // The profile is a plain INI file that a person can read and mend.
    const std::string configFolder = win::userConfigFolder();
    // With an error_code the call reports a failure instead of throwing, and start-up goes on even
    // if the folder could not be made.
    std::error_code folderError;
    std::filesystem::create_directories(configFolder, folderError);
    // Has to come before the first profile read; the recent file count just below is already taken
    // from this file.
    SetProfileFile(win::joinPath(configFolder, kProfileFileName));
    // Read unsigned, as the profile keeps it: a negative value is large.
    const unsigned recentFiles = GetProfileInt("Settings", "nMaxMRU", kDefaultRecentFiles);
    // A stored -1 reads as 4294967295 and is cut to 16, while 0 stays 0.
    LoadStdProfileSettings(recentFiles >= kMaxRecentFiles ? kMaxRecentFiles : recentFiles);

    trace("MainFrame Init start.");
    // The documents, frames and views of the two templates come with the
    // picture and text windows; until then the templates make no documents.
    auto textTemplate = std::make_unique<CDocTemplate>(kTextTemplateId, nullptr);
    auto pictureTemplate = std::make_unique<CDocTemplate>(kPictureTemplateId, nullptr);
    // The plain pointers are taken before the moves below empty the unique_ptrs. They do not own
    // the templates; the application's template list does.
    m_pTextTemplate = textTemplate.get();
    m_pPictureTemplate = pictureTemplate.get();
    AddDocTemplate(std::move(textTemplate));
    AddDocTemplate(std::move(pictureTemplate));

    trace("MainFrame Window Creation start.");
    m_mainFrame = std::make_unique<CMainFrame>();
    // Checked before the window is loaded, because the frame needs its work folder. There is no
    // window yet, so the message has no owner.
    if (!m_mainFrame->IsWorkFolderReady()) {
        ShowFormattedMessage(nullptr, MB_OK | MB_ICONERROR, kIdsWorkFolderMissing, m_mainFrame->GetWorkFolder().c_str());
        return FALSE;
    }

    trace("DefaultScanner Setting start.");
    // The layout library gets its folders before the frame is loaded. An empty path is skipped
    // instead of being passed on.
    if (const std::string userData = GetUserDataFolder(); !userData.empty()) {
        SetFolderPath(2, userData.c_str());
        SetFolderPath(4, win::joinPath(userData, "Template").c_str());
    }
    if (const std::string appData = GetVersionAppDataFolder(); !appData.empty()) SetFolderPath(3, appData.c_str());

    // Automation loads the frame with a menu of its own; if either load fails, start-up ends here.
    if (m_bAutomation) {
        if (!m_mainFrame->LoadFrame(kIdrAutomationMenu)) return FALSE;
    } else {
        trace("MainFrame Load start.");
        if (!m_mainFrame->LoadFrame(kIdrMainMenu)) return FALSE;
    }
    // Set only after the frame has loaded. The message helpers below take their owner window from
    // m_pMainWnd and show ownerless boxes while it is null.
    m_pMainWnd = m_mainFrame.get();

    trace("MainFrame Title setting.");
    m_mainFrame->SetTitleText(appName().c_str());
    // Automation: the window stays hidden, the work folder starts empty and
    // nothing of the command line is opened.
    if (m_bAutomation) return startAutomationServer();

    trace("MainFrame Showing.");
    m_mainFrame->ActivateFrame();
    trace("MainFrame Splash start.");
    ui::SplashWindow::ShowSplashScreen(m_mainFrame->widget(), PrependProgramFolder("Splash150"),
                                       QString::fromStdString(appName()),
                                       QString::fromStdString(ProgramVersionString("ProductVersion")));
    // Done after the frame is shown, so that the warning has an owner window. With less than 10
    // megabytes free the program does not start.
    if (!CheckDiskSpace(kStartDiskSpaceMegabytes, true)) return FALSE;

    trace("Recovery Check.");
    // A checkpoint left behind means the previous run ended abnormally.
    // Without one, the work the previous run kept at its exit comes back;
    // when none is kept, the previous run's files go.
    if (CheckRecovery(*m_mainFrame) == 0) {
        const std::string kept = m_mainFrame->workStatePath();
        std::error_code error;
        // The error_code form of the test does not throw, so an unreadable path simply counts as
        // no kept work.
        if (m_mainFrame->keepsWorkState() && std::filesystem::is_regular_file(kept, error)) {
            // Restored work is checkpointed at once, so that an abnormal end from here on leaves
            // something for the next CheckRecovery to find.
            if (RestoreWorkState(*m_mainFrame, kept) == 1) SaveRecoveryBackup(*m_mainFrame);
        } else if (!m_mainFrame->keepsWorkState()) {
            CleanUpWorkFolder(*m_mainFrame);
        }
    }

    trace("Dynamic Menu.");
    // Raised only after the recovery step, when the checkpoint of the previous run has been dealt
    // with.
    m_bCheckpointsOn = 1;
    trace("CommandLine Analize.");
    const std::string arguments = "CommandLine引数 __argc = " + std::to_string(GetArguments().size()) +
                                  ", cmdInfo.m_nShellCommand = " + std::to_string(commandLine.m_nShellCommand) +
                                  ", str = " + commandLine.m_strFileName;
    trace(arguments.c_str());
    // Recovery and clean-up have to come first, so that they act on the previous run's work and
    // not on the pages opened here.
    handleCommandLine(commandLine);
    // Every user may check for updates here (the check only reports), so
    // start-up takes the road with the checks: the first-start question once,
    // which offers the training after it; later the training offer and the
    // background check.
    trace("Update Check In Admin.");
    // The command is posted, not called, so it waits in the message queue and does not hold up the
    // rest of start-up.
    if (GetSettingInt("Settings", kFirstRunUpdateKey, 0) == 0) {
        m_mainFrame->PostMessage(WM_COMMAND, kCmdUpdateCheck2, 0);
    } else {
        offerTrainingOnce();
        if (m_mainFrame->settings().intValue("Settings", keys::kAsyncUpdateCheck) != 0)
            m_mainFrame->PostMessage(WM_COMMAND, kCmdUpdateCheck3, 0);
    }
    m_soundEvent.PlayEvent(m_mainFrame->settings(), kSoundAppStart, false);
    trace("Init Instance End.");
    trace("SetupCloudTrans.");
    setupCloudTransfers();
    // Set last: until then OnDDECommand drops its commands and TakeHandOver answers Busy, so a
    // file sent while a start-up dialog is open cannot reach a half-prepared program.
    m_bStarted = 1;
    return TRUE;
}

// Takes the place of the second half of InitInstance. There is no recovery check: the work folder
// is emptied whatever the previous run left in it.
BOOL CVnlOcrApp::startAutomationServer() {
    CleanUpWorkFolder(*m_mainFrame);
    // The server works on the main frame's context, so the frame has to outlive it; ExitInstance
    // therefore resets m_automation first.
    m_automation = std::make_unique<AutomationServer>(*this, m_mainFrame->context(), MakeAutomationFrame(*m_mainFrame));
    QString error;
    if (!m_automation->start(error)) {
        const std::string line = "Automation server not started: " + error.toStdString();
        trace(line.c_str());
        // The window is hidden, so the reason goes to the error output as well as to the log.
        std::fprintf(stderr, "varnel: %s\n", line.c_str());
        m_automation.reset();
        return FALSE;
    }
    trace("Automation server started.");
    m_bStarted = 1;
    return TRUE;
}

void CVnlOcrApp::setupCloudTransfers() {
    m_cloudPlugins.Setup(GetProgramFolder());
    // The chosen cloud service stays when its plug-in is there; otherwise
    // the first service that has one takes its place, or none (-1).
    SettingsProfile& settings = m_mainFrame->settings();
    // The setting holds a service number, not a plug-in slot, which is why the slot found below
    // goes through ServiceOfSlot before it is stored.
    if (m_cloudPlugins.HasService(settings.intValue("Settings", keys::kCloudKinds))) return;
    const int slot = m_cloudPlugins.GetFirstCloudService();
    settings.setIntValue("Settings", keys::kCloudKinds, slot >= 0 ? CloudPlugins::ServiceOfSlot(slot) : -1);
}

void CVnlOcrApp::offerTrainingOnce() {
    if (GetSettingInt("Settings", kFirstTrainingKey, 0) != 0) return;
    // Marked first, so that the offer never comes back, whatever the answer.
    WriteSettingInt("Settings", kFirstTrainingKey, 1);
    m_mainFrame->ShowTrainingChoice();
}

void CVnlOcrApp::handleCommandLine(const CCommandLineInfo& info) {
    // A start without files leaves the pages alone, so work that was just restored stays on the
    // screen.
    if (info.m_nShellCommand != CCommandLineInfo::FileOpen) return;
    // Called once before the loop and not for each file, so that several files given together are
    // all kept.
    m_mainFrame->ClearImportedPages();
    const std::vector<std::string> files = fileArguments();
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string argument = "__argc = " + std::to_string(GetArguments().size()) +
                                     ", i = " + std::to_string(i + 1) + ", str = " + files[i];
        trace(argument.c_str());
        // A camera medium is imported on its own: the files after it wait
        // for another start.
        if (IsCameraArgument(files[i])) {
            m_mainFrame->ImportCameraMedium(CameraRootOfArgument(files[i]));
            break;
        }
        // Only a stop ends the loop. With three files of which the second is unreadable, the
        // result is kInputFailed and the third is still opened; if the user cancels at the second,
        // the third is left out.
        if (OpenFileByKind(files[i], files.size() > 1) == kInputStopped) break;
    }
}

// Boils the different results down to three: done, failed for this file alone, or stopped, which
// also ends a series of files.
int CVnlOcrApp::OpenFileByKind(const std::string& path, bool moreFollow) {
    switch (GetFileKindByExtension(path.c_str())) {
        case kInputBmp:
        case kInputTiff:
        case kInputJpeg:
        case kInputPng:
        case kInputPcx: {
            const ImageFileResult result = m_mainFrame->AddImageFile(path.c_str());
            // Only an image that was really added goes into the recent list; one that is
            // registered already or unreadable does not.
            if (result == ImageFileResult::Added) AddToRecentFileList(path.c_str());
            switch (result) {
            case ImageFileResult::Added: return kInputDone;
            case ImageFileResult::Cancelled:
            // A cancel or a full store would meet the next file too, so both stop the series. The
            // two cases below concern this file only, and the next one may still succeed.
            case ImageFileResult::StoreFull: return kInputStopped;
            case ImageFileResult::RegisteredAlready:
            case ImageFileResult::Unreadable: return kInputFailed;
            }
            return kInputFailed;
        }
        case kInputPdf:
            // The frame's result is passed on as a plain number, so its values have to agree with
            // the kInput codes that the callers compare with.
            return static_cast<int>(m_mainFrame->LoadPdfPages(path, moreFollow));
        case kInputDocuWorks:
            RefuseDocuWorksDocument(path);
            return kInputFailed;
        case kInputWorkFile:
            switch (m_mainFrame->ReadWorkFile(path, true)) {
            case CMainFrame::kWorkFileRead: return kInputDone;
            case CMainFrame::kWorkFileStopped: return kInputStopped;
            default: return kInputFailed;
            }
        default:
            ShowFormattedMessage(m_mainFrame->GetSafeHwnd(), MB_OK | MB_ICONERROR, kIdsUnsupportedFile, path.c_str());
            return kInputFailed;
    }
}

void CVnlOcrApp::OpenRecentFile(UINT id) {
    // An id below the first one wraps round to a huge entry, so the single bound below catches ids
    // on both sides of the range.
    const std::size_t entry = id - kCmdRecentFileFirst;
    if (m_mainFrame == nullptr || entry >= GetRecentFiles().size()) return;
    m_mainFrame->ClearImportedPages();
    // A copy, not a reference: removing the entry, or adding an image to the list while it is
    // opened, changes the list the path comes from.
    const std::string path = GetRecentFiles()[entry];
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        ShowFormattedMessage(m_mainFrame->GetSafeHwnd(), MB_OK | MB_ICONEXCLAMATION, kIdsRecentFileMissing,
                             path.c_str());
        // The entry of a missing file is dropped after the message, so the user is told about it
        // once.
        RemoveRecentFile(entry);
        return;
    }
    OpenFileByKind(path, false);
}

namespace {

// What a later start says of each file it handed over (a string id).
UINT handOverMessageOf(HandOverAnswer answer) {
    switch (answer) {
        case HandOverAnswer::Done: return kIdsHandOverAdded;
        case HandOverAnswer::RegisteredAlready: return kIdsHandOverRegistered;
        case HandOverAnswer::Unreadable: return kIdsHandOverUnreadable;
        case HandOverAnswer::Cancelled: return kIdsHandOverCancelled;
        case HandOverAnswer::Busy: return kIdsHandOverBusy;
        // Shares the general "not opened" message with any value outside the enum.
        case HandOverAnswer::NotDone: break;
    }
    return kIdsHandOverNotOpened;
}

// The application name and a message of it about one file.
std::string handOverLine(const std::string& appName, UINT stringId, const std::string& path) {
    const std::string format = LoadMessageString(stringId);
    // The path is put in by hand, not by a printf call, so a percent sign in a file name does no
    // harm. Only the first %s is replaced, and at + 2 skips its two characters: "[%s] ok" with
    // /a.png gives "[/a.png] ok". A string without %s is used as it stands.
    const std::size_t at = format.find("%s");
    return appName + (at == std::string::npos ? format : format.substr(0, at) + path + format.substr(at + 2));
}

}  // namespace

// Returns 0 when this start should go on and 1 when it has passed its work to the running copy and
// should end.
int CVnlOcrApp::CheckPreviousInstance() {
    m_instance = std::make_unique<SingleInstance>();
    switch (m_instance->claim()) {
        // If it cannot be settled who was first, the program starts anyway, but without the
        // callbacks that take requests from later starts.
        case SingleInstance::Role::Failed:
            return 0;
        case SingleInstance::Role::First:
            // Requests can arrive from here on, long before the main frame exists. TakeHandOver
            // therefore checks m_bStarted, and the activation below checks m_mainFrame.
            m_instance->onRequest = [this](const std::string& request) { return TakeHandOver(request); };
            m_instance->onActivate = [this] {
                if (m_mainFrame) m_mainFrame->ActivateFrame();
            };
            return 0;
        case SingleInstance::Role::Second:
            break;
    }
    // The files go to the running copy, which opens them; this start says
    // what became of each. A start without files only brings the running
    // copy forward and says that it runs.
    const std::vector<std::string> files = fileArguments();
    // One camera medium among the arguments takes over the whole start; only the medium is handed
    // over then.
    const auto camera = std::find_if(files.begin(), files.end(), IsCameraArgument);
    if (camera != files.end()) return handCameraOver(CameraRootOfArgument(*camera));
    std::vector<std::string> requests;
    for (const std::string& file : files) requests.push_back(MakeOpenRequest(file));
    std::vector<HandOverAnswer> answers;
    // Answers come in the order of the requests, one for each, so answers[i] belongs to files[i].
    // With no files the list is empty and the call only brings the running copy forward.
    const bool handedOver = m_instance->sendRequests(requests, &answers);
    // The link to the running copy is let go before the box below, which may wait a long time for
    // the user.
    m_instance.reset();
    std::string text;
    bool allAdded = handedOver;
    if (files.empty()) {
        text = appName() + LoadMessageString(kIdsAlreadyRunning);
    } else {
        for (std::size_t i = 0; i < files.size(); ++i) {
            // The answers are read only when the hand-over worked; otherwise the list may be
            // shorter than the files.
            const HandOverAnswer answer = handedOver ? answers[i] : HandOverAnswer::NotDone;
            // One file that was not added is enough to change the icon: with Done, Unreadable,
            // Done the box lists all three files and shows the exclamation mark.
            allAdded = allAdded && answer == HandOverAnswer::Done;
            if (!text.empty()) text += "\n\n";
            text += handOverLine(appName(), handedOver ? handOverMessageOf(answer) : kIdsHandOverFailed, files[i]);
        }
    }
    const std::string caption = LoadMessageString(kIdsAppTitle);
    if (!m_bAutomation)
        win::messageBoxUtf8(nullptr, text.c_str(), caption.c_str(),
                            MB_OK | (allAdded || files.empty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
    return 1;
}

int CVnlOcrApp::handCameraOver(const std::string& root) {
    std::vector<HandOverAnswer> answers;
    // One request means one answer. The test below looks at handedOver first, so front() is not
    // called on a list that a failed hand-over left empty.
    const bool handedOver = m_instance->sendRequests({MakeCameraRequest(root)}, &answers);
    m_instance.reset();
    // The running copy shows the import itself; only a failure is said here.
    if (!(handedOver && answers.front() == HandOverAnswer::Done) && !m_bAutomation)
        win::messageBoxUtf8(nullptr, kCameraHandOverFailed, LoadMessageString(kIdsAppTitle).c_str(),
                            MB_OK | MB_ICONEXCLAMATION);
    return 1;
}

BOOL CVnlOcrApp::OnDDECommand(LPTSTR command) {
    // TRUE marks the command as dealt with. During start-up or a long operation it is dropped, not
    // queued, because opening a file would change pages that are in use.
    if (!m_bStarted || (m_mainFrame && m_mainFrame->GetBusyMode() != kBusyIdle)) return TRUE;
    const ShellRequest request = ParseShellRequest(command);
    switch (request.kind) {
        case ShellRequestKind::Other:
            return CWinApp::OnDDECommand(command);
        case ShellRequestKind::Malformed:
        case ShellRequestKind::Print:
        case ShellRequestKind::PrintTo:
            // Printing from the shell is not offered, so these requests are refused like malformed
            // ones.
            return FALSE;
        case ShellRequestKind::Open:
            break;
    }
    // The detailed answer is dropped here; a DDE sender gets TRUE whatever became of the file.
    openRequestedFile(request.fileName);
    return TRUE;
}

// The counterpart of CheckPreviousInstance: runs in the first copy for each request of a later
// start, and its answer picks the message shown there.
HandOverAnswer CVnlOcrApp::TakeHandOver(const std::string& request) {
    if (!m_bStarted || (m_mainFrame && m_mainFrame->GetBusyMode() != kBusyIdle)) return HandOverAnswer::Busy;
    const ShellRequest parsed = ParseShellRequest(request.c_str());
    // The text is tried as an open request first. Any other kind goes on to the camera parser, and
    // what that does not accept is answered with NotDone.
    if (parsed.kind == ShellRequestKind::Open) return openRequestedFile(parsed.fileName);
    const CameraRequest camera = ParseCameraRequest(request);
    if (camera.check != CameraRequestCheck::Accepted) return HandOverAnswer::NotDone;
    m_mainFrame->ImportCameraMedium(camera.root);
    // Done means that the import was taken on, not that pictures came in; the import's own result
    // is not looked at.
    return HandOverAnswer::Done;
}

// Opens one file for another process and says what became of it. The frame comes forward first, so
// that any question the file raises is seen.
HandOverAnswer CVnlOcrApp::openRequestedFile(const std::string& path) {
    m_mainFrame->ActivateFrame();
    m_mainFrame->ClearImportedPages();
    switch (GetFileKindByExtension(path.c_str())) {
        case kInputBmp:
        case kInputTiff:
        case kInputJpeg:
        case kInputPng:
        case kInputPcx:
            // Images go straight to the frame, because OpenFileByKind turns both "registered
            // already" and "unreadable" into kInputFailed, and the later start has a message for
            // each.
            switch (m_mainFrame->AddImageFile(path.c_str())) {
                case ImageFileResult::Added: return HandOverAnswer::Done;
                case ImageFileResult::RegisteredAlready: return HandOverAnswer::RegisteredAlready;
                case ImageFileResult::Unreadable: return HandOverAnswer::Unreadable;
                case ImageFileResult::Cancelled: return HandOverAnswer::Cancelled;
                case ImageFileResult::StoreFull: return HandOverAnswer::NotDone;
            }
            return HandOverAnswer::NotDone;
        case kInputPdf:
            switch (OpenFileByKind(path, false)) {
                case kInputDone: return HandOverAnswer::Done;
                case kInputStopped: return HandOverAnswer::Cancelled;
                // A PDF or work file has only three outcomes, so every failure is reported as
                // unreadable.
                default: return HandOverAnswer::Unreadable;
            }
        case kInputWorkFile:
            switch (OpenFileByKind(path, false)) {
                case kInputDone: return HandOverAnswer::Done;
                case kInputStopped: return HandOverAnswer::Cancelled;
                default: return HandOverAnswer::Unreadable;
            }
        default:
            // No box is shown here for an unsupported kind; the start that sent the file tells the
            // user.
            return HandOverAnswer::NotDone;
    }
}

BOOL CVnlOcrApp::OnIdle(LONG count) {
    // While the base class still has idle work, the steps below wait for a later round.
    if (CWinApp::OnIdle(count)) return TRUE;
    // Retiling waits for idle time, so several requests made while messages are handled lead to
    // one retile.
    if (m_bRetileOnIdle && m_mainFrame && m_mainFrame->GetSafeHwnd() != nullptr) m_mainFrame->RetileWindows();
    m_bRetileOnIdle = 0;
    if (m_mainFrame && m_mainFrame->GetSafeHwnd() != nullptr) m_mainFrame->UpdateTaskNavigation();
    // FALSE ends the idle rounds until new messages arrive.
    return FALSE;
}

// Also has to cope with a start that was given up early, for example by a second copy, when no
// main frame was ever made; hence the checks.
int CVnlOcrApp::ExitInstance() {
    m_automation.reset();
    // An orderly end removes the checkpoint, so one found at the next start means a run that ended
    // abnormally.
    if (m_mainFrame) DeleteRecoveryBackup(*m_mainFrame);
    CloseAllDocuments();
    if (m_mainFrame && m_mainFrame->GetSafeHwnd() != nullptr) m_mainFrame->DestroyWindow();
    // The window's widgets go now, while the frame that their views ask on
    // their way out still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Points into the frame that the next line destroys, so it is cleared first.
    m_pMainWnd = nullptr;
    m_mainFrame.reset();
    FreeAppFolderTable();
    m_instance.reset();
    return CWinApp::ExitInstance();
}

// Without an INI file name the setting comes from the program's own profile, otherwise from the
// named file. The four functions here all choose this way.
int CVnlOcrApp::GetSettingInt(const char* section, const char* key, int defaultValue, const char* iniFile) const {
    if (iniFile == nullptr) return static_cast<int>(GetProfileInt(section, key, defaultValue));
    // The INI call takes its default as text. The longest int, -2147483648, needs 11 characters
    // and the closing zero, so 16 are enough.
    char defaultText[16];
    std::snprintf(defaultText, sizeof defaultText, "%d", defaultValue);
    char value[MAX_PATH];
    GetPrivateProfileStringA(section, key, defaultText, value, sizeof value, iniFile);
    // A value that is there but does not begin with a number reads as 0, not as the default.
    return std::atoi(value);
}

BOOL CVnlOcrApp::WriteSettingInt(const char* section, const char* key, int value, const char* iniFile) {
    if (iniFile == nullptr) return WriteProfileInt(section, key, value);
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return WritePrivateProfileStringA(section, key, text, iniFile);
}

std::string CVnlOcrApp::GetSettingString(const char* section, const char* key, const char* defaultValue,
                                         const char* iniFile) const {
    if (iniFile == nullptr) return GetProfileString(section, key, defaultValue);
    // Values from a named INI file are cut to MAX_PATH - 1 characters.
    char value[MAX_PATH];
    GetPrivateProfileStringA(section, key, defaultValue, value, sizeof value, iniFile);
    return value;
}

BOOL CVnlOcrApp::WriteSettingString(const char* section, const char* key, const char* value, const char* iniFile) {
    if (iniFile == nullptr) return WriteProfileString(section, key, value);
    return WritePrivateProfileStringA(section, key, value, iniFile);
}

// Returns 0 only when space is known to be short. If the system cannot tell the free space the
// answer is 1, so a failed query does not keep the program from starting.
int CVnlOcrApp::CheckDiskSpace(unsigned megabytes, bool showMessage) {
    std::string work = GetAppFolderPath(kFolderWork);
    if (work.empty()) work = "/";
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExA(work.c_str(), &available, nullptr, nullptr)) return 1;
    // Exactly the amount asked for is enough: 10 megabytes are 10 * 1048576 = 10485760 bytes.
    if (available.QuadPart >= static_cast<unsigned long long>(megabytes) * kBytesPerMegabyte) return 1;
    // The flags only decide whether the user is told; the result is 0 either way.
    if (showMessage && m_bShowMessage) {
        const std::string text = LoadMessageString(kIdsDiskSpaceLow, 512);
        const std::string caption = LoadMessageString(kIdsAppTitle);
        win::messageBoxUtf8(m_pMainWnd != nullptr ? m_pMainWnd->GetSafeHwnd() : nullptr, text.c_str(),
                            caption.c_str(), MB_OK | MB_ICONERROR);
    }
    return 0;
}

void CVnlOcrApp::ShowMessageWithHelp(const char* message, const char* topic) {
    CAlertWithHelp box(m_pMainWnd);
    box.m_strMessage = message != nullptr ? message : "";
    // The topic is put straight behind the help file's path, so it has to bring its own separator.
    // Without a topic the help file alone is named.
    box.m_strHelpTopic = m_strHelpFilePath + (topic != nullptr ? topic : "");
    box.DoModal();
}

// Returns 0 when a viewer was started and a negative code otherwise; each failure has already been
// shown to the user.
int CVnlOcrApp::OpenManualAtPage(const char* manualPath, int page) {
    constexpr int kManualMissing = -1, kViewerFailed = -2, kViewerUnreachable = -3;
    const std::string caption = LoadMessageString(kIdsAppTitle);
    const HWND owner = m_pMainWnd != nullptr ? m_pMainWnd->GetSafeHwnd() : nullptr;
    if (manualPath == nullptr || !QFileInfo(QString::fromUtf8(manualPath)).isFile()) {
        win::messageBoxUtf8(owner, "PDFファイルがありません。", caption.c_str(), MB_OK | MB_ICONWARNING);
        return kManualMissing;
    }
    // The desktop's PDF viewer, told the page where it takes one; without
    // a registered viewer the desktop opens the file at its first page.
    RegisteredProgram viewer;
    // Once a registered viewer is found there is no second try: if it does not start, the desktop
    // is not asked instead.
    if (FindRegisteredProgram(".pdf", viewer)) {
        if (StartExternalProgram(viewer.path, PdfViewerArguments(viewer.path, manualPath, page))) return 0;
        win::messageBoxUtf8(owner,
                            "Adobe Readerにアクセスできません。\nAdobe Readerがインストールされてない場合は、"
                            "インストールしてください。",
                            caption.c_str(), MB_OK | MB_ICONWARNING);
        return kViewerUnreachable;
    }
    // The page number is not used on this road.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromUtf8(manualPath)))) {
        win::messageBoxUtf8(owner,
                            "PDFファイルを開けません。\nAdobe Readerがインストールされてない場合は、"
                            "インストールしてください。",
                            caption.c_str(), MB_OK | MB_ICONWARNING);
        return kViewerFailed;
    }
    return 0;
}

namespace {

CDocument* firstDocument(const CDocTemplate* docTemplate) {
    // The template pointers are set in InitInstance, and the getters below may be called before
    // that.
    if (docTemplate == nullptr) return nullptr;
    // GetNextDoc moves the position on, so it needs a variable of its own.
    POSITION position = docTemplate->GetFirstDocPosition();
    return docTemplate->GetNextDoc(position);
}

}  // namespace

CDocument* CVnlOcrApp::GetPictureDoc() const { return firstDocument(m_pPictureTemplate); }

CDocument* CVnlOcrApp::GetTextDoc() const {
    // The text document is the recognition workspace's; it is open while
    // the text window that shows it exists (shown or hidden).
    if (m_mainFrame == nullptr || m_mainFrame->GetChildFrame(ChildKind::Text) == nullptr) return nullptr;
    recognition::RecognitionWorkspace* workspace = m_mainFrame->GetRecognition();
    // The document belongs to the workspace; callers must not delete it or keep the pointer beyond
    // the workspace.
    return workspace != nullptr ? &workspace->textDocument() : nullptr;
}

int CVnlOcrApp::GetPictureZoomDivisor() const {
    // The zoom is stored as a menu command, and the divisor is worked out from it at each call, so
    // the two cannot drift apart.
    return picture::COcrDwView::ZoomCommandToReduction(m_nPictureZoomCmd);
}

// Null until InitInstance has made the frame and again once ExitInstance has destroyed it.
CMainFrame* CVnlOcrApp::GetMainFrame() const { return m_mainFrame.get(); }

bool CVnlOcrApp::QuestionsSeen() const {
    if (m_bShowMessage == 0) return false;
    // In automation the window starts hidden, and a question would wait for an answer nobody can
    // give; it counts as seen only once the window is visible.
    return !m_bAutomation || (m_mainFrame && m_mainFrame->IsWindowVisible());
}

}  // namespace varnel
