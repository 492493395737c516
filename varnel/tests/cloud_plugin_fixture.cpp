// A cloud plug-in for the loader's tests, built several times with its name,
// answer and results given as compile definitions. Loading it leaves a file
// named after the build in the folder $VARNEL_PLUGIN_MARKERS, so a test sees
// every library the loader opened, even one it then refused.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "cloud_plugin.h"  // for VnlCloudPlugin, the plug-ins' interface

namespace {

void mark(const char* what) {
    const char* folder = std::getenv("VARNEL_PLUGIN_MARKERS");
    if (folder == nullptr) return;
    std::ofstream(std::string(folder) + "/" + FIXTURE_ID + "." + what) << "1";
}

__attribute__((constructor)) void loaded() { mark("loaded"); }

const char* name(VnlCloudPlugin*) { return FIXTURE_NAME; }
const char* localFolder(VnlCloudPlugin*) { return "/cloud/" FIXTURE_ID; }
// The length of the path, so that a test sees which plug-in sent what.
int sendFile(VnlCloudPlugin*, const char* path, const char*, int) { return static_cast<int>(std::strlen(path)); }
int usable(VnlCloudPlugin*) { return FIXTURE_USABLE; }

const VnlCloudPluginOps kOps = {name, localFolder, sendFile, usable};
VnlCloudPlugin instance = {&kOps};

}  // namespace

extern "C" __attribute__((visibility("default"))) VnlCloudPlugin* MakeInstance() { return &instance; }
extern "C" __attribute__((visibility("default"))) void ReleaseInstance(VnlCloudPlugin*) { mark("released"); }
