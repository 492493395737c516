// Turning and straightening the page in the picture window: each rotation
// command's page size, where the page's content lands, what becomes of the
// areas and the undo step, turning back, and the guide line of the manual
// rotation with its limits.
#include <cmath>
#include <utility>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "ostrane/ostrane.h"                   // for RotateImage
#include "ui/dialogs/rotation_dialogs.h"
#include "ui/picture/dib_region.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/tests/picture_fixture.h"

namespace varnel::picture::testing {
namespace {

// One request to the layout library.
struct RotateCall {
    // Kinds below 5 are the plain turns. The tests see 5 for the whole page, 7 for the edit
    // selection, 8 for the manual angle and 9 for the spread.
    int kind;
    // The value behind the caller's pointer, copied before a turn could write to it.
    int angle;
    int splitX;
    // All zeros when the caller passes no rectangle, so a null pointer and an empty rectangle look
    // the same here.
    RECT rect;
};

// A page that takes its new images as the program's does, and the layout
// library's own turns of it. Straightenings are only recorded (answer
// `straightenAnswer`): measuring belongs to the library.
class TurningHost : public ScriptedHost {
public:
    const document::PackedDib* replacePageImage(document::PackedDib dib) override {
        // The new image moves into the same member, so the address the view got from SetImage is
        // still the page's address after a turn.
        page = std::move(dib);
        return &page;
    }
    void pageImageTransformed() override { ++stored; }
    std::vector<std::int16_t> selectedPages() const override { return {1}; }
    bool currentPageRecognised() const override { return recognised; }
    int rotatePageImage(int kind, CPICT_INFO* picture, const RECT* rect, int splitX, int* angle) override {
        calls.push_back({kind, *angle, splitX, rect != nullptr ? *rect : RECT{0, 0, 0, 0}});
        // Returns before the picture or the angle is touched, so after a straightening the page
        // still has its old pixels. Tests can check only the recorded request and the view's
        // state, not a straightened image.
        if (kind >= 5) return straightenAnswer;
        return RotateImage(0, static_cast<std::int16_t>(kind), picture, nullptr, nullptr, 0, angle);
    }

    document::PackedDib page;
    bool recognised = false;
    // 0 lets the operation succeed. The view turns -1 and -111 into messages and gives up the
    // operation.
    int straightenAnswer = 0;
    int stored = 0;
    std::vector<RotateCall> calls;
};

// Reads a single pixel through readDibRegion, so one check serves 1-bit and 24-bit pages alike. A
// region that comes back null counts as not black.
bool isBlack(const document::PackedDib& dib, int x, int y) {
    const QImage pixel = readDibRegion(dib, QRect(x, y, 1, 1));
    return !pixel.isNull() && qGray(pixel.pixel(0, 0)) < 128;
}

class RotationTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.settings["画像縮小表示色"] = 1;
        panel = std::make_unique<PictureFramePanel>(host, engine);
        panel->resize(700, 500);
        panel->show();
        // Lets the resize and the show take effect before a test sends commands or mouse input.
        QApplication::processEvents();
    }
    void TearDown() override { panel.reset(); }
    COcrDwView& view() { return panel->view(); }
    // A width x height page with a black 10 x 10 mark in its top-left corner
    // and one area.
    void markedPage(int width, int height, int bpp) {
        // Replaces the host's page and hands the view its address, so a test can call this again
        // for each row and start from an unturned page.
        host.page = makeDib(width, height, bpp, 300);
        blackRect(host.page, 0, 0, 9, 9);
        view().SetImage(&host.page, width, height);
        // The area is there so that tests can tell whether an operation drops or keeps it. A
        // failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_GT(view().AddAreaRect({20, 20, 120, 80}), 0);
        ASSERT_TRUE(view().areas().HasFields());
    }

    // The panel is built on the host and the engine, so both are declared before it and outlive
    // it.
    TurningHost host;
    RecordingEngine engine;
    std::unique_ptr<PictureFramePanel> panel;
};

TEST_F(RotationTest, TurnsGiveTheTurnedSizeDropTheAreasAndAreUndoneByTurningBack) {
    struct Row {
        const char* name;
        int command;
        int bpp;
        QSize after;
        QPoint markAfter;  // a pixel of the corner mark after the turn
        int back;          // the command that turns it back
    };
    // The pixel (2, 2) lies inside the mark. On a 300 x 200 page a left turn takes (x, y) to (y,
    // 299 - x), giving (2, 297); a right turn to (199 - y, x), giving (197, 2); a half turn to
    // (299 - x, 199 - y), giving (297, 197).
    const Row rows[] = {
        {"left 90, bilevel", kCmdRotateLeft, 1, {200, 300}, {2, 297}, kCmdRotateRight},
        {"right 90, bilevel", kCmdRotateRight, 1, {200, 300}, {197, 2}, kCmdRotateLeft},
        {"180, bilevel", kCmdRotate180, 1, {300, 200}, {297, 197}, kCmdRotate180},
        {"left 90, colour", kCmdRotateLeft, 24, {200, 300}, {2, 297}, kCmdRotateRight},
        {"right 90, colour", kCmdRotateRight, 24, {200, 300}, {197, 2}, kCmdRotateLeft},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        markedPage(300, 200, row.bpp);
        // A copy, because the turn replaces host.page itself.
        const document::PackedDib original = host.page;
        host.stored = 0;
        ASSERT_TRUE(panel->commandState(row.command).enabled);
        panel->OnCommand(row.command);
        EXPECT_EQ(dibPixelSize(host.page), row.after);
        // The view keeps its own width and height, which must follow the new page and not stay at
        // what SetImage was told.
        EXPECT_EQ(view().imageWidth(), row.after.width());
        EXPECT_EQ(view().imageHeight(), row.after.height());
        EXPECT_TRUE(isBlack(host.page, row.markAfter.x(), row.markAfter.y()));
        // None of the three turns leaves the mark in the top-left corner, so a black pixel here
        // would mean the image was not turned.
        EXPECT_FALSE(isBlack(host.page, 2, 2));
        EXPECT_FALSE(view().areas().HasFields()) << "areas drawn on the old page go";
        EXPECT_FALSE(view().HasUndoImage()) << "a turn is undone by turning back";
        EXPECT_EQ(host.stored, 1) << "the turned page goes to the page store";
        panel->OnCommand(row.back);
        EXPECT_EQ(dibPixelSize(host.page), QSize(300, 200));
        EXPECT_TRUE(isBlack(host.page, 2, 2));
        const QRect whole(0, 0, 300, 200);
        EXPECT_EQ(readDibRegion(host.page, whole), readDibRegion(original, whole)) << "turning back gives the page as it was";
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(RotationTest, StraighteningsKeepTheOldImageForUndoAndPassTheirInput) {
    struct Row {
        const char* name;
        int command;
        int kind;
    };
    const Row rows[] = {
        {"whole page", kCmdRotateAuto, 5},
        {"spread measured together", kCmdStraightenSpread, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        markedPage(300, 200, 1);
        // The host lives through all rows, so its record is emptied to make the count below this
        // row's alone.
        host.calls.clear();
        panel->OnCommand(row.command);
        ASSERT_EQ(host.calls.size(), 1u);
        EXPECT_EQ(host.calls[0].kind, row.kind);
        EXPECT_TRUE(view().HasUndoImage());
        EXPECT_FALSE(view().areas().HasFields());
    }
    // The spread at a column: the view passes the column it is given.
    markedPage(300, 200, 1);
    host.calls.clear();
    // With a column given the operation runs at once. Without one it asks through CSkewDlg, as the
    // cancel test below shows.
    EXPECT_EQ(view().ApplyImageOperation(kOpStraightenSpreadAt, 144), 1);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].splitX, 144);

    // The edit selection's straightening measures inside it (inclusive).
    markedPage(300, 200, 1);
    host.calls.clear();
    // The drag must come after this command: in this mode it makes an edit selection, which the
    // straightening command needs to be enabled.
    panel->OnCommand(kCmdImageEditMode);
    drag(view(), {20, 30}, {120, 90});
    ASSERT_TRUE(panel->commandState(kCmdStraightenSelection).enabled);
    panel->OnCommand(kCmdStraightenSelection);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].kind, 7);
    // The point where the drag ends is left out: 120 and 90 become a right edge of 119 and a
    // bottom edge of 89.
    EXPECT_EQ(host.calls[0].rect, (RECT{20, 30, 119, 89}));
    EXPECT_EQ(view().GetEditSelectionRect(), (RECT{0, 0, 0, 0})) << "the selection was on the old image";
    panel->OnCommand(kCmdAreaMode);
}

TEST_F(RotationTest, SpreadDialogCancelledChangesNothing) {
    markedPage(320, 320, 1);
    bool shown = false;
    // Queued before the operation starts, because the call below does not return while the dialog
    // is open. The timer fires inside the dialog's own event loop and closes it from there.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(dynamic_cast<CSkewDlg*>(QApplication::activeModalWidget()) != nullptr, 10000);
        auto* dialog = dynamic_cast<CSkewDlg*>(QApplication::activeModalWidget());
        // The preview is a sixteenth of the page: 320 / 16 = 20.
        shown = dialog->preview().size() == QSize(20, 20);
        dialog->reject();
    });
    // A cancel gives 0, just as a failed straightening does. The empty message list below tells
    // the two apart.
    EXPECT_EQ(view().ApplyImageOperation(kOpStraightenSpreadAt), 0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(host.messages.empty()) << "a cancelled dialog is not an error";
    EXPECT_TRUE(view().areas().HasFields());
}

TEST_F(RotationTest, NothingToMeasureIsSaidAndLeavesThePageAndItsAreas) {
    markedPage(300, 200, 1);
    const document::PackedDib original = host.page;
    // The messages say that there is no tilt and that memory is short.
    for (const auto& [answer, message] : {std::pair{-1, "傾きがありません。"}, std::pair{-111, "メモリが不足しています。"}}) {
        host.straightenAnswer = answer;
        host.messages.clear();
        EXPECT_EQ(view().ApplyImageOperation(kOpStraighten), 0);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0], message);
        EXPECT_TRUE(view().areas().HasFields());
        EXPECT_EQ(host.page, original);
        // Never reset between the two answers, so it covers both failures.
        EXPECT_EQ(host.stored, 0);
    }
}

TEST_F(RotationTest, RecognisedPagesGreyTheCommands) {
    markedPage(300, 200, 1);
    // Relies on the rotation commands having consecutive ids from the first to the last named
    // here; a command added between them is tested too.
    for (int id = kCmdRotateLeft; id <= kCmdManualRotation; ++id) {
        SCOPED_TRACE(id);
        host.recognised = false;
        // The selection's straightening needs an edit selection.
        EXPECT_EQ(panel->commandState(id).enabled, id != kCmdStraightenSelection);
        host.recognised = true;
        EXPECT_FALSE(panel->commandState(id).enabled) << "a recognised page keeps its image";
    }
}

// The spread skew dialog: the preview, its reference line and the column.
TEST(SpreadSkewDialog, PreviewIsASixteenthAndTheLineGivesTheColumn) {
    CSkewDlg dialog;
    dialog.SetImage(makeDib(2480, 3508, 1, 300), 2480, 3508);
    // 2480 / 16 = 155, and 3508 / 16 = 219.25 is cut to 219.
    EXPECT_EQ(dialog.preview().size(), QSize(155, 219));
    // The line starts in the middle of the preview: 155 / 2 = 77 in whole numbers.
    EXPECT_EQ(dialog.m_nRefX, 77);
    // The column is the line's place times 16: 77 * 16 = 1232, near the middle of the page but not
    // exactly 1240.
    EXPECT_EQ(dialog.pageColumn(), 1232) << "OK without a click";
    // The preview is 155 pixels wide, so 200 lies to the right of it.
    dialog.placeReference(200, 10);
    EXPECT_EQ(dialog.m_nRefX, 77) << "a click outside the preview leaves the line";
    dialog.placeReference(100, 10);
    EXPECT_EQ(dialog.pageColumn(), 1600);
}

class ManualRotationTest : public RotationTest {
protected:
    CManulRotDlg* open() {
        // The command returns while the dialog is still open, so the test can draw on the view
        // before pressing a button.
        panel->OnCommand(kCmdManualRotation);
        return view().manualRotationDialog();
    }
    // Finds the button by its exact label and presses the first match. A missing label is
    // reported, but the test runs on.
    void clickButton(QDialog* dialog, const char* text) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QString::fromUtf8(text)) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << text;
    }
};

TEST_F(ManualRotationTest, GuideLineAngleAndItsLimits) {
    struct Row {
        const char* name;
        bool vertical;
        QPoint from, to;   // view pixels; no line when equal
        const char* message;  // null when the page is rotated
        // Whole degrees, positive when the line is turned clockwise from its baseline: falling to
        // the right, or leaning right at the top.
        int angle;
    };
    const Row rows[] = {
        {"no line drawn", false, {0, 0}, {0, 0}, "傾きがありません。", 0},
        {"level line", false, {10, 100}, {210, 100}, "傾きがありません。", 0},
        {"upright line against the horizontal", false, {100, 10}, {100, 210}, "傾きが大きすぎます。", 0},
        {"25 degrees", false, {10, 10}, {210, 103}, "傾きが大きすぎます。", 0},
        {"19 degrees, falling to the right", false, {10, 10}, {210, 79}, nullptr, 19},
        {"10 degrees, rising to the right", false, {10, 100}, {210, 65}, nullptr, -10},
        {"drawn right to left", false, {210, 79}, {10, 10}, nullptr, 19},
        {"upright line against the vertical", true, {100, 10}, {100, 210}, "傾きがありません。", 0},
        {"level line against the vertical", true, {10, 100}, {210, 100}, "傾きが大きすぎます。", 0},
        {"19 degrees off the vertical", true, {100, 210}, {169, 10}, nullptr, 19},
        {"25 degrees off the vertical", true, {100, 210}, {193, 10}, "傾きが大きすぎます。", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        markedPage(600, 400, 1);
        host.calls.clear();
        host.messages.clear();
        CManulRotDlg* dialog = open();
        ASSERT_NE(dialog, nullptr);
        // Held for as long as the dialog is open; both ways of closing it must bring this back to
        // 0.
        EXPECT_EQ(host.busy, 8);
        // Depends on the horizontal button being found first and the vertical one second.
        dialog->findChildren<QRadioButton*>()[row.vertical ? 1 : 0]->click();
        if (row.from != row.to) drag(view(), row.from, row.to);
        clickButton(dialog, "実行");
        // Checked before the outcome is looked at: the direction is stored even when the line is
        // refused.
        EXPECT_EQ(host.settings["RotationBaseline"], row.vertical ? 1 : 0);
        if (row.message != nullptr) {
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_EQ(host.messages[0], row.message);
            EXPECT_TRUE(host.calls.empty());
            EXPECT_NE(view().manualRotationDialog(), nullptr) << "the dialog stays for another line";
            // Closes the refused dialog, so that the next row opens a fresh one.
            clickButton(dialog, "キャンセル");
        } else {
            EXPECT_TRUE(host.messages.empty());
            ASSERT_EQ(host.calls.size(), 1u);
            EXPECT_EQ(host.calls[0].kind, 8);
            EXPECT_EQ(host.calls[0].angle, row.angle);
            EXPECT_FALSE(view().areas().HasFields());
        }
        // Reached from both branches: an accepted line closes the dialog without a further click.
        EXPECT_EQ(view().manualRotationDialog(), nullptr);
        EXPECT_EQ(host.busy, 0);
    }
}

TEST_F(ManualRotationTest, OpensWithTheDirectionUsedLastAndOnlyOnce) {
    markedPage(600, 400, 1);
    // Must be set before the dialog opens, which takes its starting direction from here.
    host.settings["RotationBaseline"] = 1;
    CManulRotDlg* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsVertical());
    EXPECT_EQ(open(), dialog) << "a second command while it is open does nothing";
    EXPECT_FALSE(panel->commandState(kCmdRotateLeft).enabled) << "no other turn while the guide is drawn";
    clickButton(dialog, "キャンセル");
    EXPECT_EQ(host.busy, 0);
    EXPECT_TRUE(view().areas().HasFields()) << "cancel changes nothing";
}

}  // namespace
}  // namespace varnel::picture::testing
