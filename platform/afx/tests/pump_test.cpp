/*
 * Checks that messages are handled both inside a long computation that pumps for itself and in the
 * application's own loop. StopBox turns a button click into a flag that the busy loop polls
 * between calls to PeekMessage. IdleApp records the counts given to OnIdle and posts a message to
 * start a second round before it quits. The last test closes the main window and expects Run to
 * return.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QWidget>
#include <QCoreApplication>
#include <QTimer>
#include <vector>

#include "afxwin.h"

namespace {

constexpr UINT IDC_STOP = 1100;

const DialogItemTemplate kStopItems[] = {
    {WC_STATIC, 100, "日本語認識中...", WS_CHILD | WS_VISIBLE, 5, 5, 100, 8},
    {WC_BUTTON, IDC_STOP, "中止", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 40, 20, 50, 14},
};
const DialogTemplate kStopBox = {WS_POPUP, "", "ＭＳ Ｐゴシック", 9, 0, 0, 120, 40, kStopItems};

class StopBox : public CDialog {
public:
    StopBox() : CDialog(kStopBox) {}
    bool stopPressed = false;

protected:
    afx_msg void OnStop() { stopPressed = true; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(StopBox, CDialog)
    ON_BN_CLICKED(IDC_STOP, OnStop)
END_MESSAGE_MAP()

TEST(MessagePumpTest, LongLoopSeesStopPressedMeanwhile)
{
    StopBox box;
    ASSERT_TRUE(box.CreateIndirect(kStopBox));
    // The press waits in the queue until the loop pumps.
    QTimer::singleShot(0, [&] { static_cast<QAbstractButton*>(box.GetDlgItem(IDC_STOP)->widget())->click(); });
    CBusyState busy;
    int steps = 0;
    // The limit makes the test fail rather than spin forever if the click never arrives.
    for (; steps < 100000 && !box.stopPressed; ++steps) {
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    EXPECT_TRUE(box.stopPressed);
    // The flag can change only while the body pumps, so even a click handled in the first pass
    // leaves steps at 1.
    EXPECT_GE(steps, 1);
}

class IdleApp : public CWinApp {
public:
    std::vector<LONG> counts;
    CWnd* target = nullptr;
    bool posted = false;

    BOOL OnIdle(LONG count) override
    {
        CWinApp::OnIdle(count);
        counts.push_back(count);
        // Counts 0, 1 and 2 ask for more and 3 ends the round, which gives four calls for each
        // round.
        if (count < 3)
            return TRUE;  // more idle work
        if (!posted) {
            // Input of any kind starts idle processing again at 0.
            posted = true;
            // The posted message sets the count back to 0, so the second round repeats 0 to 3 and
            // then quits.
            target->PostMessage(WM_USER);
        } else {
            PostQuitMessage(0);
        }
        return FALSE;
    }
};

TEST(IdleTest, OnIdleCountsUpUntilDoneAndStartsAgainAfterAMessage)
{
    IdleApp app;
    CWnd target;
    ASSERT_TRUE(target.Create(nullptr, nullptr, WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    app.target = &target;
    // A loop that never goes idle again must not hang the test.
    QTimer::singleShot(5000, [] { PostQuitMessage(1); });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.counts, (std::vector<LONG>{0, 1, 2, 3, 0, 1, 2, 3}));
}

TEST(IdleTest, ClosingTheMainWindowEndsTheProgram)
{
    CWinApp app;
    CWnd main;
    ASSERT_TRUE(main.Create(nullptr, nullptr, WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    app.m_pMainWnd = &main;
    ASSERT_EQ(AfxGetMainWnd(), &main);
    // Queued so that the window closes while Run's loop is already running.
    QTimer::singleShot(0, [&] { main.widget()->close(); });
    QTimer::singleShot(5000, [] { PostQuitMessage(1); });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    // Closing destroys the window, so the CWnd object outlives its handle and must no longer hold
    // it.
    EXPECT_EQ(main.m_hWnd, nullptr);
}

}  // namespace
