// The picture window's toolbars: the picture toolbar's buttons for each
// mode and kind of work, the zoom button's image, the buttons the main
// window's busy mode leaves usable, the icon size kept in the profile and
// the rebar's lock.
#include <QApplication>
#include <QComboBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/picture/aux_line_panel.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_toolbars.h"
#include "ui/picture/tests/picture_fixture.h"
#include "winapp.h"  // for CWinApp, the profile

namespace varnel::picture::testing {
namespace {

// The commands on a bar in order; separators are 0, the mode combo box -1.
std::vector<int> itemsOf(const QToolBar& bar) {
    std::vector<int> items;
    for (const QAction* action : bar.actions()) {
        if (action->isSeparator()) {
            items.push_back(0);
        } else {
            items.push_back(action->data().isValid() ? action->data().toInt() : -1);
        }
    }
    return items;
}

bool has(const std::vector<int>& items, int id) { return std::find(items.begin(), items.end(), id) != items.end(); }

class ToolBarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.page = makeDib(800, 600, 1, 300);
        make();
    }
    void make() {
        panel = std::make_unique<PictureFramePanel>(host, engine);
        panel->resize(900, 500);
        panel->show();
        panel->view().SetImage(&host.page, 800, 600);
        QApplication::processEvents();
    }
    QAction* button(QToolBar* bar, int id) {
        for (QAction* action : bar->actions())
            if (!action->isSeparator() && action->data().toInt() == id) return action;
        return nullptr;
    }

    class PageHost : public ScriptedHost {
    public:
        std::vector<std::int16_t> selectedPages() const override { return {1}; }
        document::PackedDib page;
    } host;
    RecordingEngine engine;
    std::unique_ptr<PictureFramePanel> panel;
};

// The picture toolbar is filled for the mode and the kind of work: area
// setting in layout work offers deleting ranges and separators, template
// work the invalid area instead; image correction its own 21 items.
TEST_F(ToolBarsTest, ThePictureToolbarHoldsTheButtonsOfTheModeAndTheWork) {
    const struct {
        const char* name;
        bool layoutWork;
        int mode;
        size_t count;
        std::vector<int> present;
        std::vector<int> absent;
    } rows[] = {
        {"area setting, layout work", true, kCmdAreaMode, 20, {kCmdAreaDeletion, kCmdSeparatorTool, kCmdSortButton},
         {kCmdInvalidAreaTool, kCmdRangeTool}},
        {"area setting, template work", false, kCmdAreaMode, 19, {kCmdInvalidAreaTool, kCmdAuxiliaryLines},
         {kCmdAreaDeletion, kCmdSeparatorTool}},
        {"image correction", true, kCmdImageEditMode, 21, {kCmdRangeTool, kCmdNoiseButton, kCmdMergeImages},
         {kCmdAreaTool, kCmdPencilTool}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        host.layoutMode = row.layoutWork;
        panel->OnCommand(row.mode);
        // The kind of work changes outside the window: the bar follows on idle.
        ASSERT_TRUE(QTest::qWaitFor([&] { return itemsOf(*panel->toolBar()).size() == row.count; }));
        const std::vector<int> items = itemsOf(*panel->toolBar());
        EXPECT_EQ(items.front(), -1) << "the combo box comes first";
        EXPECT_EQ(items.back(), row.mode == kCmdImageEditMode ? int{kCmdMergeImages} : int{kCmdUndoImageEdit});
        for (const int id : row.present) EXPECT_TRUE(has(items, id)) << id;
        for (const int id : row.absent) EXPECT_FALSE(has(items, id)) << id;
        EXPECT_EQ(panel->toolBar()->modeCombo()->currentIndex(), row.mode == kCmdImageEditMode ? 1 : 0);
    }
    // The second toolbar stays as it is: zoom, zoom tool, move tool, rotation.
    EXPECT_EQ(itemsOf(*panel->toolBar2()),
              (std::vector<int>{kCmdZoomButton, kCmdZoomTool, 0, kCmdMoveTool, kCmdRotationButton}));
}

// While the main window watches a folder the toolbar keeps its buttons; the
// mode's buttons come once the watching ends.
TEST_F(ToolBarsTest, WhileAFolderIsWatchedTheToolbarKeepsItsButtons) {
    host.watching = true;
    panel->OnCommand(kCmdImageEditMode);
    QApplication::processEvents();
    EXPECT_TRUE(has(itemsOf(*panel->toolBar()), kCmdAreaTool));
    host.watching = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return has(itemsOf(*panel->toolBar()), kCmdRangeTool); }));
}

// Choosing the mode in the combo box switches the window's mode.
TEST_F(ToolBarsTest, TheComboBoxSwitchesTheMode) {
    QComboBox* combo = panel->toolBar()->modeCombo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->isVisible() && combo->isEnabled(); }));
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(panel->mode(), kCmdImageEditMode);
    EXPECT_TRUE(has(itemsOf(*panel->toolBar()), kCmdRectangleCorrection));
    EXPECT_TRUE(QTest::qWaitFor([&] { return combo->isVisible(); })) << "the combo box stays on the filled bar";
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(panel->mode(), kCmdAreaMode);
    EXPECT_TRUE(has(itemsOf(*panel->toolBar()), kCmdAreaTool));
    // A switch chosen just as the program turns busy is refused, and the
    // box shows the mode the window keeps.
    host.busy = 4;
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(panel->mode(), kCmdAreaMode);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !combo->isEnabled(); })) << "greyed while busy";
}

// The zoom button shows the zoom: 1/1 image 3 ... 1/8 image 9, 1/16 image 11.
TEST_F(ToolBarsTest, TheZoomButtonShowsTheCurrentZoom) {
    const struct {
        int command;
        int image;
    } rows[] = {{kCmdZoomFirst, 3}, {kCmdZoomFirst + 6, 9}, {kCmdZoomLast, 11}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        panel->OnCommand(row.command);
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->buttonImage(kCmdZoomButton) == row.image; }));
    }
    EXPECT_EQ(button(panel->toolBar2(), kCmdZoomButton)->iconText().toStdString(), "表示縮尺");
}

// The busy mode decides which buttons stay usable: all when idle, none in
// the long operations, zoom and move while a dialog is over the picture;
// a mode it does not name leaves them as they were.
TEST_F(ToolBarsTest, TheBusyModeGreysTheButtonsItNames) {
    const struct {
        int busy;
        ToolGate gate;
    } rows[] = {{0, ToolGate::kOpen},  {4, ToolGate::kClosed}, {64, ToolGate::kClosed}, {8, ToolGate::kPartly},
                {17, ToolGate::kClosed}, {2, ToolGate::kPartly}, {0, ToolGate::kOpen}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.busy);
        host.busy = row.busy;
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->toolGate() == row.gate; }));
        const bool open = row.gate == ToolGate::kOpen;
        // Zoom and move only wait for the modes that drop the picture's input.
        const bool zoomable = row.gate != ToolGate::kClosed && !dropsPictureInput(row.busy);
        const std::pair<QAction*, bool> expected[] = {
            {button(panel->toolBar(), kCmdAreaTool), open && row.busy == 0},
            {button(panel->toolBar2(), kCmdMoveTool), zoomable},
            {button(panel->toolBar2(), kCmdZoomButton), zoomable},
            {button(panel->toolBar2(), kCmdRotationButton), open && row.busy == 0},
        };
        // The buttons follow on the window's next idle update.
        const auto followed = [&] {
            return std::all_of(std::begin(expected), std::end(expected), [](const auto& e) { return e.first->isEnabled() == e.second; });
        };
        EXPECT_TRUE(QTest::qWaitFor(followed));
        for (const auto& [action, enabled] : expected) EXPECT_EQ(action->isEnabled(), enabled) << action->data().toInt();
        EXPECT_EQ(panel->toolBar()->modeCombo()->isEnabled(), open);
    }
}

// The auxiliary-line panel's busy mode leaves the buttons to the panel: it
// closes all but zoom and move as it opens, and gives them back as it
// closes, by OK or by Cancel.
TEST_F(ToolBarsTest, TheAuxiliaryLinePanelKeepsOnlyZoomAndMoveWhileItIsUp) {
    COcrDwView& view = panel->view();
    const int area = view.AddAreaRect({100, 100, 500, 400});
    ASSERT_GT(area, 0);
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        view.SelectAreaByNumber(area);
        ASSERT_EQ(panel->toolGate(), ToolGate::kOpen);
        ASSERT_TRUE(view.OnCommand(kCmdAuxiliaryLines));
        ASSERT_NE(view.auxiliaryLinePanel(), nullptr);
        EXPECT_EQ(host.busy, 64);
        EXPECT_EQ(panel->toolGate(), ToolGate::kPartly) << "at once, not on the next idle update";
        EXPECT_FALSE(panel->toolBar()->modeCombo()->isEnabled());
        EXPECT_FALSE(button(panel->toolBar(), kCmdAuxiliaryLines)->isEnabled());
        EXPECT_FALSE(button(panel->toolBar2(), kCmdRotationButton)->isEnabled());
        EXPECT_TRUE(button(panel->toolBar2(), kCmdZoomTool)->isEnabled());
        EXPECT_TRUE(button(panel->toolBar2(), kCmdMoveTool)->isEnabled());
        // The window's idle update of the busy mode keeps the gate the panel chose.
        panel->ApplyBusyMode(host.busy);
        EXPECT_EQ(panel->toolGate(), ToolGate::kPartly);
        if (ok) {
            view.auxiliaryLinePanel()->accept();
        } else {
            view.auxiliaryLinePanel()->reject();
        }
        EXPECT_EQ(host.busy, 0);
        EXPECT_EQ(panel->toolGate(), ToolGate::kOpen);
        EXPECT_TRUE(panel->toolBar()->modeCombo()->isEnabled());
        EXPECT_TRUE(button(panel->toolBar2(), kCmdRotationButton)->isEnabled());
    }
}

// A greyed button is told from a usable one: its drawn label is grey, not
// black, at both icon sizes.
TEST(PictureButtonImages, ADisabledLabelIsGrey) {
    const auto darkest = [](const QIcon& icon, int size, QIcon::Mode mode) {
        const QImage image = icon.pixmap(QSize(size, size), 1.0, mode).toImage();
        int lowest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255) lowest = std::min(lowest, qGray(image.pixel(x, y)));
        return lowest;
    };
    const QIcon areaTool = pictureButtonIcon(0);  // a label without a theme picture
    for (const int size : {20, 32}) {
        SCOPED_TRACE(size);
        EXPECT_LT(darkest(areaTool, size, QIcon::Normal), 40);
        EXPECT_GT(darkest(areaTool, size, QIcon::Disabled), 110);
    }
}

// The invalid-area and separator buttons follow the recognition engine
// mode: only the Japanese engines (mode 0) mark ranges and separators.
TEST_F(ToolBarsTest, TheRangeAndSeparatorButtonsFollowTheEngineMode) {
    ASSERT_GT(panel->view().AddAreaRect({10, 10, 200, 200}), 0);
    host.layoutMode = true;
    for (const int engineMode : {1, 2, 0}) {
        SCOPED_TRACE(engineMode);
        host.engine = engineMode;
        panel->UpdateToolBarForRecognitionMode();
        QAction* deletion = button(panel->toolBar(), kCmdAreaDeletion);
        QAction* separator = button(panel->toolBar(), kCmdSeparatorTool);
        ASSERT_NE(deletion, nullptr);
        ASSERT_NE(separator, nullptr);
        EXPECT_EQ(deletion->isEnabled(), engineMode == 0);
        EXPECT_EQ(separator->isEnabled(), engineMode == 0);
    }
}

// "IconSize" 1 starts both bars with 32-pixel icons; small icons chosen
// are written back as 0 when the window goes. The rebar's lock keeps the
// bands in place.
TEST_F(ToolBarsTest, IconSizeComesFromTheProfileAndGoesBackAndTheLockHoldsTheBands) {
    panel.reset();
    QTemporaryDir folder;
    const QString ini = folder.filePath(QStringLiteral("profile.ini"));
    CWinApp app("Varnel");
    app.SetProfileFile(ini.toStdString());
    ASSERT_TRUE(app.WriteProfileInt("PictToolBar", "IconSize", 1));
    make();
    EXPECT_EQ(panel->toolBar()->iconPixels(), 32);
    EXPECT_EQ(panel->toolBar2()->iconSize(), QSize(32, 32));
    EXPECT_TRUE(panel->commandState(kCmdPictIconsLarge).checked);
    EXPECT_EQ(panel->toolBar2()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    panel->OnCommand(kCmdPictIconsSmall);
    EXPECT_EQ(panel->toolBar()->iconSize(), QSize(20, 20));
    EXPECT_EQ(panel->toolBar2()->iconSize(), QSize(20, 20));
    EXPECT_EQ(panel->toolBar2()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon) << "labels beside small icons";
    EXPECT_TRUE(panel->commandState(kCmdPictIconsSmall).checked);

    EXPECT_TRUE(panel->toolBar()->isMovable());
    panel->OnCommand(kCmdLockPictBars);
    EXPECT_TRUE(panel->commandState(kCmdLockPictBars).checked);
    EXPECT_FALSE(panel->toolBar()->isMovable());
    EXPECT_FALSE(panel->toolBar2()->isMovable());
    panel->OnCommand(kCmdLockPictBars);
    EXPECT_TRUE(panel->toolBar2()->isMovable());

    panel.reset();
    const QSettings written(ini, QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("PictToolBar/IconSize")).toString().toStdString(), "0");
}

// The rebar's lock is kept in "PictToolBar": a locked rebar comes back
// locked, and the state it ends in is written when it goes.
TEST_F(ToolBarsTest, TheLockComesFromTheProfileAndGoesBack) {
    panel.reset();
    QTemporaryDir folder;
    const QString ini = folder.filePath(QStringLiteral("profile.ini"));
    CWinApp app("Varnel");
    app.SetProfileFile(ini.toStdString());
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "not locked");
        ASSERT_TRUE(app.WriteProfileInt("PictToolBar", "Locked", locked ? 1 : 0));
        make();
        EXPECT_EQ(panel->toolBars()->IsLocked(), locked);
        EXPECT_EQ(panel->commandState(kCmdLockPictBars).checked, locked);
        EXPECT_EQ(panel->toolBar()->isMovable(), !locked);
        EXPECT_EQ(panel->toolBar2()->isMovable(), !locked);
        panel->OnCommand(kCmdLockPictBars);
        panel.reset();
        const QSettings written(ini, QSettings::IniFormat);
        EXPECT_EQ(written.value(QStringLiteral("PictToolBar/Locked")).toInt(), locked ? 0 : 1);
    }
}

}  // namespace
}  // namespace varnel::picture::testing
