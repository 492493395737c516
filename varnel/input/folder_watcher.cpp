#include "input/folder_watcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace varnel::input {
namespace {

// A burst of changes (many files copied at once) settles into one rescan.
constexpr int kSettleMs = 500;
// While a file is being written its state is looked at again this often.
constexpr int kRecheckMs = 250;
// A file whose size and modification time stood still this long is taken
// as complete: copies and downloads touch a file far more often while they
// write it, and a page image waited for a second longer costs nothing.
constexpr qint64 kStableMs = 1000;

qint64 nowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

}  // namespace

FolderWatcher::FolderWatcher() {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    recheck_.setSingleShot(true);
    recheck_.setInterval(kRecheckMs);
    QObject::connect(&settle_, &QTimer::timeout, [this] { rescan(); });
    QObject::connect(&recheck_, &QTimer::timeout, [this] { rescan(); });
    QObject::connect(&notices_, &QFileSystemWatcher::directoryChanged, [this](const QString&) {
        if (running_) settle_.start();
    });
}

void FolderWatcher::AddWatchExtension(const QString& extension) {
    QString e = extension.toLower();
    if (!e.startsWith('.')) e.prepend('.');
    if (e == QStringLiteral(".*")) {
        extensions_.clear();
        return;
    }
    if (!extensions_.contains(e)) extensions_.append(e);
}

bool FolderWatcher::accepted(const QString& name) const {
    if (extensions_.isEmpty()) return true;
    const qsizetype dot = name.lastIndexOf('.');
    return dot >= 0 && extensions_.contains(name.mid(dot).toLower());
}

std::map<QString, FolderWatcher::FileState> FolderWatcher::listFolder() const {
    std::map<QString, FileState> files;
    const QFileInfoList entries = QDir(folder_).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!accepted(entry.fileName())) continue;
        files[entry.absoluteFilePath()] = FileState{entry.size(), entry.lastModified()};
    }
    return files;
}

bool FolderWatcher::WatchFolder(const QString& folder) {
    if (running_) return true;
    QString path = QDir::cleanPath(folder);
    if (path.isEmpty() || !QFileInfo(path).isDir()) return false;
    folder_ = QFileInfo(path).absoluteFilePath();
    pending_.clear();
    // What is there already is known: only what comes later is queued.
    known_ = listFolder();
    if (!notices_.addPath(folder_)) return false;
    running_ = true;
    paused_ = false;
    rescanWanted_ = false;
    return true;
}

bool FolderWatcher::Stop() {
    if (!running_) return false;
    running_ = false;
    settle_.stop();
    recheck_.stop();
    if (!notices_.directories().isEmpty()) notices_.removePaths(notices_.directories());
    return true;
}

void FolderWatcher::Pause() { paused_ = true; }

void FolderWatcher::Resume() {
    paused_ = false;
    if (running_ && rescanWanted_) settle_.start();
}

QString FolderWatcher::GetChangedFile() {
    if (queue_.empty()) return {};
    QString path = queue_.front();
    queue_.pop_front();
    return path;
}

void FolderWatcher::rescan() {
    if (!running_) return;
    if (paused_) {
        rescanWanted_ = true;
        return;
    }
    rescanWanted_ = false;
    if (!QFileInfo(folder_).isDir()) {
        Stop();
        if (folderLost) folderLost();
        return;
    }
    const qint64 now = nowMs();
    const std::map<QString, FileState> files = listFolder();
    int queued = 0;
    for (const auto& [path, state] : files) {
        const auto known = known_.find(path);
        if (known != known_.end() && known->second == state) continue;
        auto candidate = pending_.find(path);
        if (candidate == pending_.end() || !(candidate->second.state == state)) {
            // New, or changed since it was last looked at: it is still being written.
            pending_[path] = Candidate{state, now};
            continue;
        }
        // An empty file is never a whole page: it is waited for until it has content.
        if (state.size <= 0 || now - candidate->second.sinceMs < kStableMs) continue;
        known_[path] = state;
        pending_.erase(candidate);
        queue_.push_back(path);
        ++queued;
    }
    // Files that went away are forgotten: a new file of that name is new.
    std::erase_if(known_, [&](const auto& entry) { return !files.contains(entry.first); });
    std::erase_if(pending_, [&](const auto& entry) { return !files.contains(entry.first); });
    if (!pending_.empty()) recheck_.start();
    // The watch on the folder itself ends when the folder is replaced or
    // renamed away and back: it is taken up again.
    if (notices_.directories().isEmpty() && !notices_.addPath(folder_)) {
        Stop();
        if (folderLost) folderLost();
        return;
    }
    if (queued > 0 && filesQueued) filesQueued();
}

}  // namespace varnel::input
