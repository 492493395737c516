// The basic navigation window's option button: which face each state shows,
// what a press reports, and what the faces look like on screen.
#include "ui/navi_radio.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace varnel {
namespace {

// Checks the option button at three levels: the pure choice of a face from four flags, mouse and
// keyboard input to a pair of buttons in a group, and the pixels drawn. SetUp makes the
// QApplication before the first test, as widgets need one, and keeps it for the whole run. The
// input tests share TwoOptions, which starts with the first option chosen, and count the group's
// idClicked signals to tell a user's click from a mere change of state.
class NaviEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "navi_radio_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new NaviEnvironment);

using Face = CNaviRadio::Face;

// The rows fix the precedence: disabled outranks everything, pressed outranks hover, and checked
// selects between the two sets of three. Enabled, unchecked, pressed and hovered together
// therefore give UncheckedPressed.
TEST(NaviRadio, EachStateHasItsFaceAndADisabledButtonOneFaceWhateverItsState) {
    struct Case {
        bool enabled, checked, pressed, hover;
        Face face;
    } const cases[] = {
        {true, false, false, false, Face::Unchecked},
        {true, false, false, true, Face::UncheckedHover},
        {true, false, true, false, Face::UncheckedPressed},
        {true, false, true, true, Face::UncheckedPressed},
        {true, true, false, false, Face::Checked},
        {true, true, false, true, Face::CheckedHover},
        {true, true, true, true, Face::CheckedPressed},
        {false, false, false, false, Face::Disabled},
        {false, true, false, false, Face::Disabled},
        {false, true, true, true, Face::Disabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.checked << c.pressed << c.hover);
        EXPECT_EQ(CNaviRadio::faceFor(c.enabled, c.checked, c.pressed, c.hover), c.face);
    }
}

// Two options in an exclusive group, as the navigation window holds them.
struct TwoOptions {
    // The window is the buttons' parent and deletes them; the group only refers to them. Being
    // declared after the window, the group is destroyed before it.
    QWidget window;
    QButtonGroup group;
    CNaviRadio* first = new CNaviRadio(QStringLiteral("日本語(&J)"), &window);
    CNaviRadio* second = new CNaviRadio(QStringLiteral("英語(&E)"), &window);
    TwoOptions() {
        // The ids 1 and 2 are what idClicked carries, so a test can tell which option reported.
        group.addButton(first, 1);
        group.addButton(second, 2);
        first->setGeometry(0, 0, 120, 20);
        second->setGeometry(0, 30, 120, 20);
        window.resize(200, 60);
        // Done in code, this sends no idClicked, and it gives the exclusive group a choice that a
        // click on the other must clear.
        first->setChecked(true);
    }
};

TEST(NaviRadio, AClickChoosesAndReportsOnceAndAClickOnTheChosenOneKeepsIt) {
    TwoOptions options;
    QSignalSpy reported(&options.group, &QButtonGroup::idClicked);
    QTest::mouseClick(options.second, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(options.second->isChecked());
    EXPECT_FALSE(options.first->isChecked());
    QTest::mouseClick(options.second, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(options.second->isChecked()) << "a click never clears the option";
    // Both clicks report, the second too, although it changes nothing; a receiver must accept the
    // same id twice running.
    ASSERT_EQ(reported.count(), 2);
    EXPECT_EQ(reported.at(1).at(0).toInt(), 2);
}

TEST(NaviRadio, APressReleasedOutsideNeitherChoosesNorReports) {
    TwoOptions options;
    QSignalSpy reported(&options.group, &QButtonGroup::idClicked);
    // Press and release are sent separately so that the pressed face can be read in between.
    QTest::mousePress(options.second, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(options.second->face(), Face::UncheckedPressed);
    // The button is 20 pixels high, so y 200 lies well outside it and the release abandons the
    // click.
    QTest::mouseRelease(options.second, Qt::LeftButton, {}, QPoint(5, 200));
    EXPECT_FALSE(options.second->isChecked());
    EXPECT_TRUE(options.first->isChecked());
    EXPECT_EQ(options.second->face(), Face::Unchecked);
    EXPECT_EQ(reported.count(), 0);
}

TEST(NaviRadio, ADisabledOptionIgnoresClicksAndItsMnemonic) {
    TwoOptions options;
    options.window.show();
    options.window.activateWindow();
    // Mnemonics are shortcuts and fire only in an active window; without this wait the disabled
    // case would pass for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&options.window));
    options.second->setEnabled(false);
    QSignalSpy reported(&options.group, &QButtonGroup::idClicked);
    QTest::mouseClick(options.second, Qt::LeftButton, {}, QPoint(5, 5));
    // Alt+E is the mnemonic that "(&E)" in the second label defines.
    QTest::keyClick(&options.window, Qt::Key_E, Qt::AltModifier);
    EXPECT_FALSE(options.second->isChecked());
    EXPECT_EQ(reported.count(), 0);
    // Enabled again, its mnemonic chooses it (the click comes after its
    // short pressed look).
    options.second->setEnabled(true);
    QTest::keyClick(&options.window, Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return options.second->isChecked(); }));
    // The spy has been listening since the button was disabled, so a count of one also shows that
    // the two earlier attempts added nothing late.
    EXPECT_EQ(reported.count(), 1);
}

// The face as drawn: the ring's ground and, for a chosen option, a dark dot
// in the middle; no background of its own, so the window's colour shows
// beside the face.
TEST(NaviRadio, TheFacesShowTheDotAndTheDisabledGroundOverTheWindowsColour) {
    TwoOptions options;
    options.window.setAutoFillBackground(true);
    QPalette palette = options.window.palette();
    // A strong green is unlike the light and dark tones tested in the face, so a pixel of it can
    // only be the window showing through.
    palette.setColor(QPalette::Window, QColor(0, 160, 0));
    options.window.setPalette(palette);
    const QPoint middle(CNaviRadio::kFacePixels / 2, CNaviRadio::kFacePixels / 2);
    const QPoint ringGround(2 + 1, CNaviRadio::kFacePixels / 2);
    const auto lightness = [](const QImage& image, QPoint at) { return QColor(image.pixel(at)).lightness(); };
    // The window is grabbed, not the button, so that its ground is painted behind the face. The
    // image starts at the button's own corner, which lets the same points serve both options.
    const QImage chosen = options.window.grab(options.first->geometry()).toImage();
    const QImage notChosen = options.window.grab(options.second->geometry()).toImage();
    EXPECT_LT(lightness(chosen, middle), 100) << "the chosen option shows a dark dot";
    EXPECT_GT(lightness(notChosen, middle), 200) << "the other option's middle is light";
    EXPECT_EQ(QColor(notChosen.pixel(CNaviRadio::kFacePixels + 2, 1)), QColor(0, 160, 0))
        << "the window's ground shows beside the face";
    // The option stays checked while disabled, so the missing dot comes from the disabled face and
    // not from a cleared choice.
    options.first->setEnabled(false);
    const QImage disabled = options.window.grab(options.first->geometry()).toImage();
    EXPECT_GT(lightness(disabled, middle), 200) << "a disabled option shows no dot, even when chosen";
    // The other option was grabbed while enabled, and neither image has a dot, so the pixels
    // compare the two grounds alone.
    EXPECT_NE(disabled.pixel(ringGround), notChosen.pixel(ringGround)) << "a disabled option has its own ground";
}

}  // namespace
}  // namespace varnel
