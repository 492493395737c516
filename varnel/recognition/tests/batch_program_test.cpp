// A file of many mixed pages recognised in one run: every page must read as
// it reads when it is the only page the program has seen. The reference for
// each page comes from a fresh copy of this test program that opens the same
// file, takes that page alone and recognises it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>  // for getpid

#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/page_list.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

constexpr int kMixedPages = 20;
// A fresh program recognising one page of the set, sanitised build, on a
// machine other tests keep busy.
constexpr int kAlonePageWaitMs = 480000;
// Fresh copies run side by side; more would only compete for the same cores.
constexpr int kAloneSideBySide = 3;
// The child mode: which page to take alone and where to write its text.
constexpr const char* kAlonePageVariable = "VARNEL_ALONE_PAGE";
constexpr const char* kAloneOutVariable = "VARNEL_ALONE_OUT";

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : value;
}

// The mixed file, built once per build tree (written under a temporary name
// and renamed, so tests started side by side never read half a file).
std::string mixedFile() {
    const fs::path folder = fs::path(environment("VARNEL_BIN_DIR")) / "batch_pages";
    const fs::path file = folder / "mixed20.tif";
    if (fs::exists(file)) return file.string();
    fs::create_directories(folder);
    const fs::path part = folder / ("mixed20." + std::to_string(::getpid()) + ".tif");
    const std::string command = "/usr/bin/python3 " + environment("VARNEL_SOURCE_DIR") +
                                "/varnel/recognition/tests/mixed_pages.py " + part.string() + " " +
                                environment("VARNEL_SOURCE_DIR") + " " + environment("VARNEL_SHARED_DIR");
    if (std::system(command.c_str()) != 0) return {};
    std::error_code ignored;
    fs::rename(part.string() + ".pages", file.string() + ".pages", ignored);
    fs::rename(part, file);
    return file.string();
}

// Answers the page choice of a file of several pages as soon as it shows
// with the pages typed into it ("3", "1-10").
void choosePagesWhenAsked(const QString& pages) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, pages] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        buttonNamed(*dialog, "ページ指定(&P)")->click();
        QTest::keyClicks(dialog->findChild<QLineEdit*>(), pages);
        buttonNamed(*dialog, "OK")->click();
    });
    poll->start(20);
}

class BatchRecognition : public StartedProgram {
protected:
    // The program started with the mixed file, in its default language, with
    // the pages taken.
    void startWith(const QString& pages) {
        const std::string file = mixedFile();
        ASSERT_FALSE(file.empty()) << "the mixed file could not be built";
        choosePagesWhenAsked(pages);
        // In the program's own language, as a user starts it.
        start({file}, false);
    }
};

// The child mode: one page taken alone and recognised in a fresh program,
// its text written to a file. Run only by the comparison below.
TEST_F(BatchRecognition, DISABLED_OnePageAlone) {
    const int page = std::atoi(environment(kAlonePageVariable).c_str());
    ASSERT_GT(page, 0);
    startWith(QString::number(page));
    ASSERT_EQ(workspace->pageList().itemCount(), 1);
    ASSERT_TRUE(recogniseAllUntilDone(1));
    std::ofstream(environment(kAloneOutVariable), std::ios::binary) << workspace->PageTextUtf8(pageId(1));
}

// The text of each page from first to last recognised alone, each in a
// fresh copy of this program.
std::vector<std::string> pagesReadAlone(const std::string& folder, int first, int last) {
    std::vector<std::string> texts(static_cast<std::size_t>(last + 1));
    std::vector<std::unique_ptr<QProcess>> running;
    std::vector<int> pageOf;
    auto finishOldest = [&] {
        QProcess& child = *running.front();
        EXPECT_TRUE(child.waitForFinished(kAlonePageWaitMs)) << "page " << pageOf.front();
        EXPECT_EQ(child.exitCode(), 0) << "page " << pageOf.front() << ": " << child.readAll().toStdString();
        std::ifstream in(folder + "/alone" + std::to_string(pageOf.front()) + ".txt", std::ios::binary);
        texts[static_cast<std::size_t>(pageOf.front())].assign(std::istreambuf_iterator<char>(in), {});
        running.erase(running.begin());
        pageOf.erase(pageOf.begin());
    };
    for (int page = first; page <= last; ++page) {
        if (static_cast<int>(running.size()) == kAloneSideBySide) finishOldest();
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kAlonePageVariable, QString::number(page));
        env.insert(kAloneOutVariable, QString::fromStdString(folder + "/alone" + std::to_string(page) + ".txt"));
        // Each copy keeps its own settings and work folder.
        env.insert("HOME", QString::fromStdString(testing::freshFolder("alone_home" + std::to_string(page))));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(testing::freshFolder("alone_config" + std::to_string(page))));
        env.insert("XDG_DATA_HOME", QString::fromStdString(testing::freshFolder("alone_data" + std::to_string(page))));
        env.insert("XDG_CACHE_HOME", QString::fromStdString(testing::freshFolder("alone_cache" + std::to_string(page))));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(testing::freshFolder("alone_run" + std::to_string(page))));
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->start(QCoreApplication::applicationFilePath(),
                     {"--gtest_also_run_disabled_tests", "--gtest_filter=BatchRecognition.DISABLED_OnePageAlone"});
        running.push_back(std::move(child));
        pageOf.push_back(page);
    }
    while (!running.empty()) finishOldest();
    return texts;
}

// The file's pages are checked in shards, each a test of its own so that
// they run side by side: a shard reads its pages alone, then the file's
// pages from the first to its last in one run (how a page reads depends
// on the pages read before it, never on those after it).
constexpr int kShards = 4;
constexpr int kPagesPerShard = kMixedPages / kShards;
static_assert(kPagesPerShard * kShards == kMixedPages, "every page in one shard");

class BatchShard : public BatchRecognition, public ::testing::WithParamInterface<int> {};

TEST_P(BatchShard, EveryPageOfAMixedFileReadsAsItDoesAlone) {
    const int first = GetParam() * kPagesPerShard + 1;
    const int last = first + kPagesPerShard - 1;
    const std::string folder = testing::freshFolder("batch");
    const std::vector<std::string> alone = pagesReadAlone(folder, first, last);

    startWith(QStringLiteral("1-%1").arg(last));
    ASSERT_EQ(workspace->pageList().itemCount(), last);
    // Shift+F6, 全画像の認識.
    frame->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    QTest::keyClick(frame->widget(), Qt::Key_F6, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return workspace->pages().GetPageStatus(pageId(last)) == document::kPageDone &&
                   frame->GetBusyMode() == kBusyIdle;
        },
        last * kRecognitionWaitMs));
    for (int page = first; page <= last; ++page) {
        const std::string text = workspace->PageTextUtf8(pageId(page));
        EXPECT_FALSE(text.empty()) << "page " << page;
        EXPECT_EQ(text, alone[static_cast<std::size_t>(page)]) << "page " << page;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, BatchShard, ::testing::Range(0, kShards), [](const auto& info) {
    const int first = info.param * kPagesPerShard + 1;
    return std::to_string(first) + "_to_" + std::to_string(first + kPagesPerShard - 1);
});

}  // namespace
}  // namespace varnel
