// The help bar and the word registration of the started program, driven by
// its menus, its bar's buttons and keys: what reaches the desktop's browser,
// what the user's dictionaries hold on disk afterwards.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>

#include "codepage.h"  // for win::utf8ToSjis
#include "base/folders.h"  // for GetProgramFolder, GetUserDataFolder
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

// Keeps the addresses the program hands to the desktop instead of opening them.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder() {
        for (const char* scheme : {"file", "https"}) QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlRecorder() override {
        for (const char* scheme : {"file", "https"}) QDesktopServices::unsetUrlHandler(scheme);
    }
    std::vector<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

// The file's text as iconv reads it from UTF-8: anything else ends in its
// error message instead.
std::string readWithIconv(const std::string& path) {
    return testing::runCommand("iconv -f UTF-8 -t UTF-8 '" + path + "' 2>&1");
}

class HelpAndWords : public StartedProgram {
protected:
    // The main window during the training, kept in the scratch home for a look.
    void keepTrainingScreenshot() {
        const std::string path = testing::scratchHome() + "/training.png";
        EXPECT_TRUE(frame->mainWindow()->grab().save(QString::fromStdString(path)));
        std::printf("screenshot: %s\n", path.c_str());
    }
    // ツール, トレーニングの開始 by keys: ツール's R leads to 単語登録検索
    // first, the second R reaches the training.
    void startTrainingByToolsMenu() {
        frame->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
        QTest::keyClick(frame->widget(), Qt::Key_O, Qt::AltModifier);
        QWidget* tools = nullptr;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return (tools = QApplication::activePopupWidget()) != nullptr; }, kMenuKeyWaitMs));
        QTest::keyClick(tools, Qt::Key_R);
        QTest::keyClick(tools, Qt::Key_R);
        QTest::keyClick(tools, Qt::Key_Return);
    }
    // The program's help window, once help has been shown.
    QWidget* helpWindow() const {
        return frame->mainWindow()->findChild<QWidget*>(QStringLiteral("helpWindow"));
    }
    QToolBar* helpBar() const {
        return frame->mainWindow()->findChild<QToolBar*>(QStringLiteral("bar%1").arg(kIdFaqToolBar));
    }
    // The help bar's button with the text.
    QToolButton* helpButton(const char* text) const {
        for (QToolButton* button : helpBar()->findChildren<QToolButton*>())
            if (button->text() == QString::fromUtf8(text)) return button;
        return nullptr;
    }
    // Runs steps on the modal dialog the command opens, then waits for the
    // dialog to have ended.
    void onDialog(unsigned command, const std::function<void(QDialog&)>& steps) {
        bool ran = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (ran || dialog == nullptr || !dialog->isVisible() || qobject_cast<QMessageBox*>(dialog) != nullptr) return;
            ran = true;
            poll.stop();
            steps(*dialog);
        });
        poll.start();
        triggerMenu(command);
        EXPECT_TRUE(ran);
    }
    // The dialog's fields and lists in the order the dialog lays them out.
    enum Edit { kWord, kReading, kPast, kPastReading };
    enum Combo { kDictionary, kPart, kClass };
    static QLineEdit* edit(QDialog& dialog, Edit which) {
        const QList<QLineEdit*> edits = dialog.findChildren<QLineEdit*>();
        return edits.size() > which ? edits[which] : nullptr;
    }
    static QComboBox* combo(QDialog& dialog, Combo which) {
        const QList<QComboBox*> combos = dialog.findChildren<QComboBox*>();
        return combos.size() > which ? combos[which] : nullptr;
    }
    // A button pressed by its key: focused, then Space.
    static void press(QDialog& dialog, const char* text) {
        QAbstractButton* button = buttonNamed(dialog, text);
        ASSERT_NE(button, nullptr) << text;
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }
    // Text typed into the field over what it held; characters beyond ASCII
    // come as the input method hands them over, a key event with its text.
    static void type(QDialog& dialog, Edit which, const QString& text) {
        QLineEdit* field = edit(dialog, which);
        ASSERT_NE(field, nullptr) << which;
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        typeInto(field, text);
    }
    static void typeInto(QWidget* target, const QString& text) {
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(target, c.toLatin1());
            } else {
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
    }
    static QStringList listed(QDialog& dialog) {
        QStringList rows;
        if (auto* list = dialog.findChild<QListWidget*>())
            for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
        return rows;
    }
    static void chooseEnglish(QDialog& dialog) {
        QComboBox* dictionaries = combo(dialog, kDictionary);
        ASSERT_NE(dictionaries, nullptr);
        dictionaries->setFocus();
        QTest::keyClick(dictionaries, Qt::Key_Down);
        ASSERT_EQ(dictionaries->currentIndex(), 1);
    }
};

// A Japanese and an English word registered through the tools menu's dialog
// are in the user's dictionaries on disk, found by the dialog's search, and
// found again when the dialog is opened anew.
TEST_F(HelpAndWords, WordsRegisteredThroughTheMenuAreStoredAndFound) {
    start({});
    onDialog(kCmdWordSearch, [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("単語登録"));
        type(dialog, kWord, QStringLiteral("ｳﾞｧﾙﾈﾙ"));
        type(dialog, kReading, QStringLiteral("ばるねる"));
        press(dialog, "登録");
        EXPECT_EQ(listed(dialog), QStringList{QStringLiteral("単語登録しました。")});
        press(dialog, "登録");
        EXPECT_EQ(listed(dialog), QStringList{QStringLiteral("すでに登録されています。")});
        press(dialog, "検索");
        EXPECT_EQ(listed(dialog), QStringList{QStringLiteral("ヴァルネル　ばるねる　名詞")});

        chooseEnglish(dialog);
        EXPECT_FALSE(edit(dialog, kReading)->isVisible());
        type(dialog, kWord, QStringLiteral("Varnel"));
        press(dialog, "検索");
        EXPECT_EQ(listed(dialog), QStringList{QStringLiteral("該当単語は有りません。")});
        press(dialog, "登録");
        EXPECT_EQ(listed(dialog), QStringList{QStringLiteral("単語登録しました。")});
        type(dialog, kWord, QStringLiteral("日本"));
        press(dialog, "登録");
        EXPECT_EQ(listed(dialog), QStringList{QStringLiteral("英語ではありません。")});
        press(dialog, "終了");
    });
    const std::string folder = GetUserDataFolder() + "/Dic";
    EXPECT_EQ(readWithIconv(folder + "/Udic"), "ヴァルネル\tばるねる\t1\t1\t0\t\t\n");
    EXPECT_EQ(readWithIconv(folder + "/UserEdic.dic"), "Varnel\n");

    // A new dialog reads what the last one stored; Escape ends it.
    onDialog(kCmdWordSearch, [&](QDialog& dialog) {
        chooseEnglish(dialog);
        type(dialog, kWord, QStringLiteral("VARNEL"));
        press(dialog, "検索");
        EXPECT_EQ(listed(dialog), QStringList{QStringLiteral("単語は登録されています。")});
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
}

// "活用形確認" lists a verb's forms by its class with their readings, says
// "活用できません。" for an ending its class does not have, and is greyed
// for a noun.
TEST_F(HelpAndWords, TheConjugationCheckListsTheFormsOfTheWordsClass) {
    start({});
    onDialog(kCmdWordSearch, [&](QDialog& dialog) {
        QAbstractButton* conjugate = buttonNamed(dialog, "活用形確認");
        ASSERT_NE(conjugate, nullptr);
        type(dialog, kWord, QStringLiteral("書く"));
        EXPECT_FALSE(conjugate->isEnabled()) << "a noun does not conjugate";
        QComboBox* parts = combo(dialog, kPart);
        parts->setFocus();
        QTest::keyClick(parts, Qt::Key_Down);
        QTest::keyClick(parts, Qt::Key_Down);
        ASSERT_EQ(parts->currentText(), QStringLiteral("動詞"));
        EXPECT_FALSE(conjugate->isEnabled()) << "a verb needs its reading";
        type(dialog, kReading, QStringLiteral("かく"));
        ASSERT_TRUE(conjugate->isEnabled());
        press(dialog, "活用形確認");
        EXPECT_EQ(listed(dialog), (QStringList{QStringLiteral("未然形　書か（かか）"), QStringLiteral("連用形　書き（かき）"),
                                               QStringLiteral("終止形　書く（かく）"), QStringLiteral("連体形　書く（かく）"),
                                               QStringLiteral("仮定形　書け（かけ）"), QStringLiteral("命令形　書け（かけ）")}));
        // As a 下一段 verb the word has no ending of its class.
        QComboBox* classes = combo(dialog, kClass);
        classes->setFocus();
        QTest::keyClick(classes, Qt::Key_Down);
        QTest::keyClick(classes, Qt::Key_Down);
        ASSERT_EQ(classes->currentText(), QStringLiteral("下一段"));
        boxes.clear();
        press(dialog, "活用形確認");
        EXPECT_EQ(boxes, std::vector<std::string>{"活用できません。"});
        EXPECT_TRUE(listed(dialog).isEmpty());
        press(dialog, "終了");
    });
}

// Words registered and refused from a Shift-JIS word file through the
// dialog's batch button, the warning answered with OK and the file chosen
// in the open dialog; the dictionary on disk holds the good lines' words.
TEST_F(HelpAndWords, ABatchFileRegistersItsGoodLines) {
    start({});
    const std::string folder = GetUserDataFolder() + "/Dic";
    std::filesystem::remove(folder + "/Udic");
    QTemporaryDir scratch;
    const std::string path = scratch.filePath(QStringLiteral("words.txt")).toStdString();
    {
        // A good line, a reading the mark does not belong to, a deletion of
        // a word not there, and a good line with a half-width reading.
        std::ofstream out(path, std::ios::binary);
        out << win::utf8ToSjis("れもん,檸檬,x\r\nｱﾟ,愛,x\r\n-さけ,鮭,x\r\nﾀﾅｶ,田中,x\r\n");
    }
    onDialog(kCmdWordSearch, [&](QDialog& dialog) {
        whenModalUp([&](QWidget& open) { typeIntoFileDialog(open, QString::fromStdString(path)); }, &dialog);
        press(dialog, "一括処理...");
        ASSERT_TRUE(QTest::qWaitFor([&] { return listed(dialog).size() == 2; }, kWindowWaitMs));
        EXPECT_EQ(listed(dialog), (QStringList{QStringLiteral("一括登録／削除処理を終了しました。"), QStringLiteral("2 / 4 ")}));
        press(dialog, "終了");
    });
    EXPECT_EQ(readWithIconv(folder + "/Udic"), "檸檬\tれもん\t1\t1\t0\t\t\n田中\tたなか\t1\t1\t0\t\t\n");
}

// The word list's first surface as the mecab command cuts the text with the
// compiled user dictionary.
std::string firstMorphemeWithMecab(const std::string& text, const std::string& dictionary) {
    return testing::runCommand("echo '" + text + "' | mecab -d /var/lib/mecab/dic/ipadic-utf8 -u '" + dictionary +
                               "' 2>&1 | head -1 | cut -f1");
}

// Whether the hunspell command takes the word with the compiled list, read
// beside a copy of the system's affixes.
bool hunspellKnows(const std::string& word, const std::string& list) {
    QTemporaryDir copy;
    const std::string base = copy.filePath(QStringLiteral("user")).toStdString();
    std::filesystem::copy_file("/usr/share/hunspell/en_US.aff", base + ".aff");
    std::filesystem::copy_file(list, base + ".dic");
    return testing::runCommand("echo '" + word + "' | hunspell -d '" + base + "' -a | sed -n 2p | cut -c1") == "*\n";
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char kGarbage[] = "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"
                        "ZZZZZZZZZZZZZZZZZZZZ\x01\xff garbage";

class DictionaryMerge : public HelpAndWords {
protected:
    std::string folder() const { return GetUserDataFolder() + "/Dic"; }
    // ツール > （辞書併合） by its keys; the question is answered by the
    // message hook unless the test shows the boxes.
    void mergeByKeys() { chooseByKeys(frame->mainWindow(), {Qt::Key_O, Qt::Key_M}); }
    // Runs steps on the merge dialog once it is up.
    void onMergeDialog(const std::function<void(QDialog&)>& steps, bool& ran) {
        whenModalUp([&ran, steps](QWidget& modal) {
            auto* dialog = qobject_cast<QDialog*>(&modal);
            ASSERT_NE(dialog, nullptr) << modalDescription();
            ran = true;
            steps(*dialog);
        });
    }
    static QStringList fields(QDialog& dialog) {
        QStringList texts;
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) texts << edit->text();
        return texts;
    }
    // A Japanese and an English word registered through the word dialog.
    void registerWords() {
        onDialog(kCmdWordSearch, [&](QDialog& dialog) {
            type(dialog, kWord, QStringLiteral("蔵間野"));
            type(dialog, kReading, QStringLiteral("くらまの"));
            press(dialog, "登録");
            EXPECT_EQ(listed(dialog), QStringList{QStringLiteral("単語登録しました。")});
            chooseEnglish(dialog);
            type(dialog, kWord, QStringLiteral("Ocrworks"));
            press(dialog, "登録");
            EXPECT_EQ(listed(dialog), QStringList{QStringLiteral("単語登録しました。")});
            press(dialog, "終了");
        });
    }
};

constexpr char kQuestion[] =
    "この機能は、単語辞書が破壊されて使用不能になった時、デフォルトの単語辞書に\n"
    "ユーザ追加単語を復帰させるためのものです。\n\n処理を続行しますか？";

// Registered words take effect through the compiled dictionaries; damaged,
// they are rebuilt by the merge from the word lists, Japanese and English,
// each read back by the mecab and hunspell commands.
TEST_F(DictionaryMerge, TheMergeRebuildsDamagedDictionariesFromTheWordLists) {
    start({});
    registerWords();
    const std::string pdic = folder() + "/pdic", engdic = folder() + "/engdic.dic";
    EXPECT_EQ(firstMorphemeWithMecab("蔵間野さん", pdic), "蔵間野\n");
    EXPECT_TRUE(hunspellKnows("Ocrworks", engdic));
    std::ofstream(pdic, std::ios::binary) << kGarbage;
    std::ofstream(engdic, std::ios::binary) << kGarbage;

    boxes.clear();
    bool ran = false;
    onMergeDialog([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("辞書併合"));
        auto* languages = dialog.findChild<QComboBox*>();
        ASSERT_NE(languages, nullptr);
        EXPECT_EQ(languages->itemText(0), QStringLiteral("日本語"));
        EXPECT_EQ(languages->itemText(1), QStringLiteral("英語"));
        EXPECT_EQ(fields(dialog), (QStringList{QString::fromStdString(pdic), QString::fromStdString(folder() + "/Udic")}));
        if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR"))
            dialog.grab().save(QString::fromUtf8(dir) + QStringLiteral("/dictionary_merge_dialog.png"));
        press(dialog, "実行");
    }, ran);
    mergeByKeys();
    ASSERT_TRUE(ran);
    EXPECT_EQ(boxes, (std::vector<std::string>{kQuestion, "辞書併合を終了しました。"}));
    EXPECT_EQ(firstMorphemeWithMecab("蔵間野さん", pdic), "蔵間野\n");
    EXPECT_EQ(readBytes(engdic), kGarbage) << "English waits for its own merge";

    boxes.clear();
    ran = false;
    onMergeDialog([&](QDialog& dialog) {
        auto* languages = dialog.findChild<QComboBox*>();
        languages->setFocus();
        QTest::keyClick(languages, Qt::Key_Down);
        EXPECT_EQ(fields(dialog),
                  (QStringList{QString::fromStdString(engdic), QString::fromStdString(folder() + "/UserEdic.dic")}));
        press(dialog, "実行");
    }, ran);
    mergeByKeys();
    ASSERT_TRUE(ran);
    EXPECT_EQ(boxes, (std::vector<std::string>{kQuestion, "辞書併合を終了しました。"}));
    EXPECT_TRUE(hunspellKnows("Ocrworks", engdic));
    EXPECT_EQ(readWithIconv(engdic), "1\nOcrworks\n");

    // Deleting the last Japanese word leaves no user dictionary behind.
    onDialog(kCmdWordSearch, [&](QDialog& dialog) {
        type(dialog, kWord, QStringLiteral("蔵間野"));
        type(dialog, kReading, QStringLiteral("くらまの"));
        press(dialog, "削除");
        EXPECT_EQ(listed(dialog), QStringList{QStringLiteral("単語削除しました。")});
        press(dialog, "終了");
    });
    EXPECT_FALSE(std::filesystem::exists(pdic));
}

// Cancel at the question or in the dialog changes nothing; a word list that
// cannot be read is said as the dictionary not found, the old file kept.
TEST_F(DictionaryMerge, CancelChangesNothingAndAFailureIsSaid) {
    start({});
    registerWords();
    const std::string pdic = folder() + "/pdic";
    std::ofstream(pdic, std::ios::binary) << kGarbage;

    showBoxes = true;
    win::setMessageBoxesEnabled(true);
    bool dialogShown = false, answered = false;
    whenModalUp([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr) << modalDescription();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("辞書併合"));
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        answered = true;
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // Any dialog that came up after the answer would be the merge's.
    QTimer watch;
    watch.setInterval(kModalPollMs);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || qobject_cast<QMessageBox*>(dialog) != nullptr || !dialog->isVisible()) return;
        dialogShown = true;
        dialog->reject();
    });
    watch.start();
    mergeByKeys();
    watch.stop();
    ASSERT_TRUE(answered);
    EXPECT_FALSE(dialogShown);
    showBoxes = false;
    win::setMessageBoxesEnabled(false);
    EXPECT_EQ(readBytes(pdic), kGarbage);

    bool ran = false;
    onMergeDialog([&](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }, ran);
    boxes.clear();
    mergeByKeys();
    ASSERT_TRUE(ran);
    EXPECT_EQ(boxes, std::vector<std::string>{kQuestion});
    EXPECT_EQ(readBytes(pdic), kGarbage);

    // The Japanese list replaced by something that is no file.
    std::filesystem::remove(folder() + "/Udic");
    std::filesystem::create_directories(folder() + "/Udic");
    ran = false;
    onMergeDialog([&](QDialog& dialog) { press(dialog, "実行"); }, ran);
    boxes.clear();
    mergeByKeys();
    ASSERT_TRUE(ran);
    EXPECT_EQ(boxes, (std::vector<std::string>{kQuestion, "辞書が見つかりません。"}));
    EXPECT_EQ(readBytes(pdic), kGarbage);
}

// The merge is greyed while the Asian-language recognition runs.
TEST_F(DictionaryMerge, IsGreyedInAsianMode) {
    start({});
    QAction* merge = menuAction(frame->mainWindow(), kCmdMergeDictionaries);
    ASSERT_NE(merge, nullptr);
    const auto enabledInOpenedMenu = [&] {
        frame->widget()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
        QTest::keyClick(frame->widget(), Qt::Key_O, Qt::AltModifier);
        QWidget* tools = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (tools = QApplication::activePopupWidget()) != nullptr; }, kMenuKeyWaitMs));
        const bool enabled = merge->isEnabled();
        if (tools != nullptr) QTest::keyClick(tools, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, kMenuKeyWaitMs));
        return enabled;
    };
    EXPECT_TRUE(enabledInOpenedMenu());
    QAction* asianStart = menuAction(frame->mainWindow(), kCmdAsianStart);
    ASSERT_NE(asianStart, nullptr);
    asianStart->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.m_nRecgEngineMode == kAsianEngineMode; }, kWindowWaitMs));
    EXPECT_FALSE(enabledInOpenedMenu());
}

// The text window's selection is the word the dialog starts with, its
// reading field waiting for the reading.
TEST_F(HelpAndWords, TheTextWindowsSelectionIsTheWord) {
    start({testing::sharedPage("phototest.tif")});
    recogniseAllByKey();
    auto* text = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_NE(text, nullptr);
    text::COcrTxView* view = text->view();
    view->setFocus();
    // The first word, selected with the keyboard.
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 4; ++i) QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_TRUE(view->HasSelection());
    onDialog(kCmdWordSearch, [&](QDialog& dialog) {
        QLineEdit* word = edit(dialog, kWord);
        ASSERT_NE(word, nullptr);
        EXPECT_EQ(word->text(), QStringLiteral("This"));
        EXPECT_EQ(dialog.focusWidget(), edit(dialog, kReading));
        press(dialog, "終了");
    });
}

// The help bar: the FAQ button opens the online FAQ, the help button the
// help page (or says that there is none), the keyword box finds its keyword
// in the help page or says that it is not there; the placeholder is no
// keyword; the training button starts the training and then ends it.
TEST_F(HelpAndWords, HelpBarButtonsEachDoTheirThing) {
    start({});
    UrlRecorder browser;
    QToolBar* bar = helpBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, kWindowWaitMs));
    for (const char* text : {"よくある質問", "操作説明", "トレーニングの開始"})
        ASSERT_NE(helpButton(text), nullptr) << text;
    const auto click = [&](const char* text) {
        QToolButton* button = helpButton(text);
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, kWindowWaitMs)) << text;
        QTest::mouseClick(button, Qt::LeftButton);
    };

    click("よくある質問");
    ASSERT_EQ(browser.urls.size(), 1u);
    EXPECT_EQ(browser.urls[0].toString(), QStringLiteral("https://www.kestrow.example/support/faq/general/"));

    // No help page beside the program yet.
    const std::string page = GetProgramFolder() + "readme.htm";
    std::filesystem::remove(page);
    boxes.clear();
    click("操作説明");
    EXPECT_EQ(boxes, std::vector<std::string>{"ヘルプを起動できませんでした。"});
    EXPECT_EQ(helpWindow(), nullptr) << "no empty help window";

    // The page shows in the program's own help window, never through the
    // desktop: help works on a desktop with no browser.
    std::ofstream(page) << "<html><body><h1>認識</h1><p>Pages in.</p><p>Recognition of pages.</p></body></html>";
    click("操作説明");
    ASSERT_TRUE(QTest::qWaitFor([&] { return helpWindow() != nullptr && helpWindow()->isVisible(); }, kWindowWaitMs));
    QTextBrowser* shown = helpWindow()->findChild<QTextBrowser*>(QStringLiteral("helpPage"));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->toPlainText().contains(QStringLiteral("Recognition of pages.")));
    EXPECT_EQ(browser.urls.size(), 1u) << "only the FAQ went to the browser";

    auto* keyword = bar->findChild<QComboBox*>(QStringLiteral("keywordSearch"));
    ASSERT_NE(keyword, nullptr);
    EXPECT_EQ(keyword->currentText(), QStringLiteral("キーワード検索"));
    QLineEdit* edit = keyword->lineEdit();
    // A search runs once the box has its text: it ends in the help page's
    // selection moving to the keyword, or a message.
    const auto search = [&](const QString& text) {
        shown->moveCursor(QTextCursor::Start);
        const std::size_t before = boxes.size();
        edit->setFocus();
        edit->selectAll();
        typeInto(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown->textCursor().hasSelection() || boxes.size() > before; },
                                    kWindowWaitMs))
            << text.toStdString();
    };
    // Enter on the placeholder searches nothing: the next search is the only
    // one to move the page.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    boxes.clear();
    search(QStringLiteral("recognition"));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(shown->textCursor().selectedText(), QStringLiteral("Recognition"));
    EXPECT_EQ(keyword->count(), 1) << "the keyword took the placeholder's place";

    search(QStringLiteral("スキャナ"));
    EXPECT_EQ(boxes, std::vector<std::string>{"キーワードが見つかりませんでした。"});
    EXPECT_FALSE(shown->textCursor().hasSelection());
    // A keyword of the list, in another case: one search, the keyword kept once.
    search(QStringLiteral("Recognition"));
    EXPECT_EQ(shown->textCursor().selectedText(), QStringLiteral("Recognition"));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(keyword->count(), 2);
    EXPECT_EQ(keyword->itemText(1), QStringLiteral("スキャナ"));
    EXPECT_EQ(browser.urls.size(), 1u);
    helpWindow()->close();
    std::filesystem::remove(page);

    // Without a picture the training starts without a question; the button
    // then ends it.
    boxes.clear();
    click("トレーニングの開始");
    EXPECT_TRUE(frame->IsTraining());
    ASSERT_TRUE(QTest::qWaitFor([&] { return helpButton("トレーニングの終了") != nullptr; }, kWindowWaitMs)) << [&] {
        std::string texts;
        for (QToolButton* button : helpBar()->findChildren<QToolButton*>()) texts += button->text().toStdString() + "|";
        return texts;
    }();
    click("トレーニングの終了");
    EXPECT_FALSE(frame->IsTraining());
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) {
        QTest::qWait(300);
        frame->mainWindow()->grab().save(QString::fromUtf8(shot));
    }
}

// ツール, トレーニングの開始 with a recognised page open: the question comes
// and OK takes the pages away; the pane's step link, reached by Tab and
// Return, runs its step (the background picture off); the
// end link asks again (the emptied picture window is still open) and puts the user's recognition language, text
// display and window size back. The main window refuses to close meanwhile.
TEST_F(HelpAndWords, TrainingStepsAndItsEndGiveTheSettingsBack) {
    start({testing::sharedPage("phototest.tif")});
    recogniseAllByKey();
    frame->settings().textDisplayMode = kCmdTextSimpleDisplay;
    const UINT language = frame->settings().languageCommand;
    const bool maximised = frame->mainWindow()->isMaximized();
    boxes.clear();
    startTrainingByToolsMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->IsTraining(); }, kWindowWaitMs));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("トレーニングでは各ステップの開始時に", 0), 0u) << boxes[0];
    EXPECT_EQ(workspace->pages().entryCount(), 0);
    EXPECT_LE(workspace->pages().GetCurrentPageId(), 0);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(GetUserDataFolder() + "/$vnlDefSettings.ini")));
    auto* page = frame->mainWindow()->findChild<QTextBrowser*>(QStringLiteral("trainingPage"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }, kWindowWaitMs));
    EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("ステップ一覧")));

    // The language changes during the training; the user's comes back.
    frame->SendMessage(WM_COMMAND, language == kCmdLangJapanese ? kCmdLangEnglish : kCmdLangJapanese, 0);
    // The third step's link: Tab moves through the links, Return follows one.
    page->activateWindow();
    page->setFocus();
    for (int i = 0; i < 3; ++i) QTest::keyClick(page, Qt::Key_Tab);
    QTest::keyClick(page, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->toPlainText().contains(QStringLiteral("ステップ3")); }, kWindowWaitMs))
        << page->toPlainText().toStdString();
    EXPECT_EQ(frame->settings().intValue("Settings", "UseBackgroundImage"), 0);

    // Closing is refused while the training runs.
    boxes.clear();
    frame->mainWindow()->close();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("トレーニング中は終了できません"), std::string::npos);
    keepTrainingScreenshot();

    // The end link, the last of the page.
    boxes.clear();
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(page, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->IsTraining(); }, kWindowWaitMs));
    // The picture window stays (empty): the end asks before it clears it.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("トレーニング終了時には", 0), 0u) << boxes[0];
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(frame->settings().languageCommand, language);
    EXPECT_EQ(frame->settings().textDisplayMode, static_cast<UINT>(kCmdTextSimpleDisplay));
    EXPECT_EQ(frame->mainWindow()->isMaximized(), maximised);
}

// The training's step shows the text in the layout display: a text window
// open at the step switches to it, and a page opened and read during the
// step (by the file menu's keys and F6) comes up in it, the menu's
// "テキストレイアウト表示" checked. The end puts back the plain display the
// user had.
TEST_F(HelpAndWords, TrainingStepShowsTheTextInTheLayoutDisplay) {
    start({testing::sharedPage("phototest.tif")});
    recogniseAllByKey();
    const auto textView = [&]() -> text::COcrTxView* {
        auto* window = dynamic_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
        return window != nullptr ? window->view() : nullptr;
    };
    ASSERT_NE(textView(), nullptr);
    // The user reads in the plain display (the display command switches).
    if (textView()->displayMode() == text::kLayoutDisplay)
        frame->GetChildFrame(ChildKind::Text)->SendMessage(WM_COMMAND, kCmdTextLayoutDisplay, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return textView()->displayMode() == text::kPlainDisplay; }, kWindowWaitMs));
    ASSERT_EQ(frame->settings().textDisplayMode, static_cast<UINT>(kCmdTextSimpleDisplay));

    // ツール, トレーニングの開始; OK to the question.
    startTrainingByToolsMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->IsTraining(); }, kWindowWaitMs));
    auto* page = frame->mainWindow()->findChild<QTextBrowser*>(QStringLiteral("trainingPage"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }, kWindowWaitMs));
    // The first step's link: Tab to it, Return.
    page->activateWindow();
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Tab);
    QTest::keyClick(page, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->toPlainText().contains(QStringLiteral("ステップ1")); }, kWindowWaitMs))
        << page->toPlainText().toStdString();
    EXPECT_EQ(frame->settings().textDisplayMode, static_cast<UINT>(kCmdTextLayoutDisplay));
    if (text::COcrTxView* view = textView()) {
        EXPECT_EQ(view->displayMode(), text::kLayoutDisplay);
    }

    // The step's page: ファイル, 画像ファイルを開く, then F6.
    const std::string path = testing::sharedPage("phototest.tif");
    whenModalUp([&](QWidget& open) { typeIntoFileDialog(open, QString::fromStdString(path)); });
    chooseByKeys(frame->widget(), {Qt::Key_F, Qt::Key_F});
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pages().entryCount() == 1; }, kWindowWaitMs));
    ASSERT_TRUE(recogniseSelectedByKey());
    ASSERT_NE(textView(), nullptr);
    EXPECT_EQ(textView()->displayMode(), text::kLayoutDisplay);
    EXPECT_NE(pageText(*textView()).find("ocr"), std::string::npos) << pageText(*textView());
    QAction* layoutItem = menuAction(frame->mainWindow(), kCmdTextLayoutDisplay);
    ASSERT_NE(layoutItem, nullptr);
    updateMenuCommands(qobject_cast<QMenu*>(layoutItem->parent()), frame->GetSafeHwnd());
    EXPECT_TRUE(layoutItem->isChecked());
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR"))
        frame->mainWindow()->grab().save(QString::fromUtf8(dir) + "/training_layout.png");

    // The end link, the last of the page; OK to its question.
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(page, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->IsTraining(); }, kWindowWaitMs));
    EXPECT_EQ(frame->settings().textDisplayMode, static_cast<UINT>(kCmdTextSimpleDisplay));
    if (text::COcrTxView* view = textView()) {
        EXPECT_EQ(view->displayMode(), text::kPlainDisplay);
    }
}

}  // namespace
}  // namespace varnel

#include "help_words_program_test.moc"
