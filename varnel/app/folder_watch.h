// The main window's state while it watches a folder (folder_watch.cpp): the
// watcher, the tray icon, the watch log and the recognition settings that
// watching replaces for its time.
#pragma once

#include <memory>

#include "base/log_file_stream.h"
#include "input/folder_watcher.h"
#include "ui/tray_animation.h"

class QMenu;
class QObject;
class QSystemTrayIcon;

namespace varnel {

// Requests of CMainFrame::StartFolderWatch.
enum WatchRequest : int { kWatchToggle = 0, kWatchStart = 1, kWatchStop = 2 };

// Results of CMainFrame::StartFolderWatch.
enum WatchResult : int {
    kWatchDone = 0,
    kWatchPanelCancelled = 99,
    kWatchFolderProblem = -1,
    kWatchNoDiskSpace = -2,
    kWatchRunningAlready = -11,
    kWatchNotRunning = -12,
    kWatchNoFolderSet = -13,
    kWatchFolderMissing = -14,
};

struct FolderWatch {
    FolderWatch();
    ~FolderWatch();

    input::FolderWatcher watcher;
    std::unique_ptr<QSystemTrayIcon> tray;  // none when the desktop has no tray
    std::unique_ptr<QMenu> trayMenu;
    // Turns while a new file is processed; ends before the tray goes.
    std::unique_ptr<TrayAnimation> trayAnimation;
    // Hides the minimised main window into the tray (with a tray and
    // "MinimizeToSystemTray" only).
    std::unique_ptr<QObject> trayMinimiser;
    CLogFileStream log;
    bool cloud = true;           // a cloud client's folder: results carry the image's name
    bool handling = false;       // the queue is being worked through
    bool stopRequested = false;  // the command came while a file was processed
    // The settings replaced while watching, put back when it ends.
    int cameraImageBefore = 0;
    int colourBasedBefore = 0;
};

}  // namespace varnel
