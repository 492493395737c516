/*
 * Drives the progress boxes, wait boxes, confirmation dialogs and settings dialogs as a user
 * would, checking the state they leave behind. A shared fixture supplies an application and a main
 * window, and two helpers find a control by id and press it. Modal dialogs block inside DoModal,
 * so each such test queues a zero-delay timer first; the dialog's own event loop then runs the
 * checks and clicks, and the last click closes it. Modeless boxes are created, polled for cancel
 * and destroyed in plain sequence. Message box hooks are global, so a test that installs one
 * removes it again.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "msgbox.h"
#include "tests/test_environment.h"
#include "ui/dialogs/confirm_dialogs.h"
#include "ui/progress_boxes.h"

namespace varnel {
namespace {

// Gives nullptr for an id the dialog doesn't have. Callers cast and dereference the result at
// once, so an id used in a test must exist in that dialog and its widget must be of the cast type.
QWidget* item(CWnd& dialog, int id) {
    CWnd* control = dialog.GetDlgItem(id);
    return control != nullptr ? control->widget() : nullptr;
}

// The cast is unchecked, so the id must name a button. Qt's click() does nothing on a disabled
// button, so a press that seems to have no effect may mean the control was disabled.
void click(CWnd& dialog, int id) { static_cast<QAbstractButton*>(item(dialog, id))->click(); }

// A main window for the boxes to disable.
class MainWindow : public CWnd {
public:
    // Needs a live CWinApp, because it registers itself through AfxGetApp().
    MainWindow() {
        Create(nullptr, "main", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
        AfxGetApp()->m_pMainWnd = this;
    }
    // Clears the application's pointer so that it doesn't dangle once this window is gone.
    ~MainWindow() override { AfxGetApp()->m_pMainWnd = nullptr; }
};

// Member order matters: app is built before main, whose constructor looks the application up, and
// is destroyed after it, because main's destructor uses the application too.
class Boxes : public ::testing::Test {
protected:
    CWinApp app{"Varnel"};
    MainWindow main;
};

// Cancel here is a latch: the click sets it, the window stays up, and repeated polls keep
// answering 1. The main window comes back when the box is destroyed, not when Cancel is pressed.
TEST_F(Boxes, ProgressCancelIsSeenByIsCancelled) {
    CProgShow box;
    ASSERT_TRUE(box.Create(274));
    EXPECT_FALSE(main.IsWindowEnabled()) << "the main window is out of reach while the box is up";
    box.ShowWindow(SW_SHOW);
    EXPECT_EQ(box.IsCancelled(), 0);
    click(box, IDCANCEL);
    EXPECT_TRUE(box.IsWindowVisible()) << "Cancel only marks the box";
    EXPECT_EQ(box.IsCancelled(), 1);
    EXPECT_EQ(box.IsCancelled(), 1) << "the flag stays set";
    box.DestroyWindow();
    EXPECT_TRUE(main.IsWindowEnabled());
}

// IsCancelled handles pending messages as a side effect, but only while the Cancel button is
// shown. The zero-delay timer is the probe: it can fire only when events are processed, so pumped
// stays false through the first poll and turns true in the second.
TEST_F(Boxes, ProgressWithHiddenCancelDoesNotPump) {
    CProgShow box;
    ASSERT_TRUE(box.Create(274));
    box.ShowWindow(SW_SHOW);
    box.ShowCancelButton(false);
    bool pumped = false;
    QTimer::singleShot(0, [&] { pumped = true; });
    EXPECT_EQ(box.IsCancelled(), 0);
    EXPECT_FALSE(pumped) << "no messages handled while the Cancel button is hidden";
    box.ShowCancelButton(true);
    EXPECT_EQ(box.IsCancelled(), 0);
    EXPECT_TRUE(pumped);
    // The first number is the count done and the second the total, so 3 and 10 read as "3 / 10".
    box.SetCountText(3, 10);
    EXPECT_EQ(static_cast<QLabel*>(item(box, 1167))->text(), QStringLiteral("変換数 3 / 10"));
    box.DestroyWindow();
}

// Disabling the main window is not counted per box: destroying the inner box enables it even
// though the outer one is still up.
TEST_F(Boxes, InnerBoxClosingEnablesTheMainWindow) {
    CProgShow outer;
    CProgShow inner;
    ASSERT_TRUE(outer.Create(274));
    ASSERT_TRUE(inner.Create(274));
    inner.DestroyWindow();
    EXPECT_TRUE(main.IsWindowEnabled());
    outer.DestroyWindow();
}

TEST_F(Boxes, WaitBoxCancelHidesItAndStaysCancelled) {
    CWaitMessage box;
    // Texts and the cancel choice are given before Create. The nullptr arguments leave the box
    // showing the wait text and the Cancel caption checked below.
    box.SetTexts("クラウド監視画像処理中...", nullptr);
    box.SetCancel(true, nullptr);
    ASSERT_TRUE(box.Create(467));
    box.Show();
    EXPECT_EQ(static_cast<QLabel*>(item(box, 1633))->text(), QStringLiteral("しばらくお待ちください..."));
    EXPECT_EQ(static_cast<QAbstractButton*>(item(box, IDCANCEL))->text(), QStringLiteral("キャンセル"));
    EXPECT_EQ(box.IsCancelled(), 0);
    // Unlike CProgShow, this box hides itself when cancelled. The flag is still readable while it
    // is hidden, and its message changes to say that cancelling is under way.
    click(box, IDCANCEL);
    EXPECT_FALSE(box.IsWindowVisible());
    EXPECT_EQ(box.IsCancelled(), 1);
    EXPECT_EQ(static_cast<QLabel*>(item(box, 1629))->text(), QStringLiteral("キャンセル処理中です。"));
    box.DestroyWindow();
    EXPECT_TRUE(main.IsWindowEnabled());
}

TEST_F(Boxes, WaitBoxWithoutCancelNeverReportsOne) {
    // With a delay of 0 the constructor itself brings the box up, with no Create or Show call from
    // the caller.
    CWaitMessage box("前回の作業状態を復元しています。", nullptr, false, 0);
    EXPECT_TRUE(box.IsWindowVisible());
    EXPECT_FALSE(item(box, IDCANCEL)->isVisible());
    EXPECT_EQ(box.IsCancelled(), 0);
}

TEST_F(Boxes, WaitBoxWithDelayShowsAtTheFirstPumpAfterIt) {
    // The last argument is the delay, here 20 ms. The box isn't visible straight after
    // construction, and it appears only when events are processed after the delay has run out.
    CWaitMessage box("未レイアウト領域の処理を行っています。", nullptr, false, 20);
    EXPECT_FALSE(box.IsWindowVisible());
    // The loop pumps for at most 10 ms at a time and gives up after 2000 ms, so a box that never
    // appears fails the check below instead of hanging the run.
    QElapsedTimer timer;
    timer.start();
    while (!box.IsWindowVisible() && timer.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(box.IsWindowVisible());
}

// The percentage is the position's share of the range, measured from its lower end: 50 in 0 to 200
// gives 25%, and 10 in 10 to 20 gives 0%. The last row has an empty range, 0 to 0, which must give
// 0% rather than divide by zero.
TEST(Progress2, PercentText) {
    struct Row {
        int position;
        int lower;
        int upper;
        const char* expected;
    };
    const Row rows[] = {
        {0, 0, 100, "0%"}, {99, 0, 100, "99%"}, {100, 0, 100, "100%"}, {50, 0, 200, "25%"}, {10, 10, 20, "0%"}, {5, 0, 0, "0%"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        EXPECT_EQ(CDlgProgress2::PercentText(row.position, row.lower, row.upper), row.expected);
    }
}

// CheckCancel reads the flag and clears it, so a caller must act on the first 1 it gets. Presses
// are not counted: two clicks give 1 and then 0.
TEST_F(Boxes, Progress2CancelIsReportedOnceAndCleared) {
    CDlgProgress2 box;
    ASSERT_TRUE(box.Create(&main));
    EXPECT_FALSE(main.IsWindowEnabled());
    box.SetProgress(100);
    EXPECT_EQ(static_cast<QLabel*>(item(box, 1018))->text(), QStringLiteral("100%"));
    click(box, IDCANCEL);
    click(box, IDCANCEL);
    EXPECT_EQ(box.CheckCancel(), 1);
    EXPECT_EQ(box.CheckCancel(), 0) << "two presses before the poll are one cancel";
    box.DestroyWindow();
    EXPECT_TRUE(main.IsWindowEnabled());
}

TEST_F(Boxes, ConfirmationResults) {
    struct Row {
        const char* name;
        int button;
        int expected;
    };
    const Row alertRows[] = {{"overwrite", IDOK, CAlertDlg::kOverwrite}, {"add", 1376, CAlertDlg::kAdd},
                             {"skip", 1377, CAlertDlg::kSkip}, {"cancel", IDCANCEL, CAlertDlg::kCancel}};
    // A fresh dialog per row keeps one row's result from leaking into the next. This dialog
    // reports through m_nResult, so DoModal's return value is not looked at; the CJudgeDlg rows
    // below check the return value instead.
    for (const Row& row : alertRows) {
        SCOPED_TRACE(row.name);
        CAlertDlg dialog;
        // Must be queued before DoModal, which doesn't return until the dialog closes. Capturing
        // by reference works because dialog and row outlive that call.
        QTimer::singleShot(0, [&] { click(dialog, row.button); });
        dialog.DoModal();
        EXPECT_EQ(dialog.m_nResult, row.expected);
    }
    const Row judgeRows[] = {{"yes", 1615, IDYES}, {"all", 1616, CJudgeDlg::kOverwriteAll}, {"no", 1617, IDNO},
                             {"cancel", 1618, IDCANCEL}};
    for (const Row& row : judgeRows) {
        SCOPED_TRACE(row.name);
        CJudgeDlg dialog;
        dialog.m_strMessage = "上書きしますか？";
        QTimer::singleShot(0, [&] { click(dialog, row.button); });
        EXPECT_EQ(dialog.DoModal(), row.expected);
    }
    CJudge2Dlg ignore;
    QTimer::singleShot(0, [&] { click(ignore, 1631); });
    EXPECT_EQ(ignore.DoModal(), CJudge2Dlg::kIgnoreAll);

    // With skipping disallowed the skip button is still present but disabled. Calling OnCancel
    // directly must leave the same result as pressing the Cancel button.
    CAlertDlg noSkip;
    noSkip.m_bAllowSkip = false;
    QTimer::singleShot(0, [&] {
        EXPECT_FALSE(item(noSkip, 1377)->isEnabled());
        noSkip.OnCancel();
    });
    noSkip.DoModal();
    EXPECT_EQ(noSkip.m_nResult, CAlertDlg::kCancel);
}

}  // namespace
}  // namespace varnel

#include <QApplication>
#include <QFileDialog>
#include <filesystem>
#include <fstream>

#include "resources.h"
#include "ui/window_helpers.h"

namespace varnel {
namespace {

TEST_F(Boxes, WindowPlacementRoundTripAndBadValues) {
    app.SetRegistryKey("Kestrow");
    WINDOWPLACEMENT placement{};
    placement.flags = 2;
    placement.showCmd = SW_MAXIMIZE;
    placement.ptMinPosition = {-1, -1};
    placement.ptMaxPosition = {-8, -31};
    placement.rcNormalPosition = {10, 20, 810, 620};
    SaveWindowPlacement(placement);
    // The ten numbers are flags, show command, minimised x and y, maximised x and y, then the
    // normal rectangle's left, top, right and bottom. The length is not stored, so loading has to
    // fill it in itself, as checked below.
    EXPECT_EQ(app.GetProfileString("Settings", "WindowPos"), "2,3,-1,-1,-8,-31,10,20,810,620");
    WINDOWPLACEMENT read{};
    ASSERT_EQ(LoadWindowPlacement(read), 1);
    EXPECT_EQ(read.length, kWindowPlacementLength);
    EXPECT_EQ(read.rcNormalPosition.right, 810);
    EXPECT_EQ(read.ptMaxPosition.y, -31);
    // A stored value is accepted only with exactly ten numbers. These are an empty string, three
    // fields, ten fields whose last is not a number, and eleven fields. Each must return 0 and
    // leave the caller's structure untouched, so a caller can preload defaults.
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5,6,7,8,9,x", "1,2,3,4,5,6,7,8,9,10,11"}) {
        SCOPED_TRACE(bad);
        app.WriteProfileString("Settings", "WindowPos", bad);
        WINDOWPLACEMENT kept = placement;
        EXPECT_EQ(LoadWindowPlacement(kept), 0);
        EXPECT_EQ(kept.rcNormalPosition.left, 10) << "left as it was";
    }
}

TEST_F(Boxes, DialogGoesToTheTopRightCorner) {
    main.MoveWindow(100, 100, 400, 300);
    CProgShow box;
    ASSERT_TRUE(box.Create(274));
    CRect before;
    box.GetWindowRect(&before);
    MoveWindowToTopRight(&box, &main);
    // The client rectangle is relative to the window itself, so its top right corner has to be
    // converted to screen coordinates before it can be compared with GetWindowRect.
    CRect client;
    main.GetClientRect(&client);
    CPoint corner(client.right, client.top);
    main.ClientToScreen(&corner);
    CRect after;
    box.GetWindowRect(&after);
    // The box sits one pixel inside the corner: with the corner at x 500 and a box 200 wide, its
    // left edge lands at 299. The width is taken before the move.
    EXPECT_EQ(after.left, corner.x - before.Width() - 1);
    EXPECT_EQ(after.top, corner.y);
    box.DestroyWindow();
}

// Picks name in the next file dialog.
void chooseInNextDialog(const std::string& name) {
    // The name is copied into the lambda because it runs later, from the file dialog's event loop,
    // when the reference passed in might no longer be valid.
    QTimer::singleShot(0, [name] {
        // The cast gives null if the active modal window is not a QFileDialog. The assertion then
        // leaves only this lambda, not the test that queued it.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromStdString(name));
        // accept() is protected in QFileDialog, so it is called by name through Qt's meta-object
        // system.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

TEST_F(Boxes, OpenFileDialogRefusesAPathThatDoesNotFit) {
    static const AFX_STRING_ENTRY strings[] = {{64001, "画像ファイル|*.tif;*.png|すべて|*.*"}, {64002, "開く"}};
    AfxRegisterStringTable(strings);
    const std::string folder = testing::freshFolder("open_dialog");
    const std::string page = folder + "/page.tif";
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the dialog looks for it.
    std::ofstream(page) << "x";
    char path[260];
    // The buffer works both ways: it goes in holding the starting folder and comes back holding
    // the chosen file.
    std::snprintf(path, sizeof path, "%s", folder.c_str());
    chooseInNextDialog(page);
    EXPECT_TRUE(ShowOpenFileDialog(&main, path, sizeof path, 64002, 64001, false));
    EXPECT_STREQ(path, page.c_str());

    // Each pass adds 61 characters until the folder has at least 300, so a 40-character start ends
    // at 345. That can't fit the 260-byte buffer, while each single folder name stays short enough
    // for common file systems.
    std::string deep = folder;
    while (deep.size() < 300) deep += "/" + std::string(60, 'f');
    std::filesystem::create_directories(deep);
    const std::string far = deep + "/page.tif";
    std::ofstream(far) << "x";
    // Static so that the lambda can write to it without capturing anything.
    static std::string shown;
    win::setMessageBoxHook([](const char*, const char* text, UINT) {
        shown = text;
        return true;
    });
    chooseInNextDialog(far);
    EXPECT_FALSE(ShowOpenFileDialog(&main, path, sizeof path, 64002, 64001, false));
    win::setMessageBoxHook(nullptr);
    // A refusal empties the buffer, which still held the page chosen above, so the caller can't go
    // on with a stale path. The message shows the long name shortened with dots.
    EXPECT_STREQ(path, "");
    EXPECT_NE(shown.find("ファイルが開けません。"), std::string::npos);
    EXPECT_NE(shown.find("..."), std::string::npos);
}

}  // namespace
}  // namespace varnel

#include <QComboBox>
#include <QLineEdit>

#include "ui/dialogs/confirm_dialogs.h"
#include "ui/dialogs/small_dialogs.h"

namespace varnel {
namespace {

TEST(Addresses, ParseFormatAndRecentList) {
    EXPECT_EQ(ParseIpAddress("10.0.0.1"), 0x0A000001u);
    EXPECT_EQ(ParseIpAddress("256.0.0.1"), 0u);
    EXPECT_EQ(ParseIpAddress("10.0.0"), 0u);
    EXPECT_EQ(ParseIpAddress("10.0.0.1x"), 0u);
    EXPECT_EQ(FormatIpAddress(0xC0A80102u), "192.168.1.2");
    struct Row {
        const char* name;
        uint32_t chosen;
        std::vector<uint32_t> earlier;
        std::vector<uint32_t> expected;
    };
    // The chosen address goes first, any earlier copy of it is dropped, and the rest keep their
    // order up to the limit of 5. Choosing 9 with 1 to 5 stored gives 9, 1, 2, 3, 4.
    const Row rows[] = {
        {"a chosen earlier address moves first", 0x0A000002, {0x0A000001, 0x0A000002}, {0x0A000002, 0x0A000001}},
        {"a new address drops the oldest of five", 9, {1, 2, 3, 4, 5}, {9, 1, 2, 3, 4}},
        {"an empty list", 7, {}, {7}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RecentAddressesAfterChoice(row.chosen, row.earlier, 5), row.expected);
    }
}

TEST_F(Boxes, AddressDialogChoosesFromTheRecentList) {
    // Zeros mark unused slots. The dialog writes the new order back into this same array on OK, so
    // the array must outlive it.
    uint32_t list[5] = {0x0A000001, 0x0A000002, 0, 0, 0};
    CIpaddressDlg dialog;
    dialog.SetAddressList(list, 5);
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(static_cast<QLineEdit*>(item(dialog, 1943))->text(), QStringLiteral("10.0.0.1"));
        // Qt sends a combo box's activated signal only for a user's choice, not for
        // setCurrentIndex, so the handler is called by hand.
        static_cast<QComboBox*>(item(dialog, 1944))->setCurrentIndex(1);
        dialog.OnRecentChosen();
        EXPECT_EQ(static_cast<QLineEdit*>(item(dialog, 1943))->text(), QStringLiteral("10.0.0.2"));
        // Three parts are not an address, so OK must go grey; a valid one is typed again because a
        // disabled button would ignore the click.
        static_cast<QLineEdit*>(item(dialog, 1943))->setText("0.0.0");
        EXPECT_FALSE(item(dialog, IDOK)->isEnabled()) << "no address, no OK";
        static_cast<QLineEdit*>(item(dialog, 1943))->setText("10.0.0.2");
        click(dialog, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(list[0], 0x0A000002u);
    EXPECT_EQ(list[1], 0x0A000001u);
    EXPECT_EQ(list[2], 0u);
    EXPECT_EQ(dialog.m_bShowNextTime, 1);
}

TEST_F(Boxes, DriveChoiceKeepsTheChosenDrive) {
    // This vector is both the list offered and the result: after OK it holds just the selected
    // drive.
    std::vector<std::string> drives = {"/media/u/CAMERA", "/media/u/CARD"};
    CDlgSelDrive dialog(drives);
    QTimer::singleShot(0, [&] {
        // The second argument is the new state and the third the mask, so this deselects the first
        // row before the next call selects the second.
        static_cast<CListCtrl*>(dialog.GetDlgItem(1329))->SetItemState(0, 0, LVIS_SELECTED);
        static_cast<CListCtrl*>(dialog.GetDlgItem(1329))->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        click(dialog, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(drives, std::vector<std::string>{"/media/u/CARD"});

    std::vector<std::string> none;
    CDlgSelDrive empty(none);
    static int warned = 0;
    // Counts only the "select a drive" warning, so an unrelated message box would not satisfy the
    // check.
    win::setMessageBoxHook([](const char*, const char* text, UINT) {
        warned += std::string(text) == "ドライブを選択してください。" ? 1 : 0;
        return true;
    });
    // OK with nothing selected must warn and keep the dialog open; Cancel is then needed to end
    // DoModal.
    QTimer::singleShot(0, [&] {
        click(empty, IDOK);
        EXPECT_TRUE(empty.IsWindowVisible()) << "stays open";
        click(empty, IDCANCEL);
    });
    EXPECT_EQ(empty.DoModal(), IDCANCEL);
    win::setMessageBoxHook(nullptr);
    EXPECT_EQ(warned, 1);
}

TEST_F(Boxes, HelpButtonSaysWhyNoHelpShowsAndStaysOpen) {
    CAlertWithHelp dialog;
    dialog.m_strMessage = "DocuWorks文書ファイルの読み込みに失敗しました。";
    dialog.m_strHelpTopic = "/opt/varnel/vnl.chm::/エラーメッセージ/msg_11.htm";
    static std::string shown;
    win::setMessageBoxHook([](const char*, const char* text, UINT) {
        shown = text;
        return true;
    });
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(static_cast<QLabel*>(item(dialog, 1901))->text(), QString::fromStdString(dialog.m_strMessage));
        click(dialog, 1902);
        EXPECT_TRUE(dialog.IsWindowVisible());
        click(dialog, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    win::setMessageBoxHook(nullptr);
    // Only the part of the topic before "::" is shown, which is the help file without the page
    // inside it.
    EXPECT_EQ(shown, "ヘルプを表示できません。\n/opt/varnel/vnl.chm");
}

TEST_F(Boxes, AboutBoxNamesTheProduct) {
    CAboutDlg dialog;
    QTimer::singleShot(0, [&] {
        // The product and its version; a special build would follow in brackets.
        EXPECT_EQ(static_cast<QLabel*>(item(dialog, 1548))->text(), QStringLiteral("Varnel 15.0"));
        EXPECT_TRUE(static_cast<QLabel*>(item(dialog, 1386))->text().contains("href"));
        click(dialog, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

}  // namespace
}  // namespace varnel

#include "ui/dialogs/language_dialogs.h"

namespace varnel {
namespace {

// The other-languages dialog opens on the preselected entry, or on "no
// language" for a preset outside the list, and gives back what was chosen.
TEST_F(Boxes, OtherLanguageDialogOpensOnItsPresetAndGivesTheChoice) {
    struct Row {
        int preset;
        // Valid entries run from 0 to 44. The values -1, 45 and 120 fall outside and open on 0,
        // the "no language" entry, and OK then returns 0 as well.
        int shown;
    } const rows[] = {{3, 3}, {44, 44}, {0, 0}, {-1, 0}, {45, 0}, {120, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.preset);
        CSelectMLang dialog;
        dialog.m_nEntry = row.preset;
        QTimer::singleShot(0, [&] {
            auto* list = static_cast<QComboBox*>(item(dialog, 1885));
            EXPECT_EQ(list->count(), kOtherLanguageEntries);
            EXPECT_EQ(list->currentIndex(), row.shown);
            click(dialog, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.m_nEntry, row.shown) << "a preset outside the list never comes back as a language";
    }

    CSelectMLang dialog;
    QTimer::singleShot(0, [&] {
        auto* list = static_cast<QComboBox*>(item(dialog, 1885));
        // Changes the selection and then calls the handler directly, so that m_nEntry follows the
        // list's last entry.
        list->setCurrentIndex(44);
        dialog.OnLanguageChosen();
        EXPECT_EQ(list->currentText(), QString::fromUtf8("北ソルビア語"));
        click(dialog, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_nEntry, 44);
}

}  // namespace
}  // namespace varnel

#include "ui/dialogs/delimiting_dialog.h"

namespace varnel {
namespace {

// What the data-delimiting dialog lets the user change, by the kind of area
// and the choices already made.
TEST_F(Boxes, DataDelimitingDialogOffersWhatTheAreaCanUse) {
    // The two lists hold only the ids a row checks, so an id in neither is simply not tested. A
    // line mode of 1 is manual; there, merging cells (1599) needs row or column lines, while in
    // mode 0 a table area can merge without the ruled-line boxes being usable.
    struct Row {
        const char* name;
        int areaKind;
        int lineMode;
        int rowLines, columnLines;
        std::vector<int> enabled, disabled;
    } const rows[] = {
        {"a text area keeps only its underlines", kCmdAreaText, 0, 1, 1, {1517, IDCANCEL},
         {51655, 1325, 1001, 1002, 1514, 1003, 1515, 1004, 1516, 1599, 1320, IDOK}},
        {"a table area has no underlines", kCmdAreaTable, 0, 1, 1, {51655, 1325, 1514, 1599},
         {1517, 1001, 1002}},
        {"an automatic area has underlines", kCmdAreaAuto, 0, 1, 1, {1517}, {}},
        {"manual without ruled lines cannot merge", kCmdAreaTable, 1, 0, 0, {1001, 1002}, {1599}},
        {"manual with row lines merges", kCmdAreaTable, 1, 1, 0, {1599}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CDataKugiriDlg dialog;
        dialog.m_nAreaKind = row.areaKind;
        dialog.m_nLineMode = row.lineMode;
        dialog.m_bRowLines = row.rowLines;
        dialog.m_bColumnLines = row.columnLines;
        dialog.m_bAutoAllowed = 1;
        QTimer::singleShot(0, [&] {
            // The ids are checked inside the running dialog, after it has set its controls from
            // the members assigned above. Cancel ends every row because OK can be disabled, as in
            // the text area row.
            for (const int id : row.enabled) EXPECT_TRUE(item(dialog, id)->isEnabled()) << id;
            for (const int id : row.disabled) EXPECT_FALSE(item(dialog, id)->isEnabled()) << id;
            click(dialog, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }

    // A click makes "設定" usable, and OK gives the boxes back.
    CDataKugiriDlg dialog;
    // Manual mode with no ruled lines chosen, so merging starts out disabled. Ticking 1002 turns
    // on column lines, which enables both merging and OK.
    dialog.m_nLineMode = 1;
    dialog.m_bAutoAllowed = 1;
    QTimer::singleShot(0, [&] {
        EXPECT_FALSE(item(dialog, 1599)->isEnabled());
        click(dialog, 1002);
        EXPECT_TRUE(item(dialog, 1599)->isEnabled()) << "a ruled-line box lets cells merge";
        EXPECT_TRUE(item(dialog, IDOK)->isEnabled());
        click(dialog, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_bColumnLines, 1);
    EXPECT_EQ(dialog.m_nLineMode, 1);
}

}  // namespace
}  // namespace varnel
