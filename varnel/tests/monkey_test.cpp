// A random walk through the running program: the real program under the
// sanitizers, driven by a seeded sequence of menu commands, keys, clicks,
// drags and second starts that hand a file over, over a few pages. Every
// dialog that comes up is answered with Escape or Enter. A walk passes when
// the program survives it without a sanitizer report.
//
// Each seed gives the same walk as far as the program answers the same way
// (recognition takes as long as it takes, so only the order of steps is
// fixed, never their timing). VARNEL_MONKEY_SEED and VARNEL_MONKEY_STEPS run
// one walk of the caller's choice (scripts/monkey runs many);
// VARNEL_MONKEY_SCREENSHOT names a PNG file for the window where it ended.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPrintDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "commandactions.h"  // for commandIdOf
#include "msgbox.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

// One step of a walk waits this long (milliseconds) for the program to be
// idle again: a recognition of every page of the walk, sanitised, on a busy
// machine.
constexpr int kIdleWaitMs = 300000;
// A menu opened by its keys, or the main window activated for them
// (milliseconds); a menu that does not open by then is left out of the step.
constexpr int kMenuWaitMs = 10000;
// How often (milliseconds) open dialogs are looked for and answered.
constexpr int kAnswerEveryMs = 50;
// Steps of a walk in the fixed cases, with the language steps among them:
// about a minute each (60 to 90 seconds sanitised on a busy machine).
constexpr int kFixedSteps = 20;
// One step in this many is followed by a language switch and F6.
constexpr int kLanguageStepOneIn = 5;

// Commands the walk never gives: ending the program ends the walk.
bool leftOut(unsigned id) { return id == kCmdAppExit; }

// Receives the files the program would open in another application, so
// that the walk starts no viewer.
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }

public:
    std::vector<std::string> opened;
};

std::vector<std::string> caught;

// The program started with a few copies of real pages, walked by a seed.
class Walk {
public:
    Walk(unsigned seed, std::string folder)
        : random_(seed), answers_(seed ^ 0x9e3779b9u), languages_(seed ^ 0x85ebca6bu), folder_(std::move(folder)) {}

    // Copies of the pages, so that the walk may change and delete them.
    std::vector<std::string> preparePages() {
        std::vector<std::string> pages;
        for (const char* name : {"phototest.tif", "eurotext.tif", "8071_093.3B.tif"}) {
            const std::string copy = folder_ + "/" + name;
            fs::copy_file(testing::sharedPage(name), copy, fs::copy_options::overwrite_existing);
            pages.push_back(copy);
        }
        damaged_ = folder_ + "/damaged.tif";
        std::ofstream(damaged_) << "II*\0 not a whole image";
        return pages;
    }

    void start(const std::vector<std::string>& pages) {
        caught.clear();
        win::setMessageBoxHook([](const char*, const char* text, UINT) {
            caught.push_back(text);
            return true;
        });
        QDesktopServices::setUrlHandler("file", &urls_, "open");
        standInHandOverPrograms();
        static char name[] = "varnel";
        arguments_ = pages;
        argv_.assign(1, name);
        for (std::string& p : arguments_) argv_.push_back(p.data());
        argv_.push_back(nullptr);
        app_.SetCommandLine(static_cast<int>(argv_.size()) - 1, argv_.data());
        ASSERT_TRUE(app_.InitInstance());
        frame_ = app_.GetMainFrame();
        ASSERT_NE(frame_, nullptr);
        ASSERT_TRUE(waitIdle());
        answering_.setInterval(kAnswerEveryMs);
        QObject::connect(&answering_, &QTimer::timeout, [this] { answerDialog(); });
        answering_.start();
    }

    ~Walk() {
        answering_.stop();
        if (frame_ != nullptr) app_.ExitInstance();
        QDesktopServices::unsetUrlHandler("file");
        if (!path_.isEmpty()) qputenv("PATH", path_);
        win::setMessageBoxHook(nullptr);
    }

    // The programs the transfers hand files to are stand-ins that take
    // them and do nothing, so that the walk starts no office suite, viewer
    // or mail program either.
    void standInHandOverPrograms() {
        for (const char* name : {"soffice", "xdg-open", "xdg-email"}) {
            const std::string script = handOver_.filePath(QString::fromUtf8(name)).toStdString();
            std::ofstream(script) << "#!/bin/sh\nexit 0\n";
            std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        }
        path_ = qgetenv("PATH");
        qputenv("PATH", handOver_.path().toUtf8() + ":" + path_);
    }

    // Takes the steps; fails, naming the step, when the program stops answering.
    void run(int steps) {
        for (int step = 0; step < steps; ++step) {
            std::string what = takeStep();
            SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
            std::fprintf(stderr, "monkey step %d: %s\n", step, what.c_str());
            ASSERT_TRUE(waitIdle()) << "the program did not come back from " << what;
            // Language switches with recognition over earlier results come
            // from their own stream, so that the other steps of a seed stay
            // those the seed always took.
            if (std::uniform_int_distribution<int>(0, kLanguageStepOneIn - 1)(languages_) != 0) continue;
            what = languageStep();
            SCOPED_TRACE("after step " + std::to_string(step) + ": " + what);
            ASSERT_TRUE(waitIdle()) << "the program did not come back from " << what;
        }
    }

    // The main window as the walk left it, as a PNG file.
    void saveScreenshot(const char* path) const { window()->grab().save(QString::fromUtf8(path)); }

private:
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

    bool waitIdle() {
        return QTest::qWaitFor(
            [&] {
                return QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr &&
                       frame_->GetBusyMode() == kBusyIdle;
            },
            kIdleWaitMs);
    }

    QMainWindow* window() const { return frame_->mainWindow(); }

    // The commands of the menu bar as it stands, enabled, in menu order.
    std::vector<QAction*> menuCommands() const {
        std::vector<QAction*> found;
        const std::function<void(QMenu*)> walk = [&](QMenu* menu) {
            emit menu->aboutToShow();  // menus fill and enable their items as they open
            for (QAction* action : menu->actions()) {
                if (action->isSeparator() || !action->isVisible() || !action->isEnabled()) continue;
                if (action->menu() != nullptr) {
                    walk(action->menu());
                } else if (!leftOut(commandIdOf(action))) {
                    found.push_back(action);
                }
            }
        };
        for (QAction* top : window()->menuBar()->actions())
            if (top->menu() != nullptr && top->isEnabled()) walk(top->menu());
        return found;
    }

    std::string takeStep() {
        const int kind = pick(20);
        if (kind < 9 && window()->menuBar()->isVisible()) return menuStep();
        if (kind < 14) return keyStep();
        if (kind < 19) return mouseStep();
        return handOverStep();
    }

    std::string menuStep() {
        const std::vector<QAction*> commands = menuCommands();
        if (commands.empty()) return "no menu command";
        QAction* action = commands[static_cast<std::size_t>(pick(static_cast<int>(commands.size())))];
        const std::string name = "menu " + action->text().toStdString() + " (" +
                                 std::to_string(commandIdOf(action)) + ")";
        std::fprintf(stderr, "monkey %s\n", name.c_str());
        action->trigger();
        return name;
    }

    std::string keyStep() {
        struct Key {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char* name;
        };
        static const Key keys[] = {
            {Qt::Key_PageDown, Qt::NoModifier, "PageDown"}, {Qt::Key_PageUp, Qt::NoModifier, "PageUp"},
            {Qt::Key_F6, Qt::NoModifier, "F6"},             {Qt::Key_F6, Qt::ShiftModifier, "Shift+F6"},
            {Qt::Key_Delete, Qt::NoModifier, "Delete"},     {Qt::Key_Escape, Qt::NoModifier, "Escape"},
            {Qt::Key_Return, Qt::NoModifier, "Enter"},      {Qt::Key_Left, Qt::NoModifier, "Left"},
            {Qt::Key_Down, Qt::NoModifier, "Down"},         {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},
            {Qt::Key_V, Qt::ControlModifier, "Ctrl+V"},     {Qt::Key_C, Qt::ControlModifier, "Ctrl+C"},
            {Qt::Key_A, Qt::NoModifier, "a"},               {Qt::Key_Tab, Qt::NoModifier, "Tab"},
            {Qt::Key_M, Qt::ControlModifier, "Ctrl+M"},     {Qt::Key_L, Qt::ControlModifier, "Ctrl+L"},
        };
        const Key& key = keys[pick(static_cast<int>(std::size(keys)))];
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window();
        std::fprintf(stderr, "monkey key %s\n", key.name);
        QTest::keyClick(target, key.key, key.modifiers);
        return std::string("key ") + key.name;
    }

    static void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
                          Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // A click or a drag with the left button, or a click with the right one,
    // somewhere in the main window.
    std::string mouseStep() {
        const QRect area = window()->rect();
        const QPoint from(pick(area.width()), pick(area.height()));
        const QPoint to = from + QPoint(pick(300) - 100, pick(300) - 100);
        const int kind = pick(3);
        QPointer<QWidget> target = window()->childAt(from);
        if (target == nullptr) return "mouse outside any window part";
        const QPoint local = target->mapFrom(window(), from);
        const QPoint localTo = target->mapFrom(window(), to);
        const std::string where = target->metaObject()->className();
        std::fprintf(stderr, "monkey mouse %d on %s\n", kind, where.c_str());
        if (kind == 0) {
            QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, local);
            return "click on " + where;
        }
        if (kind == 1) {
            QTest::mouseClick(target, Qt::RightButton, Qt::NoModifier, local);
            return "right click on " + where;
        }
        sendMouse(target, QEvent::MouseMove, local, Qt::NoButton, Qt::NoButton);
        if (target) sendMouse(target, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 4 && target; ++i)
            sendMouse(target, QEvent::MouseMove, local + (localTo - local) * i / 4, Qt::NoButton, Qt::LeftButton);
        if (target) sendMouse(target, QEvent::MouseButtonRelease, localTo, Qt::LeftButton, Qt::NoButton);
        return "drag on " + where;
    }

    // A second start of the program with a page, a page already there or a
    // damaged file; the running copy serves it while this waits.
    std::string handOverStep() {
        const std::string files[] = {arguments_.front(), damaged_, copyOfAPage()};
        const std::string& file = files[pick(3)];
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VARNEL_MESSAGE_BOX_LOG", QString::fromStdString(folder_ + "/second_boxes.txt"));
        second.setProcessEnvironment(environment);
        second.start(QString::fromUtf8(std::getenv("VARNEL_BIN_DIR")) + "/varnel", {QString::fromStdString(file)});
        if (!second.waitForStarted(30000)) return "second start did not start";
        const bool ended = QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, kIdleWaitMs);
        EXPECT_TRUE(ended) << "the second start with " << file << " did not end";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit) << second.readAllStandardError().toStdString();
        return "second start with " + fs::path(file).filename().string();
    }

    // The 認識 menu's language for the selected area (or new areas) by its
    // keys, 日本語 or 英語, then F6 over the page's earlier result: the
    // question before replacing it is answered like any other dialog.
    std::string languageStep() {
        const bool english = std::uniform_int_distribution<int>(0, 1)(languages_) == 1;
        std::fprintf(stderr, "monkey language %s and F6\n", english ? "English" : "Japanese");
        if (window()->menuBar()->isVisible()) {
            // The menus are the walk's own: the answering of popups waits
            // (dialogs that a key opens are still answered, from the key's
            // own event handling). The menu bar takes Alt and a letter only
            // in the active window.
            choosingMenu_ = true;
            window()->activateWindow();
            QTest::qWaitForWindowActive(window(), kMenuWaitMs);
            QTest::keyClick(window(), Qt::Key_R, Qt::AltModifier);
            QWidget* previous = nullptr;
            for (Qt::Key key : {Qt::Key_G, english ? Qt::Key_E : Qt::Key_J}) {
                QWidget* menu = nullptr;
                const bool opened = QTest::qWaitFor(
                    [&] {
                        menu = QApplication::activePopupWidget();
                        return menu != nullptr && menu != previous && menu->isVisible();
                    },
                    kMenuWaitMs);
                if (!opened) break;
                previous = menu;
                QTest::keyClick(menu, key);
            }
            choosingMenu_ = false;
            if (!waitIdle()) return "the language menu did not close";
        }
        QTest::keyClick(window(), Qt::Key_F6);
        return std::string("language ") + (english ? "英語" : "日本語") + " and F6";
    }

    std::string copyOfAPage() {
        const std::string copy = folder_ + "/handed" + std::to_string(++handed_) + ".tif";
        fs::copy_file(testing::sharedPage("phototest.tif"), copy, fs::copy_options::overwrite_existing);
        return copy;
    }

    // Answers the dialog in front: file and print dialogs are always
    // cancelled (nothing is written or printed outside the walk's folder),
    // other dialogs get Escape or Enter by the seed. A dialog that keeps
    // coming back after Enter gets Escape.
    void answerDialog() {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            if (!choosingMenu_) answerPopup(popup);
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            if (frame_->GetBusyMode() == kBusyManualRotation) closeToolBox();
            return;
        }
        if (modal == lastAnswered_ && ++sameAnswers_ > 3) {
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        if (modal != lastAnswered_) sameAnswers_ = 0;
        lastAnswered_ = modal;
        const bool cancelOnly = qobject_cast<QFileDialog*>(modal) != nullptr ||
                                qobject_cast<QPrintDialog*>(modal) != nullptr;
        const bool enter = !cancelOnly && std::uniform_int_distribution<int>(0, 1)(answers_) == 1;
        std::fprintf(stderr, "monkey answers %s with %s\n", modal->metaObject()->className(),
                     enter ? "Enter" : "Escape");
        if (enter)
            pressLater(modal, Qt::Key_Return);
        else
            QTest::keyClick(modal, Qt::Key_Escape);
    }

    // A modeless tool box (the manual rotation's) keeps the program in its
    // mode until the user closes it; the walk closes it as the user does.
    static void closeToolBox() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QDialog*>(top);
            if (box == nullptr || !box->isVisible() || box->isModal()) continue;
            std::fprintf(stderr, "monkey closes %s\n", box->metaObject()->className());
            pressLater(box, Qt::Key_Escape);
            return;
        }
    }

    // A key that may open a dialog is pressed from the event loop, not from
    // the answering timer: Qt never fires a timer again while its own handler
    // runs, so a dialog opened inside that handler would never be answered.
    static void pressLater(QWidget* target, Qt::Key key) {
        QTimer::singleShot(0, target, [target, key] { QTest::keyClick(target, key); });
    }

    // A popup menu is left with Escape, or one of its first items is chosen.
    void answerPopup(QWidget* popup) {
        const int downs = std::uniform_int_distribution<int>(0, 4)(answers_);
        std::fprintf(stderr, "monkey answers popup %s with %d\n", popup->metaObject()->className(), downs);
        if (downs == 0) {
            QTest::keyClick(popup, Qt::Key_Escape);
            return;
        }
        for (int i = 0; i < downs; ++i) QTest::keyClick(popup, Qt::Key_Down);
        pressLater(popup, Qt::Key_Return);
    }

    std::mt19937 random_;
    std::mt19937 answers_;
    std::mt19937 languages_;
    std::string folder_;
    std::string damaged_;
    int handed_ = 0;
    QPointer<QWidget> lastAnswered_;
    int sameAnswers_ = 0;
    QTimer answering_;
    bool choosingMenu_ = false;  // the walk goes through menus by their keys
    UrlCatcher urls_;
    QTemporaryDir handOver_;
    QByteArray path_;
    CVnlOcrApp app_;
    std::vector<std::string> arguments_;
    std::vector<char*> argv_;
    CMainFrame* frame_ = nullptr;
};

void walk(unsigned seed, int steps) {
    // Each walk starts from nothing: no settings, no work folder of an earlier walk.
    fs::remove_all(testing::scratchHome() + "/config/varnel");
    fs::remove_all(testing::scratchHome() + "/data/varnel");
    testing::markFirstUseDone(testing::scratchHome() + "/config");
    std::fprintf(stderr, "monkey seed %u, %d steps\n", seed, steps);
    Walk walk(seed, testing::freshFolder("walk"));
    const std::vector<std::string> pages = walk.preparePages();
    walk.start(pages);
    if (::testing::Test::HasFatalFailure()) return;
    walk.run(steps);
    if (const char* shot = std::getenv("VARNEL_MONKEY_SCREENSHOT")) walk.saveScreenshot(shot);
}

class MonkeyWalk : public ::testing::TestWithParam<unsigned> {};

TEST_P(MonkeyWalk, TheProgramSurvives) { walk(GetParam(), kFixedSteps); }

// A seed, and the seeds whose walks once found a fault: 2 opened the picture
// window's context menu, which held its walk until popup menus were answered;
// 5003 chose the image save from a menu bar popup, whose dialog went
// unanswered while keys were pressed from the answering timer.
INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyWalk, ::testing::Values(1u, 2u, 5003u));

TEST(MonkeyWalkOfTheCaller, TheProgramSurvives) {
    const char* seed = std::getenv("VARNEL_MONKEY_SEED");
    if (seed == nullptr) GTEST_SKIP() << "VARNEL_MONKEY_SEED names the walk";
    const char* steps = std::getenv("VARNEL_MONKEY_STEPS");
    walk(static_cast<unsigned>(std::strtoul(seed, nullptr, 10)), steps ? std::atoi(steps) : kFixedSteps);
}

}  // namespace
}  // namespace varnel

#include "monkey_test.moc"
