// The Dropbox plug-in: the Dropbox client keeps the user's files in a
// folder of the home and syncs what lands there, so sending a file is
// copying it into that folder. The folder is the one the client's
// ~/.dropbox/info.json names (the personal account first), else
// ~/Dropbox; without that folder the plug-in is not usable.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>

#include "cloud_plugin.h"

namespace {

constexpr char kServiceName[] = "Dropbox";
constexpr char kDefaultFolder[] = "Dropbox";
constexpr char kClientInfo[] = ".dropbox/info.json";
// The accounts of info.json, in the order they are taken.
constexpr const char* kAccounts[] = {"personal", "business"};
// Results of sendFile: 0 sent; the failures are negative.
enum SendResult : int { kSent = 0, kNoFolder = -1, kUnreadable = -2, kCopyFailed = -3 };
// Copies of one name tried before giving up: name (2).ext ... name (N).ext.
constexpr int kMaxCopyNumber = 9999;

struct DropboxFolder : VnlCloudPlugin {
    std::string folder;  // UTF-8; empty when there is none
};

QString clientFolder() {
    const QDir home = QDir::home();
    QFile info(home.filePath(QString::fromLatin1(kClientInfo)));
    if (info.open(QIODevice::ReadOnly)) {
        const QJsonObject accounts = QJsonDocument::fromJson(info.readAll()).object();
        for (const char* account : kAccounts) {
            const QString path = accounts.value(QLatin1String(account)).toObject().value(QLatin1String("path")).toString();
            if (!path.isEmpty() && QFileInfo(path).isDir()) return QFileInfo(path).absoluteFilePath();
        }
    }
    const QString fallback = home.filePath(QString::fromLatin1(kDefaultFolder));
    return QFileInfo(fallback).isDir() ? fallback : QString();
}

DropboxFolder* self(VnlCloudPlugin* plugin) { return static_cast<DropboxFolder*>(plugin); }

const char* name(VnlCloudPlugin*) { return kServiceName; }

const char* localFolder(VnlCloudPlugin* plugin) {
    const std::string& folder = self(plugin)->folder;
    return folder.empty() ? nullptr : folder.c_str();
}

// A file already in the folder is the user's: the copy takes the first
// free name "name (n).ext" beside it.
int sendFile(VnlCloudPlugin* plugin, const char* path, const char*, int) {
    const std::string& folder = self(plugin)->folder;
    if (folder.empty()) return kNoFolder;
    const QFileInfo source(QString::fromUtf8(path));
    if (!source.isFile() || !source.isReadable()) return kUnreadable;
    const QDir target(QString::fromStdString(folder));
    const QString suffix = source.suffix().isEmpty() ? QString() : QStringLiteral(".") + source.suffix();
    QString destination = target.filePath(source.fileName());
    for (int n = 2; QFileInfo::exists(destination); ++n) {
        if (n > kMaxCopyNumber) return kCopyFailed;
        destination = target.filePath(QStringLiteral("%1 (%2)%3").arg(source.completeBaseName()).arg(n).arg(suffix));
    }
    return QFile::copy(source.filePath(), destination) ? kSent : kCopyFailed;
}

int usable(VnlCloudPlugin* plugin) { return self(plugin)->folder.empty() ? 0 : 1; }

const VnlCloudPluginOps kOps = {name, localFolder, sendFile, usable};

}  // namespace

extern "C" __attribute__((visibility("default"))) VnlCloudPlugin* MakeInstance() {
    auto* plugin = new DropboxFolder;
    plugin->ops = &kOps;
    plugin->folder = clientFolder().toStdString();
    return plugin;
}

extern "C" __attribute__((visibility("default"))) void ReleaseInstance(VnlCloudPlugin* plugin) {
    delete self(plugin);
}
