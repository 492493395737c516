#include "app/cloud_plugins.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <strings.h>

#include "ui/picture/wait_cursor.h"

namespace varnel {
namespace {

constexpr char kPluginFolder[] = "Plugins";
constexpr const char* kServiceNames[] = {"Evernote", "SugarSync", "Dropbox", "SkyDrive"};

// The slot of a service number: 3 and 4 both name the fourth service.
int slotOf(int service) { return service >= 3 ? 3 : service; }


}  // namespace

CloudPlugins::CloudPlugins() = default;

CloudPlugins::~CloudPlugins() {
    // The libraries stay loaded (their code may still run in threads they
    // started); only the objects they made go back to them.
    for (const Entry& entry : m_plugins) entry.release(entry.instance);
}

void CloudPlugins::Setup(const std::string& programFolder) {
    m_cloudPlugin.fill(-1);
    if (programFolder.empty()) return;
    // The folder itself, with no link between it and the program folder
    // leading elsewhere: a plug-in is code run with the user's rights.
    const QDir folder(QString::fromStdString(programFolder) + kPluginFolder);
    const QString canonicalFolder = folder.canonicalPath();
    if (canonicalFolder.isEmpty()) return;
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        if (m_plugins.size() >= kMaxPlugins) break;
        // Only a file that really lies in the folder; a link out of it is
        // not one of the program's plug-ins.
        if (QFileInfo(file.canonicalFilePath()).absolutePath() != canonicalFolder) continue;
        // A full path: the loader never searches for it.
        QLibrary library(file.canonicalFilePath());
        if (!library.load()) continue;
        const auto make = reinterpret_cast<VnlMakeInstance>(library.resolve("MakeInstance"));
        const auto release = reinterpret_cast<VnlReleaseInstance>(library.resolve("ReleaseInstance"));
        if (make == nullptr || release == nullptr) continue;
        VnlCloudPlugin* instance = make();
        if (instance == nullptr || instance->ops == nullptr) continue;
        if (instance->ops->usable == nullptr || instance->ops->usable(instance) == 0) {
            release(instance);
            continue;
        }
        m_plugins.push_back({release, instance});
    }
    for (size_t slot = 0; slot < m_cloudPlugin.size(); ++slot) m_cloudPlugin[slot] = FindPluginByName(kServiceNames[slot]);
}

int CloudPlugins::FindPluginByName(const char* name) const {
    for (size_t i = 0; i < m_plugins.size(); ++i) {
        VnlCloudPlugin* plugin = m_plugins[i].instance;
        const char* own = plugin->ops->name != nullptr ? plugin->ops->name(plugin) : nullptr;
        if (own != nullptr && strcasecmp(own, name) == 0) return static_cast<int>(i);
    }
    return -1;
}

int CloudPlugins::GetFirstCloudService() const {
    for (size_t slot = 0; slot < m_cloudPlugin.size(); ++slot)
        if (m_cloudPlugin[slot] >= 0) return static_cast<int>(slot);
    return -1;
}

bool CloudPlugins::HasService(int service) const {
    return service >= 0 && service <= kCloudSkyDrive && m_cloudPlugin[static_cast<size_t>(slotOf(service))] >= 0;
}

int CloudPlugins::SendFileToCloudService(const char* path, int service, const char* applicationName) const {
    if (!HasService(service)) return -1;
    const int index = m_cloudPlugin[static_cast<size_t>(slotOf(service))];
    const picture::WaitCursor wait;
    VnlCloudPlugin* plugin = m_plugins[static_cast<size_t>(index)].instance;
    return plugin->ops->sendFile != nullptr ? plugin->ops->sendFile(plugin, path, applicationName, 0) : -1;
}

std::string CloudPlugins::GetPluginFolderPath(const char* serviceName) const {
    const int index = FindPluginByName(serviceName);
    if (index < 0) return {};
    VnlCloudPlugin* plugin = m_plugins[static_cast<size_t>(index)].instance;
    const char* folder = plugin->ops->localFolder != nullptr ? plugin->ops->localFolder(plugin) : nullptr;
    return folder != nullptr ? folder : std::string();
}

}  // namespace varnel
