// The program started as a user starts it, for the tests that drive it on a
// real display: the test's files on its command line, its message boxes
// caught instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "codepage.h"                   // for win::sjisToUtf8
#include "commandactions.h"             // for commandIdOf
#include "document/page_store.h"
#include "document/text_records.h"
#include "messagepump.h"                // for AfxIsBusy
#include "msgbox.h"
#include "tests/test_environment.h"  // for markFirstUseDone
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_toolbars.h"  // for CPictToolBar::modeCombo
#include "ui/page_list.h"  // for CWListCtrl
#include "ui/picture/picture_view.h"
#include "ui/text/text_view.h"

namespace varnel {

// The texts of the message boxes shown since the program started.
inline std::vector<std::string> boxes;
// Whether the boxes are shown on the screen (to be answered there) instead
// of being answered with their default button.
inline bool showBoxes = false;

// The menu action of a command in the main window's menu bar.
inline QAction* menuAction(QMainWindow* window, unsigned id) {
    for (QAction* action : window->menuBar()->findChildren<QAction*>())
        if (commandIdOf(action) == id) return action;
    return nullptr;
}

// The button of a command on a shown toolbar of the main window, or null.
inline QWidget* toolbarButton(QMainWindow* window, unsigned id) {
    QWidget* button = nullptr;
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (commandIdOf(action) == id && bar->isVisible()) button = bar->widgetForAction(action);
    return button;
}

// The button of a dialog by its text.
inline QAbstractButton* buttonNamed(QDialog& dialog, const char* text) {
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->text() == QString::fromUtf8(text)) return button;
    return nullptr;
}

// The text the text view holds, in UTF-8.
inline std::string pageText(const text::COcrTxView& view) {
    std::string sjis;
    document::CopyTextRecordsAsBytes(view.engine().records(), sjis);
    return win::sjisToUtf8(sjis);
}

// A menu opening or closing after a key: quick alone, slow in the sanitised
// build on a busy machine.
inline constexpr int kMenuKeyWaitMs = 30000;

// What stands in the way of the keys: the modal window up, its title and text.
inline std::string modalDescription() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
        QWidget* active = QApplication::activeWindow();
        QWidget* focus = QApplication::focusWidget();
        QWidget* popup = QApplication::activePopupWidget();
        return std::string("no modal window; active ") + (active ? active->metaObject()->className() : "none") +
               " \"" + (active ? active->windowTitle().toStdString() : "") + "\", focus " +
               (focus ? focus->metaObject()->className() : "none") + ", popup " +
               (popup ? popup->metaObject()->className() + (" \"" + popup->windowTitle().toStdString() + "\"") : "none");
    }
    std::string text = std::string(modal->metaObject()->className()) + " \"" + modal->windowTitle().toStdString() + "\"";
    for (const QLabel* label : modal->findChildren<QLabel*>()) text += " [" + label->text().toStdString() + "]";
    return text;
}

// Presses a command's shortcut key on widget as a user does: in the active
// window, once the program takes commands again (a shortcut pressed while a
// command runs is dropped, and a busy machine may still be finishing the
// last one when the test goes on).
inline void pressShortcut(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* window = widget->window();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << modalDescription();
    EXPECT_TRUE(QTest::qWaitFor([] { return !AfxIsBusy(); }, kMenuKeyWaitMs)) << "a command still runs";
    QTest::keyClick(widget, key, modifiers);
}

// Chooses a menu item with the keyboard: Alt and the menu bar's letter, then
// the letters of the items down to the command.
inline void chooseByKeys(QWidget* window, std::initializer_list<Qt::Key> letters) {
    // The window is active, as the user's click makes it: without a window
    // manager nothing gives it back its activation after a box closes.
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << modalDescription();
    const Qt::Key* letter = letters.begin();
    QTest::keyClick(window, *letter, Qt::AltModifier);
    QWidget* previous = nullptr;
    for (++letter; letter != letters.end(); ++letter) {
        QWidget* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            menu = QApplication::activePopupWidget();
            return menu != nullptr && menu != previous && menu->isVisible();
        }, kMenuKeyWaitMs)) << "a menu opened after key " << (letter - letters.begin()) << "; in the way: " << modalDescription();
        previous = menu;
        QTest::keyClick(menu, *letter);
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, kMenuKeyWaitMs))
        << "the menus closed";
}

// How often the waits for a dialog look for it.
inline constexpr int kModalPollMs = 20;

// Closes the modal windows up, the topmost first, down to (not including)
// keep: what a failed test leaves open must not wait for an answer.
inline void closeModalsAbove(QWidget* keep) {
    constexpr int kMostNestedDialogs = 16;
    for (int i = 0; i < kMostNestedDialogs; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == keep) return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QApplication::processEvents();
    }
}

// Runs act on the next popup menu once it is up (a drop-down's menu or a
// context menu runs its own loop, so the key or click that opens it returns
// only after act).
inline void whenPopupUp(std::function<void(QMenu&)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        act(*menu);
    });
    poll->start(kModalPollMs);
}

// Runs act once a modal dialog other than skip is up.
inline void whenModalUp(std::function<void(QWidget&)> act, QWidget* skip = nullptr) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act, skip] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == skip || !modal->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        // Keys reach the box once it is the active window, as for a user.
        modal->activateWindow();
        if (QTest::qWaitForWindowActive(modal, kMenuKeyWaitMs)) {
            const bool failedBefore = ::testing::Test::HasFatalFailure();
            act(*modal);
            // An assertion that failed inside act left its dialog up; the
            // dialog's event loop would then hold the test until ctest ends
            // it. Closed here, the test goes on to its own end at once.
            if (!failedBefore && ::testing::Test::HasFatalFailure()) closeModalsAbove(skip);
            return;
        }
        // A dialog left waiting would hold the test for good.
        ADD_FAILURE() << "the dialog did not become active: " << modalDescription();
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    poll->start(kModalPollMs);
}

// Runs act on the sheet that open brings up and waits until it is closed.
inline void onModalSheet(const std::function<void()>& open, const std::function<void(QDialog&)>& act) {
    bool done = false;
    whenModalUp([&](QWidget& modal) {
        auto* sheet = qobject_cast<QDialog*>(&modal);
        ASSERT_NE(sheet, nullptr);
        act(*sheet);
        done = true;
    });
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && QApplication::activeModalWidget() == nullptr; }, 60000))
        << modalDescription();
}

// Runs act on the settings sheet that the tools menu's letter opens (E the
// environment sheet, O the operation sheet) and waits until it is closed.
inline void onToolsSheet(CMainFrame& frame, Qt::Key letter, const std::function<void(QDialog&)>& act) {
    onModalSheet([&] { chooseByKeys(frame.mainWindow(), {Qt::Key_O, letter}); }, act);
}

// The file dialog's type row whose text begins with row, chosen by arrow keys.
inline void chooseFileType(QFileDialog& dialog, const char* row) {
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Home);
    for (int i = 0; i < types->count() && !types->currentText().startsWith(QString::fromUtf8(row)); ++i)
        QTest::keyClick(types, Qt::Key_Down);
}

// Text typed into a field of a dialog once the dialog is the active window
// and the field holds the focus, as after the user's click into it.
inline void focusAndType(QWidget& dialog, QWidget& field, const QString& text) {
    EXPECT_TRUE(QTest::qWaitFor([&] {
        if (!dialog.isActiveWindow()) dialog.activateWindow();
        field.setFocus();
        return dialog.isActiveWindow() && field.hasFocus();
    }, kMenuKeyWaitMs)) << "the field took the focus; in the way: " << modalDescription();
    QTest::keyClicks(&field, text);
    if (QWidget* completer = QApplication::activePopupWidget()) completer->hide();
}

// The file dialog answered with text typed into its name field and Return.
// The field must hold the focus first: without it the dialog writes the
// names it selects in its list over what is typed (and the main window,
// activated just before, may take the activation back from the dialog when
// no window manager rules). A field that does not hold what was typed fails
// the test and the dialog is closed, never left waiting.
inline void typeIntoFileDialog(QWidget& modal, const QString& typed) {
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    ASSERT_NE(dialog, nullptr) << modalDescription();
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    focusAndType(*dialog, *name, typed);
    if (name->text() != typed) {
        ADD_FAILURE() << "typed " << typed.toStdString() << ", the field holds " << name->text().toStdString();
        QTest::keyClick(dialog, Qt::Key_Escape);
        return;
    }
    QTest::keyClick(name, Qt::Key_Return);
}

// The print dialog answered with the PDF file pdf: no printer on this
// machine, the dialog prints into a file, whose name is typed over the one
// it offers, and Return prints.
inline void printIntoFile(QWidget& modal, const QString& pdf) {
    ASSERT_TRUE(modal.inherits("QPrintDialog")) << modalDescription();
    auto* name = modal.findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_NE(name, nullptr);
    focusAndType(modal, *name, QString());
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, pdf);
    ASSERT_EQ(name->text(), pdf);
    QTest::keyClick(name, Qt::Key_Return);
}

// The file name of path typed into the dialog's name box (the dialog
// shows path's folder) and Return pressed there.
inline void typeNameAndReturn(QFileDialog& dialog, const std::string& path) {
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QString::fromStdString(std::filesystem::path(path).filename().string()));
    // The name box offers the folder's names that begin as typed; Return in
    // that list closes it and passes on to the box.
    QCompleter* completer = name->completer();
    QWidget* target = name;
    if (completer != nullptr && completer->popup()->isVisible()) target = completer->popup();
    QTest::keyClick(target, Qt::Key_Return);
}

// F8 on window (made active first, as the user's click would make it),
// then in the save dialog: the type row whose text begins with row chosen
// by arrow keys, the name typed, other (optional) run on the dialog, and
// Return. False when no dialog came.
inline bool saveResultsByF8(QWidget& window, const std::string& path, const char* row,
                            const std::function<void(QFileDialog&)>& other = {}) {
    bool seen = false;
    whenModalUp([&seen, path, row, other](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        if (dialog == nullptr) return;
        seen = true;
        chooseFileType(*dialog, row);
        if (other) other(*dialog);
        typeNameAndReturn(*dialog, path);
    });
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F8);
    return seen;
}

// The program started with the files, messages caught.
class StartedProgram : public ::testing::Test {
protected:
    // The program started with the files; English chosen unless asked not to.
    void start(std::vector<std::string> files, bool english = true) {
        // The first-use choice would hold the start: offered already,
        // unless the test meets it.
        if (!offerFirstUse) testing::markFirstUseDone(testing::scratchHome() + "/config");
        // English, as the pages are: the language of the settings the program
        // starts with, which every page opened takes (a language chosen from
        // the menu with a page shown is that page's alone).
        if (english) testing::setStartLanguage(testing::scratchHome() + "/config", true);
        boxes.clear();
        win::setMessageBoxHook([](const char*, const char* text, UINT) {
            boxes.push_back(text);
            return !showBoxes;
        });
        static char name[] = "varnel";
        arguments = std::move(files);
        argv.assign(1, name);
        for (std::string& p : arguments) argv.push_back(p.data());
        argv.push_back(nullptr);
        app.SetCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
        ASSERT_TRUE(app.InitInstance());
        frame = app.GetMainFrame();
        ASSERT_NE(frame, nullptr);
        workspace = frame->GetRecognition();
        ASSERT_NE(workspace, nullptr);
    }
    void TearDown() override {
        app.ExitInstance();
        win::setMessageBoxHook(nullptr);
        showBoxes = false;
        win::setMessageBoxesEnabled(false);
    }
    int pageId(int number) { return workspace->pages().GetPageIdByNumber(number, false); }
    // The main menu's item of the command, chosen.
    void triggerMenu(unsigned id) {
        QAction* action = menuAction(frame->mainWindow(), id);
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
    }
    // Recognises every page and waits until the page of the number is done
    // and the program idle again; false when that takes too long.
    bool recogniseAllUntilDone(int number) {
        frame->SendMessage(WM_COMMAND, kCmdRecognizeAll, 0);
        return waitUntilDone(pageId(number));
    }
    // Shift+F6 on the main window recognises every page; waits until the
    // first page is done and the program idle again.
    void recogniseAllByKey() { EXPECT_TRUE(recogniseByKey(Qt::ShiftModifier)); }
    // F6 on the main window recognises the selected page; true once the
    // first page is done and the program idle again.
    bool recogniseSelectedByKey() { return recogniseByKey(Qt::NoModifier); }
    bool recogniseByKey(Qt::KeyboardModifiers modifiers) {
        QWidget* window = frame->widget();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window)) return false;
        QTest::keyClick(window, Qt::Key_F6, modifiers);
        return waitUntilDone(pageId(1));
    }
    bool waitUntilDone(int id) {
        return QTest::qWaitFor(
            [&] { return workspace->pages().GetPageStatus(id) == document::kPageDone && frame->GetBusyMode() == kBusyIdle; },
            kRecognitionWaitMs);
    }
    static constexpr int kRecognitionWaitMs = 30000;  // one page of the shared set, sanitised build
    // A window shown, placed or zoomed after a command: quick alone, but the
    // sanitised build on a machine busy with other tests may take long.
    static constexpr int kWindowWaitMs = 60000;

    // Set before start: the profile is left as it is, so that a fresh one
    // offers the first-use training choice.
    bool offerFirstUse = false;
    CVnlOcrApp app;
    std::vector<std::string> arguments;
    std::vector<char*> argv;
    CMainFrame* frame = nullptr;
    recognition::RecognitionWorkspace* workspace = nullptr;
};

// The page list shown in the main window, active and holding the keys, as
// after the user's click into it; null when it does not take the focus.
inline QAbstractItemView* focusPageList(recognition::RecognitionWorkspace& workspace, int waitMs) {
    QAbstractItemView* list = nullptr;
    for (QAbstractItemView* view : workspace.pageList().findChildren<QAbstractItemView*>())
        if (view->isVisible()) list = view;
    if (list == nullptr) return nullptr;
    list->activateWindow();
    const bool focused = QTest::qWaitFor([&] {
        list->setFocus();
        return list->hasFocus();
    }, waitMs);
    return focused ? list : nullptr;
}

// The picture window of the started program: made, visible and showing the page.
inline picture::COcrDwView* pictureView(CMainFrame& frame) {
    auto* window = dynamic_cast<picture::CChildFramePict*>(frame.GetChildFrame(ChildKind::Picture));
    return window != nullptr && window->IsWindowVisible() ? window->view() : nullptr;
}

// Chooses the picture window's mode in its toolbar's combo box by keys, as
// a user does: Down for image correction, Up for area setting.
inline void choosePictureMode(picture::PictureFramePanel& panel, int mode, int waitMs) {
    QComboBox* combo = panel.toolBar()->modeCombo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->isEnabled() && combo->isVisible(); }, waitMs));
    combo->window()->activateWindow();
    combo->setFocus();
    QTest::keyClick(combo, mode == picture::kCmdImageEditMode ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.mode() == mode; }, waitMs)) << "the mode " << mode;
}

// Clicks the picture window's tool button of the command once it is
// enabled, as a user does; the modes are chosen in the mode combo box.
inline void clickPictureToolButton(CMainFrame& frame, int id, int waitMs) {
    auto* window = dynamic_cast<picture::CChildFramePict*>(frame.GetChildFrame(ChildKind::Picture));
    ASSERT_NE(window, nullptr);
    if (id == picture::kCmdAreaMode || id == picture::kCmdImageEditMode) {
        choosePictureMode(*window->panel(), id, waitMs);
        return;
    }
    for (QToolBar* bar : {static_cast<QToolBar*>(window->panel()->toolBar()), static_cast<QToolBar*>(window->panel()->toolBar2())}) {
        for (QAction* action : bar->actions()) {
            if (action->data().toInt() != id || action->isSeparator()) continue;
            QWidget* button = bar->widgetForAction(action);
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return action->isEnabled(); }, waitMs)) << id;
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    FAIL() << "no tool button " << id;
}

inline void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    const QPointF local(at);
    QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A drag with the left button over image pixels from..to, at the view's zoom.
inline void drawArea(picture::COcrDwView& view, QPoint from, QPoint to) {
    const auto toView = [&](QPoint p) {
        return QPoint(p.x() / view.reduction() - view.scrollX(), p.y() / view.reduction() - view.scrollY());
    };
    QWidget* target = view.viewport();
    sendMouse(target, QEvent::MouseMove, toView(from), Qt::NoButton, Qt::NoButton);
    sendMouse(target, QEvent::MouseButtonPress, toView(from), Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        sendMouse(target, QEvent::MouseMove, toView(from + (to - from) * i / 4), Qt::NoButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, toView(to), Qt::LeftButton, Qt::NoButton);
}

}  // namespace varnel
