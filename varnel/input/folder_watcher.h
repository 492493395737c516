// FolderWatcher: watches one folder for image files that appear in it or are
// rewritten, and keeps their paths in a first-in first-out queue that its
// owner works through.
//
// The folder's change notices (inotify through QFileSystemWatcher) only say
// that something changed; every notice leads to a rescan of the folder (after
// a short settling pause, so that a burst of copies gives one rescan). A file
// is queued only once it is complete: its size and modification time must
// stand still over a stability wait, checked again on a timer while it is
// being written. Each complete version of a file is queued once; the files in
// the folder when watching starts are known and not queued. Subfolders are
// neither listed nor watched.
//
// Everything runs on the thread that owns the watcher (the notices arrive
// there through the event loop). Pause holds rescans back while the owner
// works through the queue; Resume catches up on what arrived meanwhile.
#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>

namespace varnel::input {

class FolderWatcher {
public:
    FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // An accepted extension, taken in lower case with its dot (added when
    // missing); ".*" empties the list, and an empty list accepts every file.
    void AddWatchExtension(const QString& extension);
    // Starts watching the folder (a trailing separator is dropped): false when
    // the folder is empty or cannot be watched. Starting again while running
    // changes nothing and answers true.
    bool WatchFolder(const QString& folder);
    // Stops watching: true when it was running. The queue stays as it is.
    bool Stop();
    bool IsRunning() const { return running_; }
    void Pause();
    void Resume();
    // The oldest queued path, taken out of the queue; empty when none waits.
    QString GetChangedFile();
    const QString& folder() const { return folder_; }

    // Called after a rescan queued files, and once when the folder went
    // away or can no longer be watched (watching has then stopped).
    std::function<void()> filesQueued;
    std::function<void()> folderLost;

private:
    struct FileState {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const FileState&) const = default;
    };
    struct Candidate {
        FileState state;
        qint64 sinceMs = 0;  // when this state was first seen
    };
    bool accepted(const QString& name) const;
    // The accepted files of the folder with their states.
    std::map<QString, FileState> listFolder() const;
    void rescan();

    QFileSystemWatcher notices_;
    QTimer settle_;
    QTimer recheck_;
    QString folder_;
    QStringList extensions_;
    std::map<QString, FileState> known_;      // complete files, queued or there at the start
    std::map<QString, Candidate> pending_;    // new versions not yet complete
    std::deque<QString> queue_;
    bool running_ = false;
    bool paused_ = false;
    bool rescanWanted_ = false;
};

}  // namespace varnel::input
