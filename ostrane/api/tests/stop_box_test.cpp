/*
 * Opens the stop box, acts on it and reads the outcome back through libraryState() and
 * CheckStopPress(). That state is shared by the whole process, so the fixture enables the box
 * before each test and undoes the box, the mixing flag and the server binding after it. The later
 * tests cover where the box is placed, the text and icon chosen for a language, and the drawing of
 * the icons.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <functional>
#include <string>

#include "afxwin.h"
#include "records/library_state.h"
#include "api/stop_box.h"
#include "api/screen/screen_drawing.h"  // for drawLanguageIcon
#include "ostrane/ostrane.h"
#include "recognition/multilingual_server.h"
#include "res/ostrane_resources.h"

namespace {

using ostrane::libraryState;

// Needs an open box: the stopBox pointer is dereferenced unchecked, and it is null when opening
// was disabled.
QWidget* itemWidget(UINT id) { return libraryState().stopBox->GetDlgItem(id)->widget(); }

std::string boxText()
{
    CString text;
    libraryState().stopBox->GetDlgItemText(ostrane::res::kStopTextId, text);
    return std::string(static_cast<LPCTSTR>(text));
}

class StopBoxTest : public ::testing::Test {
protected:
    void SetUp() override { libraryState().stopBoxEnabled = 1; }
    void TearDown() override
    {
        // Can run whether or not a test left a box open; with none open closeStopBox just returns
        // 0.
        ostrane::closeStopBox();
        libraryState().englishOnlyMixing = false;
        ostrane::unbindMultilingualServer();
    }
};

TEST_F(StopBoxTest, StopButtonAndCancelKeyRequestAStopUntilTheNextOpen)
{
    struct Row {
        const char* name;
        std::function<void()> press;
    };
    // Each press looks the box up when it is called, not when the table is built, because every
    // row opens its own box.
    const Row rows[] = {
        {"stop button", [] { static_cast<QAbstractButton*>(itemWidget(ostrane::res::kStopButtonId))->click(); }},
        {"escape key",
         [] {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             // sendEvent delivers before it returns and does not take ownership, so the event can
             // live on the stack and the request can be checked straight afterwards.
             QCoreApplication::sendEvent(libraryState().stopBox->widget(), &escape);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ostrane::openStopBox(nullptr), 1);
        ASSERT_NE(libraryState().stopBox, nullptr);
        EXPECT_TRUE(libraryState().stopBox->IsWindowVisible());
        EXPECT_EQ(CheckStopPress(), 0);
        row.press();
        EXPECT_EQ(CheckStopPress(), 1);
        // A second read gives 1 again: asking does not use up the request.
        EXPECT_EQ(CheckStopPress(), 1);
        EXPECT_TRUE(libraryState().stopBox->IsWindowVisible()) << "the box stays until the run closes it";
        EXPECT_EQ(ostrane::closeStopBox(), 1);
        EXPECT_EQ(CheckStopPress(), 1) << "still set after closing";
    }
    // The last row left the request at 1, so the 0 below can only come from this opening.
    EXPECT_EQ(ostrane::openStopBox(nullptr), 1);
    EXPECT_EQ(CheckStopPress(), 0) << "opening clears the request";
}

TEST_F(StopBoxTest, DisabledBoxOnlyClearsTheRequest)
{
    libraryState().stopBoxEnabled = 0;
    // Set beforehand so that the 0 read below proves the clearing happens even though no box is
    // made.
    libraryState().stopRequested = 1;
    EXPECT_EQ(ostrane::openStopBox(nullptr), 1);
    EXPECT_EQ(libraryState().stopBox, nullptr);
    EXPECT_EQ(CheckStopPress(), 0);
    EXPECT_EQ(ostrane::closeStopBox(), 0);
}

TEST_F(StopBoxTest, CentredOnItsParent)
{
    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, "parent", WS_OVERLAPPED | WS_VISIBLE, CRect(100, 80, 700, 500), nullptr, 0));
    ostrane::openStopBox(parent.GetSafeHwnd());
    CRect parentRect, boxRect;
    parent.GetWindowRect(&parentRect);
    libraryState().stopBox->GetWindowRect(&boxRect);
    // One pixel of tolerance covers integer halving: a box 301 wide in a parent 600 wide leaves
    // 299, which cannot be split evenly.
    EXPECT_NEAR(boxRect.CenterPoint().x, parentRect.CenterPoint().x, 1);
    EXPECT_NEAR(boxRect.CenterPoint().y, parentRect.CenterPoint().y, 1);
    ostrane::closeStopBox();
    parent.DestroyWindow();
}

TEST_F(StopBoxTest, LanguagesShowTheirTextAndIcon)
{
    struct Row {
        const char* name;
        std::int16_t language;
        bool englishOnly;
        bool serverHeld;
        UINT icon;
        const char* text;
    };
    // Language 1 has three rows because its choice also depends on the state: icon 128 needs a
    // held server and englishOnly off, otherwise it is 140.
    const Row rows[] = {
        {"Japanese", 0, false, false, 105, "日本語認識中..."},
        {"English", 2, false, false, 133, "英語認識中..."},
        {"simplified Chinese", 100, false, false, 137, "中国語（簡体字）認識中..."},
        {"traditional Chinese", 200, false, false, 139, "中国語（繁体字）認識中..."},
        {"Korean", 300, false, false, 135, "ハングル認識中..."},
        {"mixed with the server", 1, false, true, 128, "欧文混在の日本語認識中..."},
        {"mixed without the server", 1, false, false, 140, "英語混在の日本語認識中..."},
        {"mixed, English only", 1, true, true, 140, "英語混在の日本語認識中..."},
    };
    const std::string server = std::string(std::getenv("VARNEL_BIN_DIR")) + "/libtessoran.so";
    ostrane::openStopBox(nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        libraryState().englishOnlyMixing = row.englishOnly;
        // Unbinding first keeps the server bound for one row from reaching the next, which expects
        // none. Both settings must be in place before the language is set.
        ostrane::unbindMultilingualServer();
        if (row.serverHeld) ostrane::bindMultilingualServerFile(server.c_str());
        ostrane::setStopBoxLanguage(row.language);
        EXPECT_EQ(boxText(), row.text);
        EXPECT_EQ(ostrane::stopBoxLanguage(row.language).iconId, row.icon);
    }
}

TEST_F(StopBoxTest, LanguageIconsAreDrawn)
{
    // Declared before the DC so that it is destroyed after it; a bitmap should not be deleted
    // while selected into a DC.
    CBitmap bitmap;
    bitmap.CreateBitmap(40, 40, 1, 32, nullptr);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    for (const ostrane::res::LanguageIcon& icon : ostrane::res::languageIcons()) {
        SCOPED_TRACE(icon.id);
        // Repainting black removes the previous icon. With the icon's corner at (4, 4), pixel (5,
        // 5) lies just inside it and (3, 3) just outside.
        dc.FillSolidRect(0, 0, 40, 40, RGB(0, 0, 0));
        ostrane::onscreen::drawLanguageIcon(dc, icon.id, 4, 4);
        EXPECT_EQ(dc.GetPixel(5, 5), icon.background);
        EXPECT_EQ(dc.GetPixel(3, 3), RGB(0, 0, 0)) << "nothing outside the icon";
    }
}

}  // namespace
