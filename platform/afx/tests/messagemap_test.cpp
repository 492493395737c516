/*
 * Follows messages from their source to their handlers: Qt events, direct sends, posts, timers and
 * calls from another thread. The test windows write what reaches them into a log or a list, and
 * the tests compare it with the expected sequence. Sent messages are handled before the call
 * returns, while posted ones wait until AfxPumpMessages runs, so tests of posts and timers pump
 * before they look. The last tests cover closing and destroying windows and passing titles across
 * as UTF-8.
 */
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "afxwin.h"

namespace {

constexpr UINT ID_BOTH = 100;       // handled by the base and the derived class
constexpr UINT ID_BASE_ONLY = 101;  // handled by the base class only
constexpr UINT WM_ECHO = WM_USER + 1;
constexpr UINT WM_LATER = WM_APP + 5;

// The id is assigned at run time, so it is a variable and cannot be a constant like the ids above.
// The message map of DerivedWnd refers to it.
const UINT g_testMessage = RegisterWindowMessage("AfxTestRegisteredMessage");

// Supplies the base half of the message map tests. DerivedWnd handles some of the same messages
// again, and the log tells which class answered.
class BaseWnd : public CWnd {
public:
    std::vector<std::string> log;

protected:
    afx_msg void OnLButtonDown(UINT, CPoint) { log.push_back("base down"); }
    afx_msg void OnBoth() { log.push_back("base both"); }
    afx_msg void OnBaseOnly() { log.push_back("base only"); }
    // Returns w + 1, so a caller can tell the handler's answer from a default result of 0.
    afx_msg LRESULT OnEcho(WPARAM w, LPARAM) { log.push_back("echo " + std::to_string(w)); return static_cast<LRESULT>(w) + 1; }
    // Does not call CWnd::OnClose, so the window survives a request to close it.
    afx_msg void OnClose() { log.push_back("close kept"); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_CLOSE()
    ON_COMMAND(ID_BOTH, OnBoth)
    ON_COMMAND(ID_BASE_ONLY, OnBaseOnly)
    ON_MESSAGE(WM_ECHO, OnEcho)
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd {
protected:
    // Not virtual: it wins through the entry in DerivedWnd's own map, not by overriding the base
    // handler.
    afx_msg void OnLButtonDown(UINT flags, CPoint p)
    {
        log.push_back("derived down " + std::to_string(p.x) + "," + std::to_string(p.y) + " flags " + std::to_string(flags));
    }
    afx_msg void OnBoth() { log.push_back("derived both"); }
    afx_msg LRESULT OnRegistered(WPARAM w, LPARAM) { log.push_back("registered " + std::to_string(w)); return 0; }
    afx_msg LRESULT OnLater(WPARAM w, LPARAM) { log.push_back("later " + std::to_string(w)); return 0; }
    afx_msg void OnTimer(UINT_PTR id) { log.push_back("timer " + std::to_string(id)); }
    afx_msg void OnKeyDown(UINT vk, UINT, UINT) { log.push_back("key " + std::to_string(vk)); }
    // Logs the code as a single byte, so the bytes of a multibyte character can be compared one by
    // one.
    afx_msg void OnChar(UINT ch, UINT, UINT) { log.push_back(std::string("char ") + static_cast<char>(ch)); }

    DECLARE_MESSAGE_MAP()
};

// Entries here are looked up before those of BaseWnd, which is named as the next map in the chain.
BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_TIMER()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_COMMAND(ID_BOTH, OnBoth)
    ON_REGISTERED_MESSAGE(g_testMessage, OnRegistered)
    ON_MESSAGE(WM_LATER, OnLater)
END_MESSAGE_MAP()

// A window without handlers of its own that records its destruction.
class PlainWnd : public CWnd {
public:
    // Must point to a flag before the window is destroyed, since OnDestroy writes through it.
    bool* destroyed = nullptr;

protected:
    afx_msg void OnDestroy() { *destroyed = true; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PlainWnd, CWnd)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

// Records every message its window procedure receives.
class SpyWnd : public CWnd {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> received;
    std::vector<std::string> droppedFiles;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Recorded before it is passed on, so messages without a handler are seen as well.
        // CWnd::WindowProc must still be called, or OnDropFiles would not run.
        received.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }

protected:
    afx_msg void OnDropFiles(HDROP drop)
    {
        char path[MAX_PATH];
        // The index 0xFFFFFFFF asks for the number of files instead of a path.
        const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // With a null buffer the call returns the length a path needs, without its terminator.
            // Both calls must agree, which also shows that the path was not cut.
            EXPECT_EQ(DragQueryFile(drop, i, path, sizeof path), DragQueryFile(drop, i, nullptr, 0));
            droppedFiles.emplace_back(path);
        }
        // Releases the drop handle, so it must come after the last query.
        DragFinish(drop);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SpyWnd, CWnd)
    ON_WM_DROPFILES()
END_MESSAGE_MAP()

TEST(EventTranslationTest, QtEventsBecomeTheirMessages)
{
    SpyWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, nullptr, WS_OVERLAPPED, CRect(0, 0, 100, 80), nullptr, 0));
    // Wheel and context menu messages carry screen coordinates, so the point (3, 4) is converted
    // once for both.
    const QPoint global = wnd.widget()->mapToGlobal(QPoint(3, 4));
    struct Row {
        const char* name;
        // A factory and not an event, because the loop creates each event just before sending it
        // and deletes it afterwards.
        std::function<QEvent*()> event;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Row rows[] = {
        {"resize", [] { return new QResizeEvent(QSize(120, 90), QSize(100, 80)); }, WM_SIZE, SIZE_RESTORED,
         MAKELPARAM(120, 90)},
        {"move to negative coordinates", [] { return new QMoveEvent(QPoint(-5, 7), QPoint(0, 0)); }, WM_MOVE, 0,
         MAKELPARAM(static_cast<WORD>(-5), 7)},
        {"wheel turned back with control",
         [&] {
             // One wheel notch back is -120. It goes into the upper half of wParam as the word
             // 0xFF88, with the key flags in the lower half; the position sent is the screen
             // point, not (3, 4).
             return new QWheelEvent(QPointF(3, 4), QPointF(global), QPoint(), QPoint(0, -120), Qt::NoButton,
                                    Qt::ControlModifier, Qt::NoScrollPhase, false);
         },
         WM_MOUSEWHEEL, MAKELONG(MK_CONTROL, static_cast<WORD>(-120)),
         MAKELPARAM(static_cast<WORD>(global.x()), static_cast<WORD>(global.y()))},
        {"right button up",
         [] {
             // No button is held any more after the release, so the flags in wParam are 0.
             return new QMouseEvent(QEvent::MouseButtonRelease, QPointF(8, 9), QPointF(8, 9), Qt::RightButton,
                                    Qt::NoButton, Qt::NoModifier);
         },
         WM_RBUTTONUP, 0, MAKELPARAM(8, 9)},
        {"context menu", [&] { return new QContextMenuEvent(QContextMenuEvent::Mouse, QPoint(3, 4), global); },
         WM_CONTEXTMENU, reinterpret_cast<WPARAM>(wnd.m_hWnd),
         MAKELPARAM(static_cast<WORD>(global.x()), static_cast<WORD>(global.y()))},
        {"function key", [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier); }, WM_KEYDOWN,
         VK_F1 + 4, MAKELPARAM(1, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Drops the messages of window creation and of the previous row, so the count of one below
        // belongs to this event.
        wnd.received.clear();
        std::unique_ptr<QEvent> event(row.event());
        QCoreApplication::sendEvent(wnd.widget(), event.get());
        ASSERT_EQ(wnd.received.size(), 1u);
        EXPECT_EQ(wnd.received[0].message, row.message);
        EXPECT_EQ(wnd.received[0].wParam, row.wParam);
        EXPECT_EQ(wnd.received[0].lParam, row.lParam);
    }
}

TEST(EventTranslationTest, DroppedFilesArriveAsLocalPaths)
{
    SpyWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, nullptr, WS_OVERLAPPED, CRect(0, 0, 100, 80), nullptr, 0));
    QMimeData data;
    // A web address between two local files: it has no local path, so it must be left out without
    // disturbing the order of the others.
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/原稿 1.tif")), QUrl(QStringLiteral("https://example.org/x")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/b.png"))});
    // Sends the enter event before the drop, the order in which Qt delivers a real drag.
    const auto dragAndDrop = [&] {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(wnd.widget(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(wnd.widget(), &drop);
    };
    dragAndDrop();
    EXPECT_TRUE(wnd.droppedFiles.empty());  // not accepting files yet

    // From here on the same drag must produce a message.
    wnd.DragAcceptFiles();
    dragAndDrop();
    EXPECT_EQ(wnd.droppedFiles, (std::vector<std::string>{"/tmp/原稿 1.tif", "/tmp/b.png"}));
}

class MessageMapTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a window.
    void SetUp() override { ASSERT_TRUE(wnd.Create(nullptr, "test", WS_OVERLAPPED, CRect(0, 0, 200, 100), nullptr, 0)); }

    // Each test gets a new fixture and so starts with an empty log.
    DerivedWnd wnd;
};

TEST_F(MessageMapTest, DerivedHandlerWinsAndBaseHandlerStillServes)
{
    wnd.SendMessage(WM_COMMAND, ID_BOTH, 0);
    wnd.SendMessage(WM_COMMAND, ID_BASE_ONLY, 0);
    // No map in the chain has an entry for 999, so nothing is logged.
    wnd.SendMessage(WM_COMMAND, 999, 0);
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"derived both", "base only"}));
}

TEST_F(MessageMapTest, QtMouseEventReachesTheHandlerAsAMessage)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 7), QPointF(5, 7), Qt::LeftButton, Qt::LeftButton,
                      Qt::ShiftModifier);
    QCoreApplication::sendEvent(wnd.widget(), &press);
    ASSERT_EQ(wnd.log.size(), 1u);
    // The held button and the shift key are combined into one flag value, 1 | 4 = 5.
    EXPECT_EQ(wnd.log[0], "derived down 5,7 flags " + std::to_string(MK_LBUTTON | MK_SHIFT));
}

TEST_F(MessageMapTest, KeyPressGivesKeyDownThenChar)
{
    // The key and its text arrive in one Qt event but become two messages. The F5 event above
    // carries no text and gives a key message alone.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(wnd.widget(), &key);
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"key 65", "char a"}));
}

TEST_F(MessageMapTest, ComposedTextArrivesAsUtf8Bytes)
{
    QInputMethodEvent compose;
    compose.setCommitString(QStringLiteral("日本"));
    // Committed text has no key behind it, so character messages are expected and no key messages.
    QCoreApplication::sendEvent(wnd.widget(), &compose);
    // 日本 is E6 97 A5 E6 9C AC in UTF-8: each character's bytes in order.
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"char \xE6", "char \x97", "char \xA5", "char \xE6", "char \x9C",
                                                 "char \xAC"}));
}

TEST_F(MessageMapTest, SendMessageIsSynchronousAndReturnsTheResult)
{
    // The handler's result comes straight back: 41 + 1.
    EXPECT_EQ(wnd.SendMessage(WM_ECHO, 41), 42);
    EXPECT_EQ(::SendMessage(wnd.m_hWnd, WM_ECHO, 1, 0), 2);
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"echo 41", "echo 1"}));
}

TEST_F(MessageMapTest, PostedMessagesArriveLaterInOrder)
{
    for (WPARAM i = 1; i <= 3; ++i)
        ASSERT_TRUE(::PostMessage(wnd.m_hWnd, WM_LATER, i, 0));
    // Sent after the three posts but handled first, because posts wait for the pump.
    wnd.SendMessage(WM_ECHO, 0);
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"echo 0"}));
    AfxPumpMessages();
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"echo 0", "later 1", "later 2", "later 3"}));
}

TEST_F(MessageMapTest, OtherThreadsPostAndSendToTheMainThread)
{
    std::atomic<LRESULT> sent{0};
    std::thread worker([&] {
        ::PostMessage(wnd.m_hWnd, WM_LATER, 1, 0);
        // Blocks the worker until the main thread has handled the message. The second post
        // therefore cannot overtake it.
        sent = ::SendMessage(wnd.m_hWnd, WM_ECHO, 6, 0);
        ::PostMessage(wnd.m_hWnd, WM_LATER, 2, 0);
    });
    // The main thread has to pump before it joins: the worker waits in SendMessage for this
    // thread, and joining at once would leave each waiting for the other. The limit of 5 seconds
    // ends the loop if a message is lost.
    QDeadlineTimer deadline(5000);
    while (wnd.log.size() < 3 && !deadline.hasExpired())
        AfxPumpMessages();
    worker.join();
    AfxPumpMessages();
    // Read after the join, so the worker's assignment is complete: 6 + 1.
    EXPECT_EQ(sent, 7);
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"later 1", "echo 6", "later 2"}));
}

TEST_F(MessageMapTest, RegisteredMessagesShareIdsByName)
{
    const UINT a = RegisterWindowMessage("AfxTestRegisteredMessage");
    EXPECT_EQ(a, g_testMessage);
    // Names are compared without regard to case.
    EXPECT_EQ(RegisterWindowMessage("afxtestregisteredmessage"), a);
    const UINT other = RegisterWindowMessage("AfxTestOtherMessage");
    EXPECT_NE(other, a);
    for (UINT id : {a, other}) {
        // Registered ids come from the range C000 to FFFF, clear of the WM_USER and WM_APP
        // messages used above.
        EXPECT_GE(id, 0xC000u);
        EXPECT_LE(id, 0xFFFFu);
    }
    EXPECT_EQ(RegisterWindowMessage(""), 0u);

    wnd.SendMessage(g_testMessage, 9);
    // Has an id but no entry in the map, so it leaves no trace in the log.
    wnd.SendMessage(other, 10);
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"registered 9"}));
}

TEST_F(MessageMapTest, TimerSendsWmTimerUntilKilled)
{
    ASSERT_EQ(wnd.SetTimer(7, 1), 7u);
    QDeadlineTimer deadline(5000);
    // The timer fires after 1 ms at the earliest, so the test pumps until it does or 5 seconds
    // have passed. It may fire more than once, which is why just the first entry is checked.
    while (wnd.log.empty() && !deadline.hasExpired())
        AfxPumpMessages();
    ASSERT_FALSE(wnd.log.empty());
    EXPECT_EQ(wnd.log.front(), "timer 7");
    EXPECT_TRUE(wnd.KillTimer(7));
    // The first call removed the timer, so there is nothing left to kill.
    EXPECT_FALSE(wnd.KillTimer(7));
}

TEST_F(MessageMapTest, CloseHandlerKeepsTheWindow)
{
    // Closing the Qt widget arrives as WM_CLOSE, and OnClose in BaseWnd does not pass it on.
    wnd.widget()->close();
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"close kept"}));
    EXPECT_TRUE(::IsWindow(wnd.m_hWnd));
}

TEST(WindowLifetimeTest, CloseWithoutHandlerDestroysTheWindowAndItsHandle)
{
    bool destroyed = false;
    PlainWnd wnd;
    wnd.destroyed = &destroyed;
    ASSERT_TRUE(wnd.Create(nullptr, nullptr, WS_OVERLAPPED, CRect(0, 0, 50, 50), nullptr, 0));
    // Kept aside because m_hWnd is cleared when the window is destroyed.
    const HWND hwnd = wnd.m_hWnd;
    ASSERT_EQ(CWnd::FromHandle(hwnd), &wnd);

    wnd.widget()->close();
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(wnd.GetSafeHwnd(), nullptr);
    // A handle whose window is gone is refused quietly: posting returns FALSE and sending returns
    // 0.
    EXPECT_FALSE(::PostMessage(hwnd, WM_USER, 0, 0));
    EXPECT_EQ(::SendMessage(hwnd, WM_USER, 0, 0), 0);
}

TEST(WindowLifetimeTest, DestroyingAParentDestroysItsChildrenFirst)
{
    bool parentDestroyed = false;
    bool childDestroyed = false;
    PlainWnd parent;
    parent.destroyed = &parentDestroyed;
    ASSERT_TRUE(parent.Create(nullptr, nullptr, WS_OVERLAPPED, CRect(0, 0, 50, 50), nullptr, 0));
    auto* child = new PlainWnd;
    child->destroyed = &childDestroyed;
    ASSERT_TRUE(child->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(1, 1, 10, 10), &parent, 5));
    // 5 is the id passed as the last argument of Create, by which the parent finds the child.
    EXPECT_EQ(parent.GetDlgItem(5), child);
    EXPECT_EQ(child->GetParent(), &parent);

    // Taken before the parent goes, for the same reason as in the test above.
    const HWND childHandle = child->m_hWnd;
    parent.DestroyWindow();
    EXPECT_TRUE(childDestroyed);
    EXPECT_TRUE(parentDestroyed);
    EXPECT_FALSE(::IsWindow(childHandle));
    // Destroying the parent destroys the child's window but not its C++ object, which the test
    // created and must delete.
    delete child;
}

TEST(WindowTextTest, TextCrossesTheEdgeInUtf8)
{
    CWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, "中止", WS_OVERLAPPED, CRect(0, 0, 50, 50), nullptr, 0));
    EXPECT_EQ(wnd.widget()->windowTitle(), QStringLiteral("中止"));
    CString text;
    wnd.GetWindowText(text);
    EXPECT_STREQ(text, "\xE4\xB8\xAD\xE6\xAD\xA2");  // 中止
    // Room for three bytes and the terminator, which is exactly the first of the two characters.
    // The returned 3 counts bytes without the terminator.
    char small[4];
    EXPECT_EQ(wnd.GetWindowText(small, sizeof small), 3);
    EXPECT_STREQ(small, "\xE4\xB8\xAD");  // 中
}

}  // namespace
