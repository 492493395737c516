/*
 * Implements the application object on top of Qt: start, message loop with idle calls, quitting,
 * command line, stored settings, recent files and document templates. AfxWinMain creates the
 * QApplication, hands the arguments to the registered CWinApp, and calls InitInstance and then
 * Run. Run keeps an IdleDriver alive for as long as the Qt loop runs and finishes through
 * ExitInstance. Settings go to an INI file when one is set and otherwise to the registry key built
 * by SetRegistryKey, and the recent file list is stored through the same calls.
 */
#include "winapp.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "commandactions.h"
#include "inifile.h"
#include "registry.h"
#include "messagequeue.h"
#include "messagewidget.h"
#include "wnd.h"

namespace {

// Set by the first CWinApp constructed and cleared when that object is destroyed; not owned here.
CWinApp* g_app = nullptr;

// The quit a program posts ends the application's message loop (Run). Until
// that loop runs (the program driven by its host after InitInstance, as when
// it is started again in one process) the quit waits for it, as a quit
// message waits in the queue: ending the toolkit's loops at once would leave
// them ended for the rest of the process, and every later modal dialog would
// return at once without being shown.
bool g_loopRunning = false;
// Remembers only that a quit was posted, not its exit code. Run clears it when it acts on it.
bool g_quitWaiting = false;

}  // namespace

// Calls OnIdle when the event loop is about to wait: once per pass, with a
// count that grows while OnIdle asks for more and starts again at 0 after
// input, a posted message or a window timer.
class IdleDriver : public QObject {
public:
    explicit IdleDriver(CWinApp* app) : m_app(app)
    {
        // A filter on the application object sees events for every object of the main thread, not
        // just for one window.
        qApp->installEventFilter(this);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                &IdleDriver::scheduleIdle);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (wakesIdle(watched, event)) {
            m_active = true;
            m_count = 0;
        }
        // Only watches; returning true would keep the event from its receiver.
        return false;
    }

private:
    static bool wakesIdle(QObject* watched, QEvent* event)
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            return true;
        case QEvent::Timer:
            // Only timers delivered to a MessageTarget count. Other Qt timers run without starting
            // a new idle round.
            return dynamic_cast<MessageTarget*>(watched) != nullptr;
        default:
            return isPostedMessage(event);
        }
    }

    void scheduleIdle()
    {
        // The pending flag allows one queued idle call at a time, even if the dispatcher reports
        // several waits before it runs.
        if (!m_active || m_pending)
            return;
        m_pending = true;
        // The zero timer keeps the loop from sleeping, so after each call the loop comes back to
        // scheduleIdle until OnIdle returns FALSE. With this object as context, a queued call is
        // dropped when the driver is destroyed.
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            // OnIdle gets the count before it is raised. CWinApp::OnIdle returns TRUE for 0 and
            // FALSE for 1, so a plain application gets two calls for each round.
            if (m_active && !m_app->OnIdle(m_count++))
                m_active = false;
        });
    }

    CWinApp* m_app;
    // Starts true, so the first round runs without waiting for input.
    bool m_active = true;
    bool m_pending = false;
    LONG m_count = 0;
};

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR appName) : m_pszAppName(appName)
{
    if (g_app)
        qWarning("CWinApp: a second application object; the first stays the application");
    else
        g_app = this;
}

CWinApp::~CWinApp()
{
    // A second application object never became g_app, so its end must not unregister the first.
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

int CWinApp::Run()
{
    if (!qApp) {
        qWarning("CWinApp::Run: no QApplication");
        return ExitInstance();
    }
    // The program ends when its main window goes, not when the last window hides.
    qApp->setQuitOnLastWindowClosed(false);
    // A quit came before the loop existed. It is used up here, so this Run ends without entering
    // the loop and a later Run starts normally.
    if (g_quitWaiting) {
        g_quitWaiting = false;
        return ExitInstance();
    }
    // Needs a live event dispatcher, so it is made after the check for qApp.
    m_idle = std::make_unique<IdleDriver>(this);
    // Set only around exec(), because PostQuitMessage uses it to choose between ending the loop
    // and leaving a waiting quit.
    g_loopRunning = true;
    QApplication::exec();
    g_loopRunning = false;
    m_idle.reset();
    // The result of Run comes from ExitInstance; what exec() returned is not used.
    return ExitInstance();
}

// Commands are updated once for each round, at count 0. An override that leaves out the base call
// also leaves out this update.
BOOL CWinApp::OnIdle(LONG count)
{
    if (count == 0)
        updateIdleCommands();
    return count < 1;
}

// Handles one argument, its prefix already removed when flag is set. The first plain argument is
// the file, and a second one counts only after "pt", as the printer; further ones are ignored, as
// are unknown switches.
void CCommandLineInfo::ParseParam(LPCTSTR param, BOOL flag, BOOL)
{
    if (!flag) {
        if (m_strFileName.empty()) {
            m_strFileName = param;
            // Only the default command changes, so "-p a.tif" still prints instead of opening.
            if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
        } else if (m_nShellCommand == FilePrintTo && m_strPrinterName.empty()) {
            m_strPrinterName = param;
        }
        return;
    }
    if (strcasecmp(param, "Embedding") == 0) {
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    } else if (strcasecmp(param, "Automation") == 0) {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    } else if (strcasecmp(param, "dde") == 0) {
        m_nShellCommand = FileDDE;
    } else if (strcasecmp(param, "p") == 0) {
        m_nShellCommand = FilePrint;
    } else if (strcasecmp(param, "pt") == 0) {
        m_nShellCommand = FilePrintTo;
    } else if (strcasecmp(param, "nologo") == 0) {
        m_bShowSplash = FALSE;
    } else if (strcasecmp(param, "Register") == 0 || strcasecmp(param, "Regserver") == 0) {
        m_nShellCommand = AppRegister;
    } else if (strcasecmp(param, "Unregister") == 0 || strcasecmp(param, "Unregserver") == 0) {
        m_nShellCommand = AppUnregister;
    }
}

void CWinApp::SetCommandLine(int argc, char** argv)
{
    // A negative argc is treated as 0 and gives an empty list.
    m_arguments.assign(argv, argv + std::max(argc, 0));
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    for (size_t i = 1; i < m_arguments.size(); ++i) {
        const std::string& argument = m_arguments[i];
        // A switch has a prefix, at least one more character and no further slash. So
        // "/automation" is a switch, while "/home/u/scan.tif" has a second slash and is a file,
        // and a lone "-" is a plain argument.
        const bool flag = argument.size() > 1 && (argument[0] == '-' || argument[0] == '/') &&
                          argument.find('/', 1) == std::string::npos;
        info.ParseParam(flag ? argument.c_str() + 1 : argument.c_str(), flag, i + 1 == m_arguments.size());
    }
}

BOOL CWinApp::OnDDECommand(LPTSTR)
{
    return FALSE;
}

void CWinApp::SetRegistryKey(LPCTSTR company)
{
    // With either name missing the key stays as it was. While it is empty, registry reads return
    // their defaults and writes return FALSE.
    if (company == nullptr || m_pszAppName == nullptr) return;
    m_profileKey = std::string("Software\\") + company + "\\" + m_pszAppName;
}

namespace {

// Longest profile text read from an INI profile, with its terminator.
constexpr DWORD kProfileTextBytes = 4096;

// The profile section's key, opened for access; nullptr when missing.
HKEY openSection(const std::string& profileKey, LPCTSTR section, REGSAM access, bool create)
{
    if (profileKey.empty() || section == nullptr) return nullptr;
    const std::string path = profileKey + "\\" + section;
    HKEY key = nullptr;
    // Writers create the section; readers only open it, so looking up a value leaves no empty key
    // behind. The caller closes the returned key.
    const LSTATUS status = create ? RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, access, nullptr,
                                                    &key, nullptr)
                                  : RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, access, &key);
    return status == ERROR_SUCCESS ? key : nullptr;
}

}  // namespace

// Falls back to the default when the section or entry is missing or holds something other than a
// DWORD. The result is unsigned, so a default of -1 comes back as 4294967295.
UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue) const
{
    if (!m_profileFile.empty())
        return GetPrivateProfileIntA(section, entry, defaultValue, m_profileFile.c_str());
    HKEY key = openSection(m_profileKey, section, KEY_READ, false);
    if (key == nullptr) return static_cast<UINT>(defaultValue);
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = REG_NONE;
    const LSTATUS status = RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_DWORD ? value : static_cast<UINT>(defaultValue);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value)
{
    // An INI file holds text only, so the number is written in decimal.
    if (!m_profileFile.empty())
        return WritePrivateProfileStringA(section, entry, std::to_string(value).c_str(), m_profileFile.c_str());
    HKEY key = openSection(m_profileKey, section, KEY_WRITE, true);
    if (key == nullptr) return FALSE;
    const auto data = static_cast<DWORD>(value);
    const LSTATUS status =
        RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

std::string CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue) const
{
    // A null default is read as an empty text, since std::string cannot be built from a null
    // pointer.
    const std::string fallback = defaultValue != nullptr ? defaultValue : "";
    if (!m_profileFile.empty()) {
        char value[kProfileTextBytes] = {};
        GetPrivateProfileStringA(section, entry, fallback.c_str(), value, sizeof value, m_profileFile.c_str());
        return value;
    }
    HKEY key = openSection(m_profileKey, section, KEY_READ, false);
    if (key == nullptr) return fallback;
    DWORD size = 0;
    DWORD type = REG_NONE;
    std::string value;
    // The first query asks only for type and size, so that the buffer can be made to fit before
    // the second one reads the data.
    LSTATUS status = RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size);
    if (status == ERROR_SUCCESS && type == REG_SZ) {
        value.resize(size);
        status = RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(value.data()), &size);
        // The stored size includes the terminator: "abc" is read as 4 bytes and cut back to length
        // 3.
        value.resize(std::strlen(value.c_str()));
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_SZ ? value : fallback;
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    if (!m_profileFile.empty())
        return WritePrivateProfileStringA(section, entry, value, m_profileFile.c_str());
    HKEY key = openSection(m_profileKey, section, KEY_WRITE, true);
    if (key == nullptr) return FALSE;
    // The terminator is stored with the text, hence the length plus one.
    const LSTATUS status = value == nullptr ? RegDeleteValueA(key, entry)
                                            : RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                                             static_cast<DWORD>(std::strlen(value) + 1));
    RegCloseKey(key);
    // Deleting an entry that does not exist counts as success, because the wanted state is
    // reached.
    return status == ERROR_SUCCESS || (value == nullptr && status == ERROR_FILE_NOT_FOUND);
}

namespace {

constexpr const char* kRecentFileSection = "Recent File List";

std::string recentFileEntry(std::size_t index)
{
    // Entries are numbered from 1, so index 0 is stored as "File1".
    return "File" + std::to_string(index + 1);
}

// A menu item's text keeps an '&' of the path as a plain character.
std::string menuText(const std::string& path)
{
    // Doubles each '&', so "a&b" becomes "a&&b" and the menu does not take the b as a shortcut.
    std::string text;
    for (const char c : path) {
        if (c == '&')
            text += '&';
        text += c;
    }
    return text;
}

}  // namespace

// Replaces the list in memory with the stored one. SetRegistryKey has to come first when the
// registry is used, or every slot reads as empty.
void CWinApp::LoadStdProfileSettings(UINT maxRecentFiles)
{
    m_nMaxRecentFiles = maxRecentFiles;
    m_recentFiles.clear();
    for (std::size_t i = 0; i < m_nMaxRecentFiles; ++i) {
        const std::string path = GetProfileString(kRecentFileSection, recentFileEntry(i).c_str(), "");
        // Empty slots and repeated paths are skipped rather than ending the read, so a gap does
        // not hide later files.
        if (!path.empty() && std::find(m_recentFiles.begin(), m_recentFiles.end(), path) == m_recentFiles.end())
            m_recentFiles.push_back(path);
    }
}

void CWinApp::saveRecentFiles()
{
    // Goes through every slot up to the limit. With a limit of 4 and two files, File3 and File4
    // get null and are deleted, so removed files do not come back at the next load.
    for (std::size_t i = 0; i < m_nMaxRecentFiles; ++i)
        WriteProfileString(kRecentFileSection, recentFileEntry(i).c_str(),
                           i < m_recentFiles.size() ? m_recentFiles[i].c_str() : nullptr);
}

void CWinApp::AddToRecentFileList(LPCTSTR path)
{
    if (path == nullptr || *path == '\0' || m_nMaxRecentFiles == 0)
        return;
    // Copied before the list changes, since path may point into one of its own strings.
    const std::string added = path;
    // Removing an equal path first moves a reopened file to the front. With a limit of 3, adding b
    // to a, b, c gives b, a, c, and adding d then gives d, b, a.
    std::erase(m_recentFiles, added);
    m_recentFiles.insert(m_recentFiles.begin(), added);
    if (m_recentFiles.size() > m_nMaxRecentFiles)
        m_recentFiles.resize(m_nMaxRecentFiles);
    saveRecentFiles();
}

void CWinApp::RemoveRecentFile(std::size_t index)
{
    if (index >= m_recentFiles.size())
        return;
    m_recentFiles.erase(m_recentFiles.begin() + static_cast<std::ptrdiff_t>(index));
    saveRecentFiles();
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* ui)
{
    // An id below the first one wraps to a huge index and is treated like an unused slot.
    const std::size_t index = ui->m_nID - ID_FILE_MRU_FILE1;
    if (index >= m_recentFiles.size()) {
        // The first item stays, greyed, to say that the list is empty.
        const bool placeholder = index == 0;
        ui->SetVisible(placeholder ? TRUE : FALSE);
        ui->Enable(FALSE);
        return;
    }
    // The '&' before the number makes its first digit the shortcut: index 0 gives "&1 " and then
    // the path.
    const std::string text = "&" + std::to_string(index + 1) + " " + menuText(m_recentFiles[index]);
    ui->SetText(text.c_str());
    ui->SetVisible(TRUE);
    ui->Enable(TRUE);
}

void CWinApp::AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate)
{
    // Takes ownership; a null template is dropped, so the loops over the list need no check.
    if (docTemplate) m_templates.push_back(std::move(docTemplate));
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    return firstPosition(m_templates);
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& position) const
{
    return nextAtPosition(m_templates, position);
}

void CWinApp::CloseAllDocuments()
{
    for (const auto& docTemplate : m_templates) docTemplate->CloseAllDocuments();
}

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}

void PostQuitMessage(int exitCode)
{
    if (g_loopRunning)
        QCoreApplication::exit(exitCode);
    else
        g_quitWaiting = true;
}

namespace {

// Index 0 is the end the event loop reads and index 1 the end the signal handler writes.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where Qt calls are not allowed but write() is. The byte wakes the event
// loop, which does the real work.
void onEndSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

// The desktop ends a session (and a user's kill ends a program) with SIGTERM
// or SIGINT; the program then closes its main window as it does when the
// user closes it, so that its shutdown runs.
void closeOnEndSignals(QObject* owner)
{
    // Without the socket pair no handlers are installed, and the signals keep their earlier
    // effect.
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    // Belongs to owner, here the QApplication, and is deleted with it.
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char byte = 0;
        // The byte has to be taken out, or the notifier would fire again on every pass of the
        // loop.
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(WM_CLOSE);
        else
            PostQuitMessage(0);
    });
    // The handlers go in last, when the sockets and the notifier exist, so no signal can write to
    // descriptor -1.
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    // Lets interrupted system calls resume where possible instead of failing with EINTR in
    // unrelated code.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

// The CWinApp object has to exist before this is called, because its constructor is what registers
// it.
int AfxWinMain(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    CWinApp* app = AfxGetApp();
    if (!app) {
        qWarning("AfxWinMain: no application object");
        return -1;
    }
    app->SetCommandLine(argc, argv);
    // Comes before InitInstance, so a signal during start-up waits in the socket until an event
    // loop runs.
    closeOnEndSignals(&qtApp);
    // A failed start skips the loop, but still destroys a main window that was already made and
    // still calls ExitInstance.
    if (!app->InitInstance()) {
        if (CWnd* main = app->m_pMainWnd)
            main->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}
