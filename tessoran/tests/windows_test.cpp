// The library's windows as a user meets them: the options dialog, the
// status box with its stop button during a recognition, and the virtual
// keyboard. Each window is also saved as a picture in the test folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontDialog>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <set>
#include <vector>

#include "afxwin.h"
#include "res/tessoran_resources.h"
#include "recognize.h"  // for setEngineLanguages
#include "server_state.h"
#include "status_box.h"
#include "tessoran/tessoran.h"
#include "txb_fixture.h"
#include "windowregistry.h"  // for allWindowHandles

namespace {

// The windows need a widget application, made before anything makes a
// plain GUI one.
class WidgetApplication : public ::testing::Environment {
public:
    // QApplication keeps references to argc and argv, so these must live as long as it does. All
    // of them are static, and the application is never deleted.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "tessoran_windows_test";
        static char* argv[] = {name, nullptr};
        static QApplication* application = new QApplication(argc, argv);
        (void)application;
    }
};
// Initialising this variable registers the environment before main runs, so its SetUp comes before
// the first test. GoogleTest takes ownership of the object.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new WidgetApplication);

// Both lie above WM_USER, the bound from which Target records messages instead of passing them on.
constexpr UINT kCharMessage = WM_USER + 1;
constexpr UINT kCloseMessage = WM_USER + 2;

// The caller's window: records the keyboard's messages.
class Target : public CWnd {
public:
    // Message and wParam in order of arrival; lParam is not kept. Tests clear it before each step
    // they check.
    std::vector<std::pair<UINT, WPARAM>> received;

protected:
    // Recorded messages are answered with 0 and go no further; the rest get the normal window
    // handling.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_USER) {
            received.emplace_back(message, wParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Gives each test a fresh visible owner window, and with it an empty message record. The helpers
// find the open dialog, click its controls and save pictures.
class Windows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner.Create(nullptr, "Owner", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0));
    }
    void TearDown() override { owner.DestroyWindow(); }

    // Qt knows the active modal widget but not its CWnd, so the registered handles are searched
    // for the window wrapping that widget. The result is null when no modal window is open.
    static CWnd* modalDialog() {
        QWidget* modal = QApplication::activeModalWidget();
        for (HWND hwnd : allWindowHandles()) {
            CWnd* wnd = windowFromHandle(hwnd);
            if (wnd != nullptr && modal != nullptr && wnd->widget() == modal) return wnd;
        }
        return nullptr;
    }
    // A failed ASSERT leaves only this helper, so the calling test goes on after the failure has
    // been recorded.
    static void click(CWnd* dialog, int id) {
        ASSERT_NE(dialog, nullptr);
        CWnd* control = dialog->GetDlgItem(id);
        ASSERT_NE(control, nullptr);
        QTest::mouseClick(control->widget(), Qt::LeftButton);
    }
    static void saveShot(CWnd* window, const char* name) {
        window->widget()->grab().save(QString::fromStdString(scratchFolder("windows") + "/" + name + ".png"));
    }

    Target owner;
};

}  // namespace

// setTXBParam does not return until its dialog closes, so each round queues its user actions first
// and checks the values after the call. The first round ends with OK, the second with Cancel, and
// the return values 0 and 1 tell them apart.
TEST_F(Windows, TheOptionsDialogShowsAndStoresTheServerValues) {
    std::int32_t language = 1;  // German
    std::int16_t mode = -1, endMode = 0, imageState = 0, confidence = 500;  // ostrane's threshold
    char file[260] = "";
    tessoran::setEngineLanguages(1, 0);
    // A zero timer fires once an event loop runs, which here is the dialog's own; code placed
    // after the call would come too late to click anything. Capturing by reference works because
    // the locals outlive the call.
    QTimer::singleShot(0, [&] {
        CWnd* dialog = modalDialog();
        ASSERT_NE(dialog, nullptr);
        auto* levels = static_cast<CComboBox*>(dialog->GetDlgItem(tessoran::res::kErrorLevelCombo));
        auto* languages = static_cast<CComboBox*>(dialog->GetDlgItem(tessoran::res::kLanguageCombo));
        EXPECT_EQ(levels->GetCurSel(), 0) << "500 is no level: なし";
        EXPECT_EQ(languages->GetCurSel(), 1);
        CString name;
        languages->GetLBText(1, name);
        EXPECT_STREQ(static_cast<const char*>(name), "ﾄﾞｲﾂ語");
        // Every language shows its own picture beside its name.
        auto* list = qobject_cast<QComboBox*>(languages->widget());
        ASSERT_NE(list, nullptr);
        // Equal colours merge in the set, so more than one entry means that the pictures do not
        // all share the colour sampled at (1, 1).
        std::set<QRgb> centres;
        for (int index = 0; index < list->count(); ++index) {
            const QImage picture = list->itemIcon(index).pixmap(list->iconSize()).toImage();
            ASSERT_FALSE(picture.isNull()) << index;
            centres.insert(picture.pixel(1, 1));
        }
        EXPECT_GT(centres.size(), 1u) << "the pictures differ";
        // The learning mode combo exists in the dialog but stays hidden.
        EXPECT_FALSE(dialog->GetDlgItem(tessoran::res::kLearningModeCombo)->IsWindowVisible());
        saveShot(dialog, "options");
        levels->SetCurSel(5);     // 最多
        languages->SetCurSel(2);  // French
        click(dialog, tessoran::res::kImageRoughRadio);
        click(dialog, IDOK);
    });
    EXPECT_EQ(setTXBParam(owner.GetSafeHwnd(), &language, &mode, &endMode, &imageState, file, &confidence), 0);
    // The list position is not the stored value: entry 5 of the level combo comes back as
    // confidence 2. Language is stored as its position, and the rough image radio as 1.
    EXPECT_EQ(confidence, 2);
    EXPECT_EQ(language, 2);
    EXPECT_EQ(imageState, 1);
    EXPECT_EQ(endMode, 0);
    // The choice must reach the server's shared state as well as the caller's variables.
    EXPECT_EQ(tessoran::server().language, 2);

    // Cancel keeps every value.
    QTimer::singleShot(0, [&] {
        CWnd* dialog = modalDialog();
        // Changes a combo and a radio button before cancelling, so the checks below would notice
        // if either edit leaked into the variables or the server state.
        static_cast<CComboBox*>(dialog->GetDlgItem(tessoran::res::kErrorLevelCombo))->SetCurSel(1);
        click(dialog, tessoran::res::kEndFileRadio);
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(setTXBParam(owner.GetSafeHwnd(), &language, &mode, &endMode, &imageState, file, &confidence), 1);
    EXPECT_EQ(confidence, 2);
    EXPECT_EQ(endMode, 0);
    EXPECT_EQ(tessoran::server().confidence, 2);
    EXPECT_EQ(tessoran::server().endMode, 0);
    // An assignment yields an lvalue in C++, so each variable is zeroed and its address passed in
    // one expression. No timer is queued to close a dialog, so this call relies on a null owner
    // returning without one.
    setTXBParam(nullptr, &(language = 0), &(mode = 0), &(endMode = 0), &(imageState = 0), file, &(confidence = 0));
}

// Two modal dialogs are nested here: the options dialog, and the font dialog opened from its
// button. Each needs its actions queued before it opens.
TEST_F(Windows, TheFontButtonChoosesTheKeyboardFont) {
    std::int32_t language = 0;
    std::int16_t mode = -1, endMode = 0, imageState = 0, confidence = 0;
    char file[260] = "";
    QTimer::singleShot(0, [&] {
        CWnd* dialog = modalDialog();
        ASSERT_NE(dialog, nullptr);
        // Queued before the click because the click does not return until the font dialog closes.
        // The timer then fires inside that dialog, accepts the font, and lets the outer function
        // go on to Cancel.
        QTimer::singleShot(0, [&] {
            auto* fonts = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(fonts, nullptr) << "the font dialog is open";
            QFont chosen("DejaVu Serif");
            chosen.setPixelSize(20);
            chosen.setBold(true);
            fonts->setCurrentFont(chosen);
            fonts->accept();
        });
        click(dialog, tessoran::res::kFontButton);
        click(dialog, IDCANCEL);
    });
    // The options dialog is cancelled, yet the font accepted in the inner dialog remains in force,
    // as getTXBFont shows.
    EXPECT_EQ(setTXBParam(owner.GetSafeHwnd(), &language, &mode, &endMode, &imageState, file, &confidence), 1);
    LOGFONTA font{};
    getTXBFont(&font);
    EXPECT_STREQ(font.lfFaceName, "DejaVu Serif");
    // A negative lfHeight gives the character height in pixels, so 20 pixels reads as -20.
    EXPECT_EQ(font.lfHeight, -20);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
}

// Recognition is one blocking call, so a repeating timer started beforehand has to find the status
// box and press its stop button while the call is under way.
TEST_F(Windows, TheStatusBoxStopButtonStopsRecognition) {
    Init_TXB_SRV(owner.GetSafeHwnd(), 0, nullptr, 0, 0, "", scratchFolder("work").c_str());
    Start_TXB_Doc(owner.GetSafeHwnd());
    auto page = renderTextPage("stop", "english", "noto-serif",
                           "A page long enough to be stopped while it is being read by the engine.\n"
                           "The second line keeps the engine busy for a little while longer.\n",
                           "2000x400");
    ASSERT_TRUE(page->ok);
    const CPICT_INFO& info = *page->page->image();
    // The page has 1 bit per pixel, so the width is taken as bytes per row times 8 and includes
    // any padding bits. With 250 bytes that is 2000, and the field's last column is 1999.
    ASSERT_EQ(SetTXBImage(info.bits, info.bytesPerRow * 8, info.height, 300), 0);
    FieldList list;
    list.addField(0, 0, info.bytesPerRow * 8 - 1, info.height - 1);
    Request request;
    // Asks for the status box. block() leaves the memory locked, so release() follows before the
    // handle is passed on.
    request.block().statusDisplay = 1;
    request.release();
    bool shown = false;
    // Polls every 5 ms, because the box appears at some unknown moment during recognition. Ticks
    // arrive only when that call lets events run.
    QTimer clicker;
    clicker.setInterval(5);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        HWND box = tessoran::statusBoxWindow();
        // Skips ticks before the box exists and after it was handled, so the stop button is
        // clicked once.
        if (box == nullptr || shown) return;
        shown = true;
        CWnd* wnd = CWnd::FromHandle(box);
        CString text;
        wnd->GetDlgItemText(tessoran::res::kStatusTextId, text);
        EXPECT_STREQ(static_cast<const char*>(text), "英語を認識中...");
        saveShot(wnd, "status");
        click(wnd, IDCANCEL);  // 中止
    });
    clicker.start();
    std::int16_t areaCounter = 0;
    // 99 is the result of a recognition stopped by the user.
    EXPECT_EQ(Recg_Fld_TXB(owner.GetSafeHwnd(), list.first(), 1, request.handle(), &areaCounter, 1, 0), 99);
    clicker.stop();
    EXPECT_TRUE(shown);
    // The count went in as the capacity, 20002, so 0 shows that the stopped call reset it.
    EXPECT_EQ(request.recordsWritten(), 0);
    EXPECT_EQ(tessoran::statusBoxWindow(), nullptr) << "the box closes with the recognition";
    End_TXB_Doc();
}

namespace {

// Qt separates the button that caused an event from the buttons held after it: a move has no
// causing button, and a release passes no held ones. sendEvent delivers the event before it
// returns, so its effects can be checked right after.
void pressAt(QWidget* widget, QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, widget->mapToGlobal(point), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The centre of a key in the keyboard's client area.
QPoint key(int column, int row) { return QPoint(10 + column * 24 + 12, 10 + row * 28 + 14); }

}  // namespace

// Follows the keyboard through opening, clicking, reopening, moving and both ways of closing. The
// later steps depend on the window the earlier ones leave open.
TEST_F(Windows, TheVirtualKeyboardSendsTheClickedCharacter) {
    Init_TXB_SRV(owner.GetSafeHwnd(), 0, nullptr, 0, 0, "", scratchFolder("work").c_str());
    ASSERT_EQ(initVKeyboad(owner.GetSafeHwnd(), kCharMessage, kCloseMessage), 0);
    HWND keyboard = tessoran::virtualKeyboardWindow();
    ASSERT_NE(keyboard, nullptr);
    QWidget* widget = CWnd::FromHandle(keyboard)->widget();
    // Runs the event loop briefly so that the new window can be shown and painted before its
    // picture is taken.
    QTest::qWait(20);
    saveShot(CWnd::FromHandle(keyboard), "keyboard");
    struct Row {
        const char* name;
        QPoint press, release;
        std::vector<std::pair<UINT, WPARAM>> expected;
    };
    // The keys form 16 columns and 8 rows, starting at code 0x80. key(15, 7) is the point (382,
    // 220) and sends 0x80 + 7 * 16 + 15 = 0xFF. The point (5, 5) lies in the 10 pixel margin, and
    // a release on another key sends nothing.
    const Row rows[] = {
        {"top-left key", key(0, 0), key(0, 0), {{kCharMessage, 0x80}}},
        {"bottom-right key", key(15, 7), key(15, 7), {{kCharMessage, 0xFF}}},
        {"pressed on one key, released on another", key(3, 2), key(4, 2), {}},
        {"outside the keys", QPoint(5, 5), QPoint(5, 5), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        owner.received.clear();
        pressAt(widget, QEvent::MouseButtonPress, row.press, Qt::LeftButton);
        pressAt(widget, QEvent::MouseMove, row.release, Qt::LeftButton);
        pressAt(widget, QEvent::MouseButtonRelease, row.release, Qt::NoButton);
        EXPECT_EQ(owner.received, row.expected);
    }
    // A second opening only changes the messages and the target.
    initVKeyboad(owner.GetSafeHwnd(), kCharMessage + 10, kCloseMessage);
    // The same handle shows that no second window was made. The click below must then arrive under
    // the new message number, with 0x81 for the second key.
    EXPECT_EQ(tessoran::virtualKeyboardWindow(), keyboard);
    owner.received.clear();
    pressAt(widget, QEvent::MouseButtonPress, key(1, 0), Qt::LeftButton);
    pressAt(widget, QEvent::MouseButtonRelease, key(1, 0), Qt::NoButton);
    EXPECT_EQ(owner.received, (std::vector<std::pair<UINT, WPARAM>>{{kCharMessage + 10, 0x81}}));

    // Its position against the caller's window.
    EXPECT_NE(moveTXBVKeyboad(owner.GetSafeHwnd(), 4), 0);
    CRect ownerRect, rect;
    owner.GetClientRect(&ownerRect);
    CPoint corner(ownerRect.right, ownerRect.bottom);
    // GetWindowRect answers in screen coordinates, so the owner's client corner is converted
    // before comparing. Position 4 puts the keyboard's bottom right corner 2 pixels inside it.
    owner.ClientToScreen(&corner);
    CWnd::FromHandle(keyboard)->GetWindowRect(&rect);
    EXPECT_EQ(rect.right, corner.x - 2);
    EXPECT_EQ(rect.bottom, corner.y - 2);
    // An unknown position still returns the open keyboard's handle; 0 is the answer once it is
    // closed, as the last check shows.
    EXPECT_EQ(moveTXBVKeyboad(owner.GetSafeHwnd(), 7), reinterpret_cast<LONG_PTR>(keyboard)) << "no such position";

    // Its OK button closes it with the close message; exitVKeyboad closes
    // it without.
    owner.received.clear();
    click(CWnd::FromHandle(keyboard), IDOK);
    EXPECT_EQ(owner.received, (std::vector<std::pair<UINT, WPARAM>>{{kCloseMessage, 0}}));
    EXPECT_EQ(tessoran::virtualKeyboardWindow(), nullptr);
    // Opened again because the OK button has just closed it, and exitVKeyboad needs an open window
    // to show that it closes without a message.
    initVKeyboad(owner.GetSafeHwnd(), kCharMessage, kCloseMessage);
    owner.received.clear();
    EXPECT_EQ(exitVKeyboad(0), 0);
    EXPECT_TRUE(owner.received.empty());
    EXPECT_EQ(tessoran::virtualKeyboardWindow(), nullptr);
    EXPECT_EQ(moveTXBVKeyboad(owner.GetSafeHwnd(), 0), 0) << "closed";
}
