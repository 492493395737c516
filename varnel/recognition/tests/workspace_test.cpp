// The whole road with the real libraries: a page image added, recognised,
// and its text in the text document, the page list marking it done.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/page_list.h"
#include "msgbox.h"
#include "page_store.h"
#include "recognition/attribute_commands.h"
#include "recognition/recognition_workspace.h"
#include "tests/test_environment.h"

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
    workspace->attributes().OnRecognitionLanguage(35003);
    EXPECT_EQ(workspace->OnRecognizeAll(), kRecognizeDone);
    const std::string text = workspace->PageTextUtf8(id);
    EXPECT_NE(text.find("quick brown"), std::string::npos) << text;
    EXPECT_NE(text.find("12 point"), std::string::npos) << text;
    EXPECT_EQ(workspace->pages().GetPageStatus(id), document::kPageDone);
    EXPECT_EQ(workspace->pageList().itemText(0, kColumnStatus).toStdString(), "済");
    // The busy mode held every command off during the run and gave them back.
    EXPECT_EQ(busyModes, (std::vector<int>{kBusyRecognition, 0}));
}

TEST_F(WorkspaceTest, ACommandWhileBusyDoesNothing) {
    workspace->AddImageFile(varnel::testing::sharedPage("phototest.tif"));
    busy = kBusyRecognition;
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

}  // namespace
}  // namespace varnel::recognition
