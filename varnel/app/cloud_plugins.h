// Cloud transfer plug-ins: the libraries of the folder "Plugins" beside the
// program, loaded once by their full path (never from a search path), kept
// loaded until the process ends, and the four known services they serve.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "cloud_plugin.h"  // for VnlCloudPlugin, the plug-ins' interface

namespace varnel {

// Service numbers of the callers: 3 and 4 both mean the fourth service.
enum CloudService : int { kCloudEvernote = 0, kCloudSugarSync = 1, kCloudDropbox = 2, kCloudSkyDrive = 4 };

class CloudPlugins {
public:
    // Room for plug-ins; further libraries are not loaded.
    static constexpr size_t kMaxPlugins = 10;

    CloudPlugins();
    ~CloudPlugins();
    CloudPlugins(const CloudPlugins&) = delete;
    CloudPlugins& operator=(const CloudPlugins&) = delete;

    // Loads the usable plug-ins of programFolder's "Plugins" folder (file
    // names in name order) and looks up the four services. Libraries that
    // do not load, lack an export or are not usable are skipped silently.
    void Setup(const std::string& programFolder);
    int Count() const { return static_cast<int>(m_plugins.size()); }
    // Index of the first plug-in with the name (any case); -1 when none.
    int FindPluginByName(const char* name) const;
    // The first of the four service slots that has a plug-in; -1 when none.
    int GetFirstCloudService() const;
    // The service number (0, 1, 2, 4) of a service slot (0 to 3).
    static int ServiceOfSlot(int slot) { return slot == 3 ? kCloudSkyDrive : slot; }
    // Whether a plug-in serves the service number.
    bool HasService(int service) const;
    // The plug-in's result of sending the file; -1 when the service has no
    // plug-in.
    int SendFileToCloudService(const char* path, int service, const char* applicationName) const;
    // The local folder of the named service's plug-in; empty when none.
    std::string GetPluginFolderPath(const char* serviceName) const;

private:
    struct Entry {
        VnlReleaseInstance release;
        VnlCloudPlugin* instance;
    };
    std::vector<Entry> m_plugins;
    std::array<int, 4> m_cloudPlugin{-1, -1, -1, -1};
};

}  // namespace varnel
