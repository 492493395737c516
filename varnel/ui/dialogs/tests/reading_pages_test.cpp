// The file-reading and screen-capture tabs on their own: what they show of
// stored values the lists cannot hold, and which controls step aside for
// the camera correction, the Asian-language engine and the missing office
// programs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <functional>

#include "ui/dialogs/operation_pages.h"

namespace varnel {
namespace {

class DialogEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "reading_pages_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

template <typename Widget>
Widget* control(CWnd& page, int id) {
    CWnd* item = page.GetDlgItem(id);
    return item != nullptr ? qobject_cast<Widget*>(item->widget()) : nullptr;
}

// Shows the page in a sheet, runs look on it and closes the sheet with OK
// or Cancel.
void onPage(CPropertyPage& page, bool ok, const std::function<void()>& look) {
    CPropertySheet sheet("操作設定");
    sheet.AddPage(&page);
    QTimer::singleShot(0, [&] {
        look();
        auto* button = control<QAbstractButton>(sheet, ok ? IDOK : IDCANCEL);
        ASSERT_NE(button, nullptr);
        button->click();
    });
    sheet.DoModal();
}

constexpr int kDpiList = 20701, kCamera = 1861, kDeskewWhole = 1133, kNoise = 1392, kShake = 1937, kColour = 1947;
constexpr int kImage = 1721, kRecognise = 1722, kWindow = 1723, kClipboard = 1727, kWord = 1724, kExcel = 1725;

TEST(FileReadingPage, ResolutionsOutsideTheListShowAndStoreAs400) {
    struct Row {
        int stored;
        int shown;  // the list's entry
        int after;  // the member after OK
    } rows[] = {{200, 0, 200}, {300, 1, 300}, {400, 2, 400}, {600, 3, 600}, {250, 2, 400}, {1200, 2, 400}, {0, 2, 400}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        CPropPageFileRD page;
        page.m_nDpi = row.stored;
        int shown = -1;
        onPage(page, true, [&] { shown = control<QComboBox>(page, kDpiList)->currentIndex(); });
        EXPECT_EQ(shown, row.shown);
        EXPECT_EQ(page.m_nDpi, row.after);
    }
}

TEST(FileReadingPage, CameraCorrectionSetsStraighteningAsideAndKeepsItsValues) {
    CPropPageFileRD page;
    page.m_nDeskew = 2;
    page.m_nNoiseRemoval = 3;
    page.m_nCameraOptions = 0x100 | CPropPageFileRD::kCameraPaperBorder;  // a bit the page does not show
    onPage(page, true, [&] {
        auto* camera = control<QAbstractButton>(page, kCamera);
        EXPECT_FALSE(control<QAbstractButton>(page, kShake)->isEnabled());
        camera->click();
        EXPECT_FALSE(control<QAbstractButton>(page, kDeskewWhole)->isEnabled());
        EXPECT_FALSE(control<QComboBox>(page, kNoise)->isEnabled());
        EXPECT_TRUE(control<QAbstractButton>(page, kShake)->isEnabled());
        control<QAbstractButton>(page, kColour)->click();
        camera->click();
        EXPECT_TRUE(control<QAbstractButton>(page, kDeskewWhole)->isEnabled());
        EXPECT_TRUE(control<QComboBox>(page, kNoise)->isEnabled());
        camera->click();
    });
    EXPECT_EQ(page.m_bCameraCorrection, 1);
    EXPECT_EQ(page.m_nDeskew, 2);
    EXPECT_EQ(page.m_nNoiseRemoval, 3);
    EXPECT_EQ(page.m_nCameraOptions, 0x100 | CPropPageFileRD::kCameraPaperBorder | CPropPageFileRD::kCameraColourCorrection);
}

TEST(CapturePage, TargetsFollowTheModeTheEngineAndTheOfficePrograms) {
    struct Row {
        const char* name;
        int mode, target, engine;
        bool word, excel;
        int click;  // a mode button clicked on the page, or 0
        bool modeOn, windowOn, wordOn, excelOn;
        int storedTarget;
    } rows[] = {
        {"an image goes anywhere, whatever is registered", 0, 3, 0, false, false, 0, true, true, true, true, 3},
        {"recognised text to a missing spreadsheet falls back to the window", 1, 3, 0, true, false, 0, true, true, true, false, 0},
        {"switching to recognition drops the missing programs", 0, 2, 0, false, false, kRecognise, true, true, false, false, 0},
        {"switching back to an image keeps what the switch gave", 1, 1, 0, false, true, kImage, true, true, false, true, 1},
        {"the Asian-language engine locks mode and target", 1, 1, 2, true, true, 0, false, false, false, false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CPropPageDispCapture page;
        page.m_nCaptureMode = row.mode;
        page.m_nCaptureTarget = row.target;
        page.m_nEngineMode = row.engine;
        page.m_bWordAvailable = row.word;
        page.m_bExcelAvailable = row.excel;
        onPage(page, true, [&] {
            if (row.click != 0) control<QAbstractButton>(page, row.click)->click();
            EXPECT_EQ(control<QAbstractButton>(page, kImage)->isEnabled(), row.modeOn);
            EXPECT_EQ(control<QAbstractButton>(page, kWindow)->isEnabled(), row.windowOn);
            EXPECT_EQ(control<QAbstractButton>(page, kClipboard)->isEnabled(), row.windowOn);
            EXPECT_EQ(control<QAbstractButton>(page, kWord)->isEnabled(), row.wordOn);
            EXPECT_EQ(control<QAbstractButton>(page, kExcel)->isEnabled(), row.excelOn);
        });
        EXPECT_EQ(page.m_nCaptureTarget, row.storedTarget);
    }
}

TEST(CapturePage, CancelLeavesTheMembers) {
    CPropPageDispCapture page;
    page.m_nCaptureMode = 0;
    page.m_nCaptureTarget = 2;
    onPage(page, false, [&] {
        control<QAbstractButton>(page, kRecognise)->click();
        control<QAbstractButton>(page, kClipboard)->click();
    });
    EXPECT_EQ(page.m_nCaptureMode, 0);
    EXPECT_EQ(page.m_nCaptureTarget, 2);
}

}  // namespace
}  // namespace varnel
