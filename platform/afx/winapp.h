// CWinApp: the application object. One per process; the program's main
// calls AfxWinMain, which runs InitInstance, the message loop and
// ExitInstance as the original framework does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cmdtarget.h"    // for CCmdTarget
#include "doctemplate.h"  // for CDocTemplate, POSITION

// The first command id of the recent-file menu items; one id per file.
constexpr UINT ID_FILE_MRU_FILE1 = 57616;

class CWnd;
class IdleDriver;

// What the command line asks for, as ParseCommandLine reads it: switches
// begin with '-' or '/' ("Embedding", "Automation", "dde", "p", "pt",
// "nologo", "Register", "Unregister"; without regard to case), anything else
// is a file name. The first file name opens (or with "p" prints) that file.
class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };

    virtual ~CCommandLineInfo() = default;
    // One argument: param without its '-' or '/' when flag is TRUE.
    virtual void ParseParam(LPCTSTR param, BOOL flag, BOOL last);

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    int m_nShellCommand = FileNew;
    std::string m_strFileName;  // UTF-8
    std::string m_strPrinterName;
};

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;

    // FALSE ends the program at once (after ExitInstance).
    virtual BOOL InitInstance();
    // The program's exit code.
    virtual int ExitInstance();
    // Runs the message loop until the main window goes or PostQuitMessage;
    // returns ExitInstance's result.
    virtual int Run();
    // Called when no messages are waiting, with count 0, 1, 2 ... for as
    // long as it returns TRUE (more idle work wanted); count starts again at
    // 0 after the next input or posted message. The base updates the command
    // state of toolbar buttons at count 0.
    virtual BOOL OnIdle(LONG count);

    // The command line from AfxWinMain (or set by whoever runs the object).
    void SetCommandLine(int argc, char** argv);
    const std::vector<std::string>& GetArguments() const { return m_arguments; }
    void ParseCommandLine(CCommandLineInfo& info);
    // A request from another program in the shell's DDE form ("[open(\"file\")]");
    // the base carries none out and returns FALSE.
    virtual BOOL OnDDECommand(LPTSTR command);

    // Settings profile: after SetRegistryKey(company) the profile is the
    // registry key HKEY_CURRENT_USER\Software\company\<application name>,
    // one subkey per section. Before it, reads give the defaults and writes
    // fail.
    void SetRegistryKey(LPCTSTR company);
    UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue) const;
    BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);
    std::string GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue = nullptr) const;
    BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
    // The profile's key path below HKEY_CURRENT_USER; empty before SetRegistryKey.
    const std::string& GetProfileKeyPath() const { return m_profileKey; }
    // Keeps the profile in an INI file instead (sections as INI sections,
    // integers as decimal text), as the original framework does for
    // programs without a registry key. An empty path goes back to the
    // registry.
    void SetProfileFile(const std::string& iniPath) { m_profileFile = iniPath; }
    const std::string& GetProfileFile() const { return m_profileFile; }
    // Keeps the size of the recently used file list and reads the list from
    // the profile (section "Recent File List", values "File1", "File2"...).
    void LoadStdProfileSettings(UINT maxRecentFiles = 4);
    UINT GetRecentFileCount() const { return m_nMaxRecentFiles; }
    // The recently used files, newest first: a path opened again moves to
    // the front; the oldest goes when the list is full. The profile follows
    // every change.
    virtual void AddToRecentFileList(LPCTSTR path);
    const std::vector<std::string>& GetRecentFiles() const { return m_recentFiles; }
    void RemoveRecentFile(std::size_t index);
    // The recent-file items of a menu, ids ID_FILE_MRU_FILE1 and after: one
    // item per file ("&1 path"), the rest hidden; an empty list shows the
    // first item disabled with its own text.
    void OnUpdateRecentFileMenu(CCmdUI* ui);

    // Templates in the order they were added; the application owns them.
    void AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& position) const;
    void CloseAllDocuments();

    CWnd* m_pMainWnd = nullptr;
    LPCTSTR m_pszAppName = nullptr;
    std::string m_strHelpFilePath;

    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<IdleDriver> m_idle;
    std::vector<std::string> m_arguments;
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    std::string m_profileKey;
    std::string m_profileFile;
    UINT m_nMaxRecentFiles = 0;
    std::vector<std::string> m_recentFiles;
    void saveRecentFiles();
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// Makes the running message loop end with exitCode; before the loop runs,
// the loop ends as soon as it starts.
void PostQuitMessage(int exitCode);
// The program's entry: creates the Qt application, then runs the
// application object as above. SIGTERM and SIGINT close the main window (or
// end the loop when there is none), so that the program ends cleanly.
int AfxWinMain(int argc, char** argv);
