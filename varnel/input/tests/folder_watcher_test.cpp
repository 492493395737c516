// The folder watcher on a scratch folder: what is there at the start is not
// reported, every complete new file is reported exactly once (also when many
// arrive at once, and only after one written slowly is complete), the
// extension filter, a file replaced by a new version, and a folder that goes
// away while it is watched.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <map>

#include "document/tests/document_fixture.h"
#include "input/folder_watcher.h"

namespace varnel::input {
namespace {

using document::testing::ScratchFolder;

// Reports arrive within a few seconds; the sanitised build on a busy machine
// may take much longer.
constexpr int kReportWaitMs = 60000;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "folder_watcher_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The application before the watcher: its notices need the event loop's thread.
struct WithApplication {
    WithApplication() { application(); }
};

// The watcher with every report counted by path.
struct Watched {
    explicit Watched(const QString& folder) {
        watcher.filesQueued = [this] {
            for (QString path; !(path = watcher.GetChangedFile()).isEmpty();) ++reports[QFileInfo(path).fileName()];
        };
        watcher.folderLost = [this] { ++lost; };
        for (const char* e : {"bmp", ".TIF", ".png"}) watcher.AddWatchExtension(QString::fromUtf8(e));
        EXPECT_TRUE(watcher.WatchFolder(folder + "/"));
    }
    int total() const {
        int n = 0;
        for (const auto& [name, count] : reports) n += count;
        return n;
    }
    WithApplication app;
    FolderWatcher watcher;
    std::map<QString, int> reports;
    int lost = 0;
};

TEST(FolderWatcher, ManyFilesAtOnceAreEachReportedOnceAndOldOnesNever) {
    ScratchFolder scratch;
    const QString folder = QString::fromStdString(scratch.path());
    writeFile(folder + "/before.png", "old page");
    Watched w(folder);
    constexpr int kFiles = 40;
    for (int i = 0; i < kFiles; ++i) writeFile(folder + QStringLiteral("/page%1.png").arg(i, 2, 10, QChar('0')), "page");
    // Not images of the watched kinds, and a file in a subfolder.
    writeFile(folder + "/notes.txt", "text");
    ASSERT_TRUE(QDir(folder).mkdir("sub"));
    writeFile(folder + "/sub/inner.png", "page");
    QTRY_COMPARE_WITH_TIMEOUT(w.total(), kFiles, kReportWaitMs);
    // Upper-case extensions pass the lower-case filter.
    writeFile(folder + "/scan.TIF", "tiff");
    QTRY_COMPARE_WITH_TIMEOUT(w.reports[QStringLiteral("scan.TIF")], 1, kReportWaitMs);
    // A new version put in place of a reported file is reported again.
    writeFile(folder + "/next.tmp", "second version");
    ASSERT_TRUE(QFile::remove(folder + "/page00.png"));
    ASSERT_TRUE(QFile::rename(folder + "/next.tmp", folder + "/page00.png"));
    QTRY_COMPARE_WITH_TIMEOUT(w.reports[QStringLiteral("page00.png")], 2, kReportWaitMs);
    // Nothing more comes however long the folder stays quiet.
    writeFile(folder + "/last.bmp", "bmp");
    QTRY_COMPARE_WITH_TIMEOUT(w.reports[QStringLiteral("last.bmp")], 1, kReportWaitMs);
    EXPECT_EQ(w.total(), kFiles + 3);
    for (const auto& [name, count] : w.reports) EXPECT_LE(count, name == "page00.png" ? 2 : 1) << name.toStdString();
    EXPECT_EQ(w.reports.count(QStringLiteral("before.png")), 0u);
    EXPECT_EQ(w.reports.count(QStringLiteral("notes.txt")), 0u);
    EXPECT_EQ(w.reports.count(QStringLiteral("inner.png")), 0u);
    EXPECT_EQ(w.lost, 0);
}

TEST(FolderWatcher, AFileWrittenSlowlyIsReportedOnceWhenComplete) {
    ScratchFolder scratch;
    const QString folder = QString::fromStdString(scratch.path());
    Watched w(folder);
    // The input: twenty pieces, one every 100 ms, over two seconds.
    constexpr int kPieces = 20;
    const QByteArray piece(4096, 'x');
    QFile file(folder + "/slow.png");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    int written = 0;
    qint64 sizeWhenReported = -1;
    w.watcher.filesQueued = [&] {
        for (QString path; !(path = w.watcher.GetChangedFile()).isEmpty();) {
            ++w.reports[QFileInfo(path).fileName()];
            sizeWhenReported = QFileInfo(path).size();
        }
    };
    QTimer writer;
    QObject::connect(&writer, &QTimer::timeout, [&] {
        if (written == kPieces) return;
        file.write(piece);
        file.flush();
        if (++written == kPieces) file.close();
    });
    writer.start(100);
    QTRY_COMPARE_WITH_TIMEOUT(w.reports[QStringLiteral("slow.png")], 1, kReportWaitMs);
    EXPECT_EQ(written, kPieces);
    EXPECT_EQ(sizeWhenReported, kPieces * piece.size());
    // Paused, nothing is reported; resumed, what came meanwhile is.
    w.watcher.Pause();
    writeFile(folder + "/while_paused.png", "page");
    w.watcher.Resume();
    QTRY_COMPARE_WITH_TIMEOUT(w.reports[QStringLiteral("while_paused.png")], 1, kReportWaitMs);
    EXPECT_EQ(w.reports[QStringLiteral("slow.png")], 1);
}

TEST(FolderWatcher, AFolderThatGoesAwayIsReportedAndWatchingEnds) {
    ScratchFolder scratch;
    const QString folder = QString::fromStdString(scratch.path()) + "/watched";
    ASSERT_TRUE(QDir().mkpath(folder));
    Watched w(folder);
    ASSERT_TRUE(w.watcher.IsRunning());
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QTRY_COMPARE_WITH_TIMEOUT(w.lost, 1, kReportWaitMs);
    EXPECT_FALSE(w.watcher.IsRunning());
    EXPECT_FALSE(w.watcher.Stop());
    // A folder that is not there cannot be watched.
    FolderWatcher other;
    EXPECT_FALSE(other.WatchFolder(folder));
    EXPECT_FALSE(other.WatchFolder(QString()));
}

TEST(FolderWatcher, EveryFileIsTakenAfterTheAllExtension) {
    ScratchFolder scratch;
    const QString folder = QString::fromStdString(scratch.path());
    application();
    FolderWatcher watcher;
    watcher.AddWatchExtension(QStringLiteral("png"));
    watcher.AddWatchExtension(QStringLiteral(".*"));
    int reports = 0;
    watcher.filesQueued = [&] {
        while (!watcher.GetChangedFile().isEmpty()) ++reports;
    };
    ASSERT_TRUE(watcher.WatchFolder(folder));
    EXPECT_TRUE(watcher.WatchFolder(folder));  // running already
    writeFile(folder + "/a.txt", "a");
    writeFile(folder + "/b", "b");
    QTRY_COMPARE_WITH_TIMEOUT(reports, 2, kReportWaitMs);
}

}  // namespace
}  // namespace varnel::input
