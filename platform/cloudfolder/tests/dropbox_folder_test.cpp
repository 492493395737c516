// The Dropbox plug-in as the program loads it: by its two exports, in a home
// with or without the client's folder; a sent file lands in that folder and
// never replaces a file the user has there.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <cstdlib>
#include <string>

#include "cloud_plugin.h"

namespace {

// Loads the plug-in library into a process whose HOME is a temporary folder, then drives it
// through its two exports and its table of operations. The plug-in looks for its folder once,
// inside MakeInstance, so each test lays out the home first and calls plugin() afterwards. send()
// works on the instance plugin() stored, and the test releases that instance before TearDown
// unloads the library. What was sent is checked by reading the files back from disk.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces an existing file but does not create missing folders, so callers make those first. A
// short write counts as failure.
bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class DropboxFolderPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        const char* previous = std::getenv("HOME");
        // Copied into a string because the setenv below may invalidate the pointer getenv
        // returned.
        previousHome = previous != nullptr ? previous : "";
        ::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
        // RTLD_NOW resolves the library's functions here, so an unresolved one fails the load and
        // not a later call.
        library = ::dlopen(DROPBOX_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << ::dlerror();
        make = reinterpret_cast<VnlMakeInstance>(::dlsym(library, "MakeInstance"));
        release = reinterpret_cast<VnlReleaseInstance>(::dlsym(library, "ReleaseInstance"));
        ASSERT_NE(make, nullptr);
        ASSERT_NE(release, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when SetUp failed, so library may still be null. Instances must be
        // gone by now: their operations and ReleaseInstance are code inside the library.
        if (library != nullptr) ::dlclose(library);
        ::setenv("HOME", previousHome.c_str(), 1);
    }
    // The plug-in made now, as the program makes it at start-up.
    VnlCloudPlugin* plugin() {
        // The caller owns the instance and hands it to release(); the fixture keeps only a pointer
        // for send().
        instance = make();
        return instance;
    }
    // Needs plugin() first, as instance starts null. The temporary UTF-8 bytes live until the call
    // returns.
    int send(const QString& path) { return instance->ops->sendFile(instance, path.toUtf8().constData(), "Varnel", 0); }
    // A result file in the work folder of the home.
    QString result(const char* name, const QByteArray& bytes) {
        QDir(home.path()).mkpath(QStringLiteral("work"));
        const QString path = QDir(home.path()).filePath(QStringLiteral("work/") + QString::fromUtf8(name));
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(write(path, bytes));
        return path;
    }

    QTemporaryDir home;
    std::string previousHome;
    void* library = nullptr;
    VnlMakeInstance make = nullptr;
    VnlReleaseInstance release = nullptr;
    VnlCloudPlugin* instance = nullptr;
};

TEST_F(DropboxFolderPlugin, WithoutTheClientsFolderItIsNotUsableAndSendsNothing) {
    VnlCloudPlugin* dropbox = plugin();
    EXPECT_STREQ(dropbox->ops->name(dropbox), "Dropbox");
    EXPECT_EQ(dropbox->ops->usable(dropbox), 0);
    EXPECT_EQ(dropbox->ops->localFolder(dropbox), nullptr);
    // result() creates only "work" in the home, so the plug-in still has no folder and sendFile
    // returns -1 before it looks at the file.
    EXPECT_LT(send(result("page.pdf", "%PDF")), 0);
    release(dropbox);
}

TEST_F(DropboxFolderPlugin, SendsIntoTheHomesDropboxFolderKeepingTheUsersFiles) {
    const QDir folder(home.filePath(QStringLiteral("Dropbox")));
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    ASSERT_TRUE(write(folder.filePath(QStringLiteral("page.pdf")), "the user's own"));
    VnlCloudPlugin* dropbox = plugin();
    EXPECT_EQ(dropbox->ops->usable(dropbox), 1);
    EXPECT_EQ(QString::fromUtf8(dropbox->ops->localFolder(dropbox)), folder.path());
    // The rows run in order on one folder and build on each other: the first finds page.pdf taken
    // and gets n = 2, the second finds both names taken and gets n = 3.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* landsAs;
    } rows[] = {
        {"page.pdf", "first", "page (2).pdf"},   // beside the user's page.pdf
        {"page.pdf", "second", "page (3).pdf"},  // and beside the first copy
        {"結果.txt", "text", "結果.txt"},         // a free name stays as it is
        {"noextension", "bare", "noextension"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(send(result(row.name, row.bytes)), 0);
        EXPECT_EQ(readAll(folder.filePath(QString::fromUtf8(row.landsAs))), row.bytes);
    }
    EXPECT_EQ(readAll(folder.filePath(QStringLiteral("page.pdf"))), "the user's own");
    EXPECT_LT(send(home.filePath(QStringLiteral("work/missing.pdf"))), 0) << "a file that is not there";
    release(dropbox);
}

TEST_F(DropboxFolderPlugin, TheClientsInfoNamesTheFolder) {
    // No ~/Dropbox exists in this home, so the fallback would leave the plug-in unusable; success
    // shows that the path came from info.json.
    const QString elsewhere = home.filePath(QStringLiteral("Sync/Dropbox (Personal)"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".dropbox"))));
    ASSERT_TRUE(write(home.filePath(QStringLiteral(".dropbox/info.json")),
                      "{\"personal\": {\"path\": \"" + elsewhere.toUtf8() + "\", \"host\": 1}}"));
    VnlCloudPlugin* dropbox = plugin();
    ASSERT_EQ(dropbox->ops->usable(dropbox), 1);
    EXPECT_EQ(QString::fromUtf8(dropbox->ops->localFolder(dropbox)), elsewhere);
    EXPECT_EQ(send(result("page.txt", "x")), 0);
    EXPECT_EQ(readAll(QDir(elsewhere).filePath(QStringLiteral("page.txt"))), "x");
    release(dropbox);
}

}  // namespace
