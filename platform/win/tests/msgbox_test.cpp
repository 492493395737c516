/*
 * Checks that a Win32-style message box call opens a Qt box, or answers with the default button
 * when boxes are turned off or a hook takes them. Tests of the silent paths run a polling timer
 * that would notice a box. Tests of the visible path start a timer beforehand that presses a
 * button, because the call blocks until it is answered. The switch, the hook, the observer and the
 * environment variables belong to the whole process, so a test that changes one puts it back
 * before it ends. The last test inspects the library file itself.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "msgbox.h"

namespace {

// QApplication keeps references to argc and argv, so both are static and outlive it. Qt allows one
// application object per process, hence the shared instance, which is never deleted.
QApplication& app() {
    static int argc = 1;
    static char arg0[] = "platform_win_tests";
    static char* argv[] = {arg0, nullptr};
    static auto* instance = new QApplication(argc, argv);
    return *instance;
}

struct TypeRow {
    const char* name;
    UINT type;
    int defaultResult;
};
// Each row pairs a box type with the answer expected when nobody presses a button: the first
// button, unless MB_DEFBUTTON2 or MB_DEFBUTTON3 moves the default. An OK box has no second button,
// so the last row falls back to IDOK.
const TypeRow kTypes[] = {
    {"OK", MB_OK | MB_ICONINFORMATION, IDOK},
    {"OK/Cancel", MB_OKCANCEL | MB_ICONWARNING, IDOK},
    {"OK/Cancel, second default", MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
    {"Yes/No", MB_YESNO | MB_ICONQUESTION, IDYES},
    {"Yes/No, second default", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
    {"Yes/No/Cancel, third default", MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
    {"OK with a second default that is not there", MB_OK | MB_ICONERROR | MB_DEFBUTTON2, IDOK},
};

// Closes any box that shows up, and remembers that one did.
class BoxWatch {
public:
    BoxWatch() {
        // The timer also fires inside the nested event loop of a modal box, so an unexpected box
        // is noted and closed while the call under test is still waiting, instead of hanging the
        // test.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                shown = true;
                box->close();
            }
        });
        timer_.start(10);
    }
    bool shown = false;

private:
    QTimer timer_;
};

TEST(MessageBoxes, OffReturnsTheDefaultButtonAndShowsNothing) {
    app();
    win::setMessageBoxesEnabled(false);
    BoxWatch watch;
    for (const TypeRow& row : kTypes) {
        SCOPED_TRACE(row.name);
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxA(nullptr, "\x8A\xBF\x8E\x9A", "Varnel", row.type), row.defaultResult);
        // The text arrives in CP932 and is reported in UTF-8.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "MessageBox [Varnel] 漢字\n");
    }
    EXPECT_FALSE(watch.shown);
    win::setMessageBoxesEnabled(true);
}

// The observer hears every box with its answer however it was answered,
// and changes none of them.
std::vector<std::string> heard;

TEST(MessageBoxes, ObserverHearsEveryBoxWithItsAnswer) {
    app();
    win::setMessageBoxesEnabled(false);
    // The lambda captures nothing and stores its results in the namespace-level vector. Masking
    // with MB_ICONMASK leaves the icon alone: the first call's type gives 16 and its answer
    // IDCANCEL is 2, hence "16|2" in the expected list.
    win::setMessageBoxObserver([](const char* caption, const char* text, UINT type, int result) {
        heard.push_back(std::string(caption) + "|" + text + "|" + std::to_string(type & MB_ICONMASK) + "|" +
                        std::to_string(result));
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "\x8A\xBF\x8E\x9A", "Varnel", MB_OKCANCEL | MB_ICONERROR | MB_DEFBUTTON2), IDCANCEL);
    // A hook that returns true takes the box, and the caller gets the default button, here IDYES
    // (6). The observer still hears it.
    win::setMessageBoxHook([](const char*, const char*, UINT) { return true; });
    EXPECT_EQ(win::messageBoxUtf8(nullptr, "hooked", "Varnel", MB_YESNO | MB_ICONQUESTION), IDYES);
    win::setMessageBoxHook(nullptr);
    win::setMessageBoxObserver(nullptr);
    EXPECT_EQ(MessageBoxA(nullptr, "unheard", "Varnel", MB_OK), IDOK);
    testing::internal::GetCapturedStderr();
    win::setMessageBoxesEnabled(true);
    const std::vector<std::string> expected = {"Varnel|漢字|16|2", "Varnel|hooked|32|6"};
    EXPECT_EQ(heard, expected);
}

TEST(MessageBoxes, EnvironmentTurnsBoxesOff) {
    app();
    setenv("VARNEL_NO_MESSAGE_BOXES", "1", 1);
    BoxWatch watch;
    // The answer follows the variable while the process runs: false once it is set, true again
    // after unsetenv.
    EXPECT_FALSE(win::messageBoxesEnabled());
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "text", nullptr, MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "MessageBox [Error] text\n");
    EXPECT_FALSE(watch.shown);
    unsetenv("VARNEL_NO_MESSAGE_BOXES");
    EXPECT_TRUE(win::messageBoxesEnabled());
}

// Presses the button with the given Qt role in the next box that shows, after
// checking what it shows.
void pressInNextBox(QMessageBox::StandardButton button, QMessageBox::StandardButton expectedDefault,
                    std::string* seen) {
    // This function returns before any box exists, so the timer lives on the heap and frees itself
    // after the press. The lambda copies the pointer, so the string behind it must live until the
    // box is answered. Call this before the call that opens the box, since that one blocks.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        // Stopped before the click so that one call presses one button. deleteLater is needed
        // because this code runs inside the timer's own signal.
        timer->stop();
        timer->deleteLater();
        *seen = (box->windowTitle() + "|" + box->text()).toStdString();
        EXPECT_EQ(box->defaultButton(), box->button(expectedDefault));
        box->button(button)->click();
    });
    timer->start(10);
}

TEST(MessageBoxes, OnShowsTheBoxAndReturnsTheButtonPressed) {
    app();
    ASSERT_TRUE(win::messageBoxesEnabled());
    std::string seen;
    pressInNextBox(QMessageBox::No, QMessageBox::Cancel, &seen);
    // Both characters end in the byte 0x5C, an ASCII backslash, so byte-by-byte handling would
    // spoil them. Cancel is the default but No is pressed, so IDNO shows that the press decides
    // the answer.
    EXPECT_EQ(MessageBoxA(nullptr, "\x95\x5C", "\x83\x5C", MB_YESNOCANCEL | MB_DEFBUTTON3), IDNO);
    EXPECT_EQ(seen, "ソ|表");

    pressInNextBox(QMessageBox::Ok, QMessageBox::Ok, &seen);
    EXPECT_EQ(MessageBoxA(nullptr, "b", "a", MB_OKCANCEL), IDOK);
    EXPECT_EQ(seen, "a|b");
}

TEST(MessageBoxes, WorkerThreadShowsOnTheGuiThread) {
    app();
    std::string seen;
    pressInNextBox(QMessageBox::Yes, QMessageBox::No, &seen);
    // Zero means "no answer yet", as button IDs start at IDOK = 1. This thread has to keep
    // processing events until then: joining the worker at once would leave both threads waiting
    // for each other.
    std::atomic<int> result{0};
    std::thread worker([&] { result = MessageBoxA(nullptr, "from a watcher", "w", MB_YESNO | MB_DEFBUTTON2); });
    while (result == 0) QApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(result, IDYES);
    EXPECT_EQ(seen, "w|from a watcher");
}

}  // namespace

namespace {

std::string hooked;

TEST(MessageBoxes, HookAndLogFileSeeTheBoxInsteadOfTheScreen) {
    app();
    BoxWatch watch;
    win::setMessageBoxHook([](const char* caption, const char* text, UINT type) {
        // MB_TYPEMASK drops the default-button bits: MB_OKCANCEL | MB_DEFBUTTON2 is 0x101 and
        // gives 1.
        hooked = std::string(caption) + "|" + text + "|" + std::to_string(type & MB_TYPEMASK);
        return true;
    });
    // CP932 "テスト" in, UTF-8 to the hook; the default button answers.
    EXPECT_EQ(MessageBoxA(nullptr, "\x83\x65\x83\x58\x83\x67", "Varnel", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(hooked, "Varnel|テスト|1");
    EXPECT_EQ(win::messageBoxUtf8(nullptr, "日本語", "Varnel", MB_YESNO), IDYES);
    EXPECT_EQ(hooked, "Varnel|日本語|4");
    win::setMessageBoxHook(nullptr);

    const std::string log = testing::TempDir() + "/boxes.txt";
    // Calls add lines to the log, so a file left by an earlier run would upset the exact
    // comparison below.
    std::remove(log.c_str());
    setenv("VARNEL_MESSAGE_BOX_LOG", log.c_str(), 1);
    EXPECT_EQ(win::messageBoxUtf8(nullptr, "一行目", "Varnel", MB_OK), IDOK);
    EXPECT_EQ(win::messageBoxUtf8(nullptr, "二行目", "Varnel", MB_OK), IDOK);
    unsetenv("VARNEL_MESSAGE_BOX_LOG");
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "[Varnel] 一行目\n[Varnel] 二行目\n");
    EXPECT_FALSE(watch.shown);
}

}  // namespace

namespace {

// The stand-in itself must not pull Qt into every process that links it:
// its Qt half is a library of its own, loaded when a box is shown. Read
// with readelf, independently of the loader.
TEST(MessageBoxes, TheStandInNeedsNoQtAndItsQtHalfLiesBesideIt) {
    Dl_info self{};
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&MessageBoxA), &self), 0);
    const std::string library = self.dli_fname;
    std::string needed;
    if (std::FILE* pipe = popen(("readelf -d '" + library + "'").c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe) != nullptr)
            if (std::strstr(line, "(NEEDED)") != nullptr) needed += line;
        pclose(pipe);
    }
    // If readelf could not run, needed would be empty and the search for "Qt" below would pass
    // without having checked anything.
    ASSERT_NE(needed, "");
    EXPECT_EQ(needed.find("Qt"), std::string::npos) << needed;
    // Keeps the slash: "/a/b.so" gives "/a/". Without any slash, npos + 1 wraps to 0 and the
    // folder is empty.
    const std::string folder = library.substr(0, library.find_last_of('/') + 1);
    EXPECT_TRUE(std::ifstream(folder + "libplatform_win_qtbox.so").good());
}

}  // namespace
