// A call's window binding: the window's device context is the library's while
// the call runs, marks drawn on it show on the window, and the previous
// binding comes back when the call ends.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "afxwin.h"
#include "api/display_binding.h"
#include "records/library_state.h"
#include "api/xor_draw.h"
#include "ostrane.h"

namespace {

using ostrane::DisplayBinding;
using ostrane::libraryState;

class WhiteWnd : public CWnd {
public:
    QImage shown() { return widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

protected:
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        dc.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(WhiteWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(DisplayBindingTest, MarksOfTheCallShowOnTheWindowAndTheBindingEndsWithIt)
{
    WhiteWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, nullptr, WS_OVERLAPPED, CRect(0, 0, 40, 30), nullptr, 0));
    const QImage clean = wnd.shown();
    {
        const DisplayBinding display(wnd.GetSafeHwnd(), true);
        ASSERT_TRUE(display.bound());
        EXPECT_EQ(libraryState().callerWindow, wnd.GetSafeHwnd());
        EXPECT_NE(ostrane::drawXorRect(10, 10, 19, 19, 1), 0);
        const QImage marked = wnd.shown();
        EXPECT_NE(marked.pixel(10, 10), qRgb(255, 255, 255));
        EXPECT_EQ(marked.pixel(15, 15), qRgb(255, 255, 255));
        // A repaint drops the marks of the run.
        display.repaint();
        EXPECT_EQ(wnd.shown(), clean);
    }
    EXPECT_EQ(libraryState().callerWindow, nullptr);
    EXPECT_EQ(libraryState().callerDc, nullptr);
    EXPECT_EQ(ostrane::drawXorRect(10, 10, 19, 19, 1), 0);
}

TEST(DisplayBindingTest, NoWindowOrAnUnknownHandleBindsNoDeviceContext)
{
    CDC programDc;
    libraryState().callerDc = &programDc;
    {
        const DisplayBinding none(nullptr);
        EXPECT_FALSE(none.bound());
        EXPECT_EQ(libraryState().callerDc, &programDc);
    }
    {
        HWND unknown = reinterpret_cast<HWND>(0x7777);
        const DisplayBinding stale(unknown);
        EXPECT_FALSE(stale.bound());
        stale.repaint();
        EXPECT_EQ(libraryState().callerWindow, unknown);
    }
    EXPECT_EQ(libraryState().callerWindow, nullptr);
    EXPECT_EQ(libraryState().callerDc, &programDc);
    libraryState().callerDc = nullptr;
}

// Emptying a result of one field (DeleteFld) repaints the window the
// result was laid out over, after its call ended: the marks of the field
// go from the window.
TEST(DisplayBindingTest, DeletingTheLastFieldRepaintsTheResultWindow)
{
    WhiteWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, nullptr, WS_OVERLAPPED, CRect(0, 0, 40, 30), nullptr, 0));
    const QImage clean = wnd.shown();
    {
        const DisplayBinding display(wnd.GetSafeHwnd(), true);
        ASSERT_TRUE(display.bound());
        EXPECT_NE(ostrane::drawXorRect(10, 10, 19, 19, 1), 0);
    }
    ASSERT_NE(wnd.shown(), clean) << "the field's mark is on the window";
    Fld* fields = nullptr;
    ASSERT_NE(create_userfld(&fields), nullptr);
    libraryState().layoutResult.blockFlds = fields;
    EXPECT_EQ(DeleteFld(1, 0), 1);
    EXPECT_EQ(libraryState().layoutResult.blockFlds, nullptr);
    EXPECT_EQ(wnd.shown(), clean);
}

}  // namespace
