// Character classes in the started program: the recognition menu's
// character-class dialog, answered by keys, limits new areas to digits; a
// page of Japanese read again then holds digits where it held kana and
// kanji, in the text window and in the file saved with F8.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/settings_profile.h"
#include "document/page_entry.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

// The check box of a class by its label's beginning.
QCheckBox* classBox(QWidget& dialog, const char* label) {
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        if (box->text().startsWith(QString::fromUtf8(label))) return box;
    return nullptr;
}

// Kana and kanji, and digits (half or full width), in UTF-8 text.
struct Classes {
    long japanese = 0;
    long digits = 0;
};
Classes classesOf(const std::string& utf8) {
    Classes c;
    for (const char32_t ch : QString::fromStdString(utf8).toStdU32String()) {
        if ((ch >= 0x3041 && ch <= 0x30FF) || (ch >= 0x4E00 && ch <= 0x9FFF)) ++c.japanese;
        if ((ch >= U'0' && ch <= U'9') || (ch >= 0xFF10 && ch <= 0xFF19)) ++c.digits;
    }
    return c;
}

class CharKindProgram : public StartedProgram {
protected:
    // 認識 > 文字認識 > 認識字種設定 by keys: every class cleared, then
    // digits checked, and "終了" by Return. The dialog's look is kept.
    void chooseDigitsOnly() {
        bool answered = false;
        whenModalUp([&](QWidget& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("認識字種設定"));
            QCheckBox* digits = classBox(dialog, "数字");
            QCheckBox* letters = classBox(dialog, "英字");
            ASSERT_TRUE(digits != nullptr && letters != nullptr) << modalDescription();
            // No limit yet: every class is shown checked.
            EXPECT_TRUE(digits->isChecked() && letters->isChecked());
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            QAbstractButton* clearAll = nullptr;
            for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
                if (b->text().startsWith(QString::fromUtf8("全属性解除"))) clearAll = b;
            ASSERT_NE(clearAll, nullptr);
            // As after tabbing to each: the space bar presses it.
            clearAll->setFocus();
            QTest::keyClick(clearAll, Qt::Key_Space);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !digits->isChecked() && !letters->isChecked(); }, kWindowWaitMs));
            digits->setFocus();
            QTest::keyClick(digits, Qt::Key_Space);
            EXPECT_TRUE(QTest::qWaitFor([&] { return digits->isChecked(); }, kWindowWaitMs));
            EXPECT_FALSE(letters->isChecked());
            shot = dialog.grab();
            QTest::keyClick(digits, Qt::Key_Return);
            answered = true;
        });
        chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_M, Qt::Key_N});
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered && QApplication::activeModalWidget() == nullptr; },
                                    kWindowWaitMs));
    }
    // F6 on the main window; true once the page holds a text other than
    // before and the program is idle. A page already read asks first:
    // answered with its default, "上書き".
    bool recogniseByF6(const std::string& before) {
        const bool again = workspace->pages().GetPageStatus(pageId(1)) == document::kPageDone;
        if (again) whenModalUp([](QWidget& question) { QTest::keyClick(&question, Qt::Key_Return); });
        QWidget* window = frame->widget();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window)) return false;
        QTest::keyClick(window, Qt::Key_F6);
        return QTest::qWaitFor(
            [&] {
                return workspace->pages().GetPageStatus(pageId(1)) == document::kPageDone &&
                       frame->GetBusyMode() == kBusyIdle && QApplication::activeModalWidget() == nullptr &&
                       workspace->PageTextUtf8(pageId(1)) != before;
            },
            kPageReadWaitMs);
    }
    // A whole page of old Japanese, sanitised, on a busy machine.
    static constexpr int kPageReadWaitMs = 300000;

    // F8, the text type chosen, the name typed and Return.
    bool saveAsText(const std::string& path) {
        bool seen = false;
        whenModalUp([&](QWidget& modal) {
            auto* dialog = qobject_cast<QFileDialog*>(&modal);
            if (dialog == nullptr) return;
            seen = true;
            chooseFileType(*dialog, "テキスト (");
            typeNameAndReturn(*dialog, path);
        });
        QWidget* window = frame->widget();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_F8);
        return seen && QTest::qWaitFor([&] { return std::filesystem::exists(path); }, kWindowWaitMs);
    }

    QTemporaryDir folder;
    QPixmap shot;
};

TEST_F(CharKindProgram, ADigitsOnlyClassTurnsTheSavedTextIntoDigits) {
    ASSERT_TRUE(folder.isValid());
    // A page of old Japanese: kana and kanji all through, hardly a digit.
    const std::string page = testing::sharedPage("ndl_meiji_vertical_02.jpg");
    const std::string truth = testing::runCommand("cat '" + page.substr(0, page.size() - 4) + ".md'");
    ASSERT_GT(classesOf(truth).japanese, 100);
    start({page}, false);
    frame->settings().textFolder = folder.path().toStdString();
    frame->settings().charspecFile = folder.path().toStdString() + "/Dic/DefCharSpec.csp";

    // The areas the page run makes take the classes chosen before it.
    ASSERT_NO_FATAL_FAILURE(chooseDigitsOnly());
    if (const char* keep = std::getenv("VARNEL_TEST_SHOTS")) shot.save(QString::fromUtf8(keep) + "/char_class_dialog.png");
    EXPECT_EQ(frame->settings().intValue("認識条件", "DefRecgAttr"), 0x08) << "kept as the default";
    ASSERT_TRUE(recogniseByF6(""));
    const std::string digitsOnly = workspace->PageTextUtf8(pageId(1));
    EXPECT_EQ(classesOf(digitsOnly).japanese, 0) << digitsOnly;
    EXPECT_GT(classesOf(digitsOnly).digits, 20) << digitsOnly;

    // The saved file, read by iconv from the program's Shift-JIS.
    const std::string path = folder.path().toStdString() + "/digits.txt";
    ASSERT_TRUE(saveAsText(path));
    const std::string saved = testing::runCommand("iconv -f SHIFT_JIS -t UTF-8 '" + path + "'");
    EXPECT_EQ(classesOf(saved).japanese, 0) << saved;
    EXPECT_GT(classesOf(saved).digits, 20) << saved;
}

}  // namespace
}  // namespace varnel
