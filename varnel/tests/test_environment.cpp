/*
 * Gives the test program a private home, so that tests neither read nor change the user's own
 * settings, and offers helpers for profiles, scratch folders, sample pages and scoring. A global
 * GoogleTest environment points the XDG variables into that home before the first test runs, then
 * creates the application object. The helpers build their paths on the home's path, which is empty
 * until then, so they belong inside running tests and not in static initializers.
 */
#include "tests/test_environment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "inifile.h"  // for WritePrivateProfileStringA
#include "msgbox.h"
#include "res/program_resources.h"

namespace varnel::testing {
namespace {

// Set only when this process made the home itself. It stays null in a shared home, which belongs
// to the test program that started this one.
QTemporaryDir* home = nullptr;
std::string homePath;

void setFolder(const char* variable, const std::string& path) {
    std::filesystem::create_directories(path);
    // The mode is set explicitly because the one given at creation depends on the umask, and the
    // XDG rules want the runtime folder open to its owner alone.
    chmod(path.c_str(), 0700);
    setenv(variable, path.c_str(), 1);
}

class ProgramEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // A test program started by another test works in that test's home.
        if (const char* shared = std::getenv(kSharedHomeVariable); shared != nullptr && *shared != '\0') {
            homePath = shared;
        } else {
            home = new QTemporaryDir();
            homePath = home->path().toStdString();
        }
        // The folders and the profile come before the application object, so that code run from
        // its construction onwards already finds the private home. In a shared home the folders
        // may exist already, which is no error.
        const std::string root = homePath;
        setFolder("XDG_DATA_HOME", root + "/data");
        setFolder("XDG_CONFIG_HOME", root + "/config");
        setFolder("XDG_CACHE_HOME", root + "/cache");
        setFolder("XDG_RUNTIME_DIR", root + "/run");
        markFirstUseDone(root + "/config");
        // QApplication keeps references to argc and argv for its whole life, so they are static.
        // The object itself is never deleted and lasts until the process ends.
        static int argc = 1;
        static char name[] = "varnel_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
        win::setMessageBoxesEnabled(false);
        registerResources();
    }
    void TearDown() override {
        // Deleting the QTemporaryDir removes the folder with everything the tests left in it. With
        // a shared home the pointer is null and nothing is removed.
        delete home;
        home = nullptr;
    }
};

// Registered during static initialization, before the tests are run. GoogleTest takes ownership of
// the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ProgramEnvironment);

}  // namespace

const std::string& scratchHome() { return homePath; }

namespace {

// Where the program keeps its profile below the config home (made when missing).
std::string profileBelow(const std::string& configHome) {
    const std::string folder = configHome + "/varnel";
    std::filesystem::create_directories(folder);
    return folder + "/Varnel.ini";
}

}  // namespace

// A failed write ends only this function, as ASSERT does in any helper; the calling test goes on
// unless it checks for the failure itself.
void setStartLanguage(const std::string& configHome, bool english) {
    const std::string profile = profileBelow(configHome);
    // The stored value 1 is English, 0 Japanese; Japanese is read without
    // English words when the mixed dictionary is off.
    ASSERT_TRUE(WritePrivateProfileStringA("認識条件", "言語", english ? "1" : "0", profile.c_str())) << profile;
    ASSERT_TRUE(WritePrivateProfileStringA("認識条件", "混在辞書", "0", profile.c_str())) << profile;
}

void markFirstUseDone(const std::string& configHome) {
    const std::string profile = profileBelow(configHome);
    // The first-start update question was answered, and no background
    // check reaches for the maker's server from a test.
    for (const auto& [key, value] : {std::pair{"FirstTrainingCheck", "1"}, std::pair{"FirstRunUpdateCheck", "1"},
                                     std::pair{"AsyncUpdateCheck", "0"}})
        ASSERT_TRUE(WritePrivateProfileStringA("Settings", key, value, profile.c_str())) << profile;
}

// Asking again for the same name empties the folder, so paths from an earlier call lose their
// files. In a shared home this also hits a folder of that name made by the parent test program.
std::string freshFolder(const std::string& name) {
    const std::string path = scratchHome() + "/" + name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

std::string sharedPage(const char* name) {
    const char* shared = std::getenv("VARNEL_SHARED_DIR");
    // The fallback is relative to the current directory at the time of the call: from /w/build,
    // ../shared becomes /w/shared. Whether the page exists is not checked.
    return std::filesystem::absolute(std::string(shared != nullptr ? shared : "../shared") + "/data/pages/" + name)
        .lexically_normal()
        .string();
}

// Returns the fourth field that the script prints, or -1 when it fails, takes over two minutes or
// prints fewer fields. Callers that test only an upper bound must rule out -1 first, since it
// would pass as a very good rate. Needs VARNEL_SHARED_DIR to be set, as there is no fallback here.
double characterErrorRate(const char* mode, const std::string& truth, const std::string& text) {
    const std::string read = freshFolder("read") + "/read.txt";
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the script starts.
    std::ofstream(read) << text;
    QProcess scorer;
    const QString tool = QString::fromUtf8(std::getenv("VARNEL_SHARED_DIR")) + "/tools/cer.py";
    scorer.start("/usr/bin/python3", {tool, mode, QString::fromStdString(truth), QString::fromStdString(read)});
    if (!scorer.waitForFinished(120000) || scorer.exitCode() != 0) return -1;
    const QStringList fields = QString::fromUtf8(scorer.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    return fields.size() > 3 ? fields[3].toDouble() : -1;
}

}  // namespace varnel::testing
