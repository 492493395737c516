// The cloud plug-in loader takes the libraries of the program's own
// "Plugins" folder and nothing else: not a library of the same kind on the
// library search path, in the current folder's "Plugins", beside the program
// outside that folder, or behind a link out of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/cloud_plugins.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

class CloudPluginLoader : public ::testing::Test {
protected:
    void SetUp() override {
        markers = testing::freshFolder("plugin-markers");
        ::setenv("VARNEL_PLUGIN_MARKERS", markers.c_str(), 1);
        program = testing::freshFolder("plugin-program") + "/";
        fs::create_directories(program + "Plugins");
        for (const char* name : {"a_dropbox.so", "b_dropbox.so", "c_evernote.so"})
            fs::copy_file(fs::path(FIXTURE_FOLDER) / name, program + "Plugins/" + name);
        // The planted library beside the program but outside its folder of
        // plug-ins, and behind a link in that folder.
        fs::copy_file(fs::path(PLANTED_FOLDER) / "planted.so", program + "planted.so");
        fs::create_symlink(fs::path(PLANTED_FOLDER) / "planted.so", program + "Plugins/d_link.so");
        // And in the "Plugins" folder of the current folder.
        const std::string current = testing::freshFolder("plugin-current");
        fs::create_directories(current + "/Plugins");
        fs::copy_file(fs::path(PLANTED_FOLDER) / "planted.so", current + "/Plugins/planted.so");
        previous = fs::current_path();
        fs::current_path(current);
    }
    void TearDown() override { fs::current_path(previous); }

    bool marked(const char* what) const { return fs::exists(markers + "/" + what); }

    std::string markers;
    std::string program;
    fs::path previous;
};

TEST_F(CloudPluginLoader, LoadsTheUsablePluginsOfItsOwnFolderOnly) {
    ASSERT_NE(std::getenv("LD_LIBRARY_PATH"), nullptr) << "the planted library lies on the search path";
    CloudPlugins plugins;
    plugins.Setup(program);
    EXPECT_EQ(plugins.Count(), 2);
    EXPECT_TRUE(marked("a_dropbox.loaded"));
    EXPECT_TRUE(marked("c_evernote.loaded"));
    // Asked once, refused and handed back.
    EXPECT_TRUE(marked("c_evernote.released"));
    EXPECT_FALSE(marked("planted.loaded")) << "a library outside the program's plug-in folder was loaded";
    EXPECT_FALSE(plugins.HasService(kCloudSugarSync));
    EXPECT_FALSE(plugins.HasService(kCloudEvernote));
}

TEST_F(CloudPluginLoader, TheFirstPluginOfANameServesItsService) {
    CloudPlugins plugins;
    plugins.Setup(program);
    EXPECT_EQ(plugins.FindPluginByName("DROPBOX"), 0);
    EXPECT_EQ(plugins.GetFirstCloudService(), 2);
    EXPECT_EQ(plugins.GetPluginFolderPath("Dropbox"), "/cloud/a_dropbox");
    EXPECT_EQ(plugins.GetPluginFolderPath("SkyDrive"), "");
    // The plug-in's own result comes back; a service without one gives -1.
    EXPECT_EQ(plugins.SendFileToCloudService("/tmp/x.txt", kCloudDropbox, "Varnel"), 10);
    EXPECT_EQ(plugins.SendFileToCloudService("/tmp/x.txt", kCloudEvernote, "Varnel"), -1);
    EXPECT_EQ(plugins.SendFileToCloudService("/tmp/x.txt", 3, "Varnel"), -1);
    EXPECT_EQ(plugins.SendFileToCloudService("/tmp/x.txt", 7, "Varnel"), -1);
}

TEST_F(CloudPluginLoader, WithoutAPluginFolderNoServiceIsServed) {
    fs::remove_all(program + "Plugins");
    CloudPlugins plugins;
    plugins.Setup(program);
    EXPECT_EQ(plugins.Count(), 0);
    EXPECT_EQ(plugins.GetFirstCloudService(), -1);
    EXPECT_EQ(plugins.FindPluginByName("Dropbox"), -1);
    EXPECT_FALSE(marked("planted.loaded"));
}

}  // namespace
}  // namespace varnel
