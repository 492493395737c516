// The interface of a cloud transfer plug-in: a shared library in the folder
// "Plugins" beside the program that exports, with C linkage,
//   VnlCloudPlugin* MakeInstance(void);
//   void ReleaseInstance(VnlCloudPlugin*);
// The object answers through its table of operations, so that the program
// and a plug-in built by another compiler agree on nothing but this header.
#pragma once

extern "C" {

struct VnlCloudPlugin;

struct VnlCloudPluginOps {
    // Name of the service ("Dropbox"), NUL-terminated.
    const char* (*name)(VnlCloudPlugin* self);
    // The service's local folder, or null when it has none.
    const char* (*localFolder)(VnlCloudPlugin* self);
    // Sends a file; the result goes back to the caller unchanged.
    int (*sendFile)(VnlCloudPlugin* self, const char* path, const char* applicationName, int reserved);
    // Non-zero when the plug-in can work on this computer.
    int (*usable)(VnlCloudPlugin* self);
};

struct VnlCloudPlugin {
    const VnlCloudPluginOps* ops;
};

using VnlMakeInstance = VnlCloudPlugin* (*)();
using VnlReleaseInstance = void (*)(VnlCloudPlugin*);
}
