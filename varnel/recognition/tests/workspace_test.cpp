// The whole road with the real libraries: a page image added, recognised,
// and its text in the text document, the page list marking it done.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/recognition_workspace.h"
#include "recognition/tests/chart_page.h"
#include "document/page_store.h"
#include "idrava_file.h"
#include "idrava_image.h"
#include "msgbox.h"
#include "recognition/attribute_commands.h"
#include "tests/test_environment.h"
#include "ui/page_list.h"

namespace varnel::recognition {
namespace {

std::vector<std::string> boxes;

class WorkspaceTest : public ::testing::Test {
protected:
    WorkspaceTest() {
        folder = varnel::testing::freshFolder("workspace");
        for (const char* sub : {"PRV", "TEXT", "FLT", "FLA", "FLD", "FLD/Image"})
            std::filesystem::create_directories(folder + "/" + sub);
        WorkspaceWindow window;
        window.busyMode = [this] { return busy; };
        window.setBusyMode = [this](int mode) {
            busy = mode;
            busyModes.push_back(mode);
        };
        window.settings = [this] { return settings; };
        workspace = std::make_unique<RecognitionWorkspace>(folder, window);
    }

    std::string folder;
    int busy = 0;
    std::vector<int> busyModes;
    RecognitionSettings settings;
    std::unique_ptr<RecognitionWorkspace> workspace;
};

TEST_F(WorkspaceTest, AnEnglishPageIsReadIntoTheTextDocument) {
    const int id = workspace->AddImageFile(varnel::testing::sharedPage("phototest.tif"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(workspace->pageList().itemCount(), 1);
    EXPECT_EQ(workspace->pageList().itemText(0, kColumnStatus).toStdString(), "未");
    // English, as the page is.
    workspace->attributes().OnRecognitionLanguage(kCmdLangEnglish);
    EXPECT_EQ(workspace->OnRecognizeAll(), kRecognizeDone);
    const std::string text = workspace->PageTextUtf8(id);
    EXPECT_NE(text.find("quick brown"), std::string::npos) << text;
    EXPECT_NE(text.find("12 point"), std::string::npos) << text;
    EXPECT_EQ(workspace->pages().GetPageStatus(id), document::kPageDone);
    EXPECT_EQ(workspace->pageList().itemText(0, kColumnStatus).toStdString(), "済");
    // The busy mode held every command off during the run and gave them back.
    EXPECT_EQ(busyModes, (std::vector<int>{kBusyLongOperation, 0}));
}

TEST_F(WorkspaceTest, ACommandWhileBusyDoesNothing) {
    workspace->AddImageFile(varnel::testing::sharedPage("phototest.tif"));
    busy = kBusyLongOperation;
    EXPECT_EQ(workspace->OnRecognizeAll(), kRecognizeFailed);
    EXPECT_TRUE(busyModes.empty());
    EXPECT_EQ(workspace->pages().GetPageStatus(1), document::kPageNotProcessed);
}

TEST_F(WorkspaceTest, AnUnreadableFileAddsNoPage) {
    boxes.clear();
    win::setMessageBoxHook([](const char*, const char* text, UINT) {
        boxes.push_back(text);
        return true;
    });
    EXPECT_EQ(workspace->AddImageFile(folder + "/missing.tif"), 0);
    win::setMessageBoxHook(nullptr);
    EXPECT_EQ(workspace->pageList().itemCount(), 0);
    EXPECT_EQ(boxes.size(), 1u);
}

// A file of two pages adds two pages; the same file again adds none and
// says why, rather than replacing the pages' images.
TEST_F(WorkspaceTest, EveryPageOfAFileJoinsOnceAndOnlyOnce) {
    std::string source = varnel::testing::sharedPage("phototest.tif");
    CPICT_INFO page{};
    InitCPictInfo(&page);
    page.fileName = source.data();
    ASSERT_GT(LoadImageFileProc(&page, 0, 0), 0);
    std::filesystem::create_directories(folder + "/in");
    const std::string twoPages = folder + "/in/two.tif";
    HMTIFF file = MTIFFOpen(twoPages.c_str());
    ASSERT_NE(file, nullptr);
    ASSERT_GT(AppendToMultiPageTiffFileFromCPict(file, &page), 0);
    ASSERT_GT(AppendToMultiPageTiffFileFromCPict(file, &page), 0);
    ASSERT_GT(MTIFFClose(file), 0);
    page.fileName = nullptr;
    ClearCPictInfo(&page);

    boxes.clear();
    win::setMessageBoxHook([](const char*, const char* text, UINT) {
        boxes.push_back(text);
        return true;
    });
    EXPECT_GT(workspace->AddImageFile(twoPages), 0);
    EXPECT_EQ(workspace->pageList().itemCount(), 2);
    EXPECT_EQ(workspace->pageList().itemText(1, kColumnName).toStdString(), "twopage2");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // Opened again: its first page is asked about (OK skips it), the last
    // one only said (in the program's message with help, which this test
    // has no program for).
    int asked = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* question = QApplication::activeModalWidget();
        if (question == nullptr || !question->isVisible() || question->property("answered").toBool()) return;
        question->setProperty("answered", true);
        ++asked;
        QTest::keyClick(question, Qt::Key_Return);
    });
    answer.start(20);
    EXPECT_EQ(workspace->AddImageFile(twoPages), 0);
    answer.stop();
    win::setMessageBoxHook(nullptr);
    EXPECT_EQ(workspace->pageList().itemCount(), 2);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A JPEG without a resolution becomes a page of the standard resolution, so
// that it can be recognised; its letters being small, the layout enlarges
// it for reading, and its resolution grows with it: the page keeps the
// size on paper that the standard resolution gives the file's pixels.
TEST_F(WorkspaceTest, AnImageWithoutResolutionTakesTheStandardOne) {
    constexpr int kFileWidth = 1600;  // pixels of the spread's file
    settings.standardResolution = 300;
    const int id = workspace->AddImageFile(varnel::testing::sharedPage("1029114_5.jpg"));
    ASSERT_GT(id, 0);
    document::PageEntry entry{};
    ASSERT_TRUE(workspace->pages().CopyPageEntry(id, entry));
    EXPECT_GE(entry.width, kFileWidth);
    EXPECT_NEAR(static_cast<double>(entry.resolution) / entry.width, 300.0 / kFileWidth, 0.01 * 300.0 / kFileWidth);
    EXPECT_EQ(workspace->pages().PageHasImage(id), 1);
    std::vector<std::int16_t> unprocessed;
    EXPECT_EQ(workspace->pages().GetUnprocessedPageIds(unprocessed), 1);
}

// A page with a bar chart whose axes carry year labels, a caption under the
// chart and a paragraph beside it: merging captions ("LayoutCaptionMerge")
// makes the chart's small text part of the figure, so its labels no longer
// come out as text.
TEST_F(WorkspaceTest, CaptionMergeKeepsTheChartsLabelsInsideTheFigure) {
    const QImage page = varnel::testing::chartAndCaptionPage();
    std::string texts[2];
    for (const bool merge : {false, true}) {
        SCOPED_TRACE(merge ? "merged" : "apart");
        // One page each: the page list takes an image name once.
        const std::string path = folder + (merge ? "/merged.png" : "/apart.png");
        ASSERT_TRUE(page.save(QString::fromStdString(path)));
        settings.captionMerge = merge;
        const int id = workspace->AddImageFile(path);
        ASSERT_GT(id, 0);
        workspace->attributes().OnRecognitionLanguage(kCmdLangEnglish);
        ASSERT_EQ(workspace->OnRecognizeAll(), kRecognizeDone);
        texts[merge ? 1 : 0] = workspace->PageTextUtf8(id);
        EXPECT_NE(texts[merge ? 1 : 0].find("sales"), std::string::npos) << texts[merge ? 1 : 0];
    }
    EXPECT_NE(texts[0].find("2021"), std::string::npos) << "apart, the labels are text: " << texts[0];
    EXPECT_EQ(texts[1].find("2021"), std::string::npos) << "merged, they are part of the figure: " << texts[1];
}

}  // namespace
}  // namespace varnel::recognition
