// CVnlOcrApp: the application object. It starts the program (one copy per
// user, the settings profile, the document templates, the main window and
// its work folder, the files on the command line), serves requests of later
// starts, and ends it, removing what the session made.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/cloud_plugins.h"
#include "app/sound_event.h"
#include "base/log_file_stream.h"
#include "winapp.h"                // for CWinApp

namespace varnel {

class AutomationServer;
class CMainFrame;
class SingleInstance;
enum class HandOverAnswer : char;
namespace recognition {
class RecognitionWorkspace;
}

// Results of the file-reading operations: done, stopped (by the user, a
// cancelled choice or a full page store), failed (the user was told why).
enum InputResult : int { kInputDone = 0, kInputStopped = 1, kInputFailed = 2 };

class CVnlOcrApp : public CWinApp {
public:
    CVnlOcrApp();
    ~CVnlOcrApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG count) override;
    // [open("file")] opens file; print and printto are refused (FALSE); a
    // command while the window is busy or before start-up ended is taken
    // and ignored (TRUE).
    BOOL OnDDECommand(LPTSTR command) override;
    // A request a later start handed over: carried out as the shell's open
    // request, or as the camera import of a medium's root, answered with
    // what became of it (a request that is neither, or a root that is no
    // absolute path, is not carried out).
    HandOverAnswer TakeHandOver(const std::string& request);
    // 0: this copy runs. 1: another copy of this user runs; the command line
    // was handed to it (or the user was told it runs) and this one must end.
    int CheckPreviousInstance();

    // Settings: in the profile, or in iniFile when one is given.
    int GetSettingInt(const char* section, const char* key, int defaultValue, const char* iniFile = nullptr) const;
    BOOL WriteSettingInt(const char* section, const char* key, int value, const char* iniFile = nullptr);
    std::string GetSettingString(const char* section, const char* key, const char* defaultValue,
                                 const char* iniFile = nullptr) const;
    BOOL WriteSettingString(const char* section, const char* key, const char* value, const char* iniFile = nullptr);
    // 1 when the work folder's file system has megabytes free for the user;
    // else 0, after the message when asked. A failing query counts as enough.
    int CheckDiskSpace(unsigned megabytes, bool showMessage);
    // A message with a Help button; topic: help file path + "::/topic.htm".
    void ShowMessageWithHelp(const char* message, const char* topic);
    // Opens the PDF manual in the desktop's PDF viewer. The viewer is asked
    // for the file only: the page (counted from 0) cannot be handed to an
    // unknown viewer. -1 after "PDFファイルがありません。" when the manual is
    // missing, -2 after its message when no viewer opens it, else 0.
    int OpenManualAtPage(const char* manualPath, int page);

    // Documents and views: the open picture and text documents (null when
    // none); the views come with the picture and text windows.
    CDocument* GetPictureDoc() const;
    CDocument* GetTextDoc() const;
    int GetPictureZoomDivisor() const;
    CMainFrame* GetMainFrame() const;

    // Opens one command-line, dropped, chosen or forwarded file by its kind:
    // an InputResult (stopped ends the caller's loop over files).
    int OpenFileByKind(const std::string& path, bool moreFollow);
    // Opens the recently used file of the menu item id (kCmdRecentFileFirst on);
    // a file that is not there any more is said so and leaves the list.
    void OpenRecentFile(UINT id);

    CLogFileStream m_traceLog;
    int m_bStarted = 0;
    int m_bAutomation = 0;
    // Basic navigation runs: the image open dialog and the PDF transfer ask.
    bool m_bNaviRunning = false;
    int m_bShowMessage = 1;
    // Whether a question put now would be seen: optional messages are on and
    // the program is not an automation server behind a hidden main window.
    // Where no one would see it, a question takes its default answer.
    bool QuestionsSeen() const;
    int m_bCheckpointsOn = 0;
    int m_bRetileOnIdle = 0;
    // Synchronised display of the picture and text windows: 0 off, 1 side
    // by side, 2 one above the other.
    short m_nSyncDisplay = 0;
    // The recognised text is drawn over the picture window.
    short m_bTextOverlay = 0;
    int m_nRecgEngineMode = 0;
    int m_bTxbLoaded = 0;
    int m_nPictureZoomCmd;
    CDocTemplate* m_pTextTemplate = nullptr;
    CDocTemplate* m_pPictureTemplate = nullptr;
    std::string m_strManualPath;
    CSoundEvent m_soundEvent;
    // The cloud transfer plug-ins, loaded once at start-up.
    CloudPlugins m_cloudPlugins;

protected:
    // Recognise and page-list commands (recognition_commands.cpp).
    afx_msg void OnRecognizeSelected();
    afx_msg void OnRecognizeAll();
    afx_msg void OnRecognizeArea();
    afx_msg void OnAnalyzeSelected();
    afx_msg void OnAnalyzeAll();
    afx_msg void OnUpdateRecognize(CCmdUI* ui);
    afx_msg void OnDeletePages();
    afx_msg void OnDeleteResults();
    afx_msg void OnHoldPages();
    afx_msg void OnSelectAllPages();
    afx_msg void OnSortPagesByName();
    afx_msg void OnUpdatePageCommand(CCmdUI* ui);
    // Page steps, the page order dialog and the recently used files.
    afx_msg void OnPreviousImage();
    afx_msg void OnNextImage();
    afx_msg void OnUpdatePageStep(CCmdUI* ui);
    afx_msg void OnPageOrder();
    // The bookmark and heading dialog over every page of the store.
    afx_msg void OnBookmarkSettings();
    afx_msg void OnUpdateBookmarkSettings(CCmdUI* ui);
    afx_msg void OnUpdateRecentFile(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

public:
    // A line of the trace log (UTF-8): start-up steps, recognition runs,
    // every message box with its answer. Lines before the log is open wait
    // for it.
    void trace(const char* line);
    // The first start of a profile offers the guided training, once.
    void offerTrainingOnce();

private:
    recognition::RecognitionWorkspace* recognition() const;
    template <class Result>
    void runRecognition(Result (recognition::RecognitionWorkspace::*command)());
    void openTraceLog();
    void handleCommandLine(const CCommandLineInfo& info);
    // Automation mode: the work folder emptied and the object put on the
    // session bus; FALSE (the program ends) when the bus refuses it.
    BOOL startAutomationServer();
    // Loads the cloud plug-ins and keeps the chosen service to one they serve.
    void setupCloudTransfers();
    // Makes the previous (-1) or next (1) page current in both windows.
    void stepPage(int direction);
    // Absolute paths of the file arguments (switches left out).
    std::vector<std::string> fileArguments() const;
    // A later start with a camera medium: hands the medium's root to the
    // running copy, says when that failed, and returns 1 (this start ends).
    int handCameraOver(const std::string& root);
    // Opens a file the shell or a later start asked for, as a user would.
    HandOverAnswer openRequestedFile(const std::string& path);

    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<AutomationServer> m_automation;
    std::vector<std::string> m_pendingTrace;
};

CVnlOcrApp* GetVnlApp();

}  // namespace varnel
