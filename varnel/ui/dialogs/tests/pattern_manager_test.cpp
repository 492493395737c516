// The pattern dictionary manager as the user types into it: a character
// typed into "文字:" chooses its first pattern; choosing a pattern in the
// list shows its character there. The system pattern list file and the
// chosen system patterns the manager keeps on OK. Dividing a character: its
// preview never enlarged, the guide line following the pointer, the
// pieces' half-width forms.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QTreeWidget>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "base/settings_profile.h"
#include "base/system_pattern_list.h"
#include "codepage.h"  // for win::utf8ToSjis, win::sjisToUtf8
#include "ui/dialogs/pattern_dialogs.h"

namespace varnel {
namespace {

class DialogEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "pattern_manager_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

recognition::UserPattern patternOf(const char* utf8) {
    const std::string sjis = win::utf8ToSjis(utf8);
    recognition::UserPattern pattern;
    pattern.lead = static_cast<std::uint8_t>(sjis[0]);
    pattern.trail = static_cast<std::uint8_t>(sjis[1]);
    pattern.bits[0] = 0x80;
    return pattern;
}

TEST(PatternManager, TypingACharacterChoosesItsFirstPattern) {
    recognition::UserPatternDictionary dictionary;
    for (const char* c : {"日", "本", "日", "語"}) dictionary.Add(patternOf(c));
    PatternManagerDialog dialog(dictionary);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* find = dialog.findChild<QLineEdit*>(QStringLiteral("1397"));
    auto* list = dialog.findChild<QTreeWidget*>();
    ASSERT_NE(find, nullptr);
    ASSERT_NE(list, nullptr);

    find->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find->hasFocus(); }));
    QTest::sendKeyEvent(QTest::Click, find, Qt::Key_unknown, QString::fromUtf8("語"), Qt::NoModifier);
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->indexOfTopLevelItem(list->selectedItems()[0]), 3);
    EXPECT_TRUE(list->hasFocus());
    // A character of no pattern chooses nothing new.
    find->setFocus();
    find->clear();
    QTest::sendKeyEvent(QTest::Click, find, Qt::Key_unknown, QString::fromUtf8("無"), Qt::NoModifier);
    EXPECT_EQ(list->indexOfTopLevelItem(list->selectedItems().value(0)), 3);

    // Choosing in the list: the character shows in the box; of two equal
    // characters typing finds the first.
    list->setFocus();
    list->clearSelection();
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_EQ(find->text(), QString::fromUtf8("本"));
    find->setFocus();
    find->clear();
    QTest::sendKeyEvent(QTest::Click, find, Qt::Key_unknown, QString::fromUtf8("日"), Qt::NoModifier);
    EXPECT_EQ(list->indexOfTopLevelItem(list->selectedItems().value(0)), 0);
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

TEST(SystemPatternList, LinesAreSplitAtEveryLineEndAndReadAsNumberAndName) {
    struct Record {
        std::int32_t number;
        const char* name;  // UTF-8
    };
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Record> records;
    };
    const Case cases[] = {
        {"one line", "12,Alpha", {{12, "Alpha"}}},
        {"LF", "1,A\n2,B\n", {{1, "A"}, {2, "B"}}},
        {"CR alone", "1,A\r2,B", {{1, "A"}, {2, "B"}}},
        {"CR LF and empty lines", "\r\n1,A\r\n\r\n\n\r2,B\r\n\r\n", {{1, "A"}, {2, "B"}}},
        {"no comma skipped", "list of dictionaries\n3,C\n4 D\n", {{3, "C"}}},
        {"leading white space of the name only", "4, \t Name with space \n", {{4, "Name with space "}}},
        {"number as atol reads it", " 5 ,a\n-3,b\n+6,c\n7x,d\nabc,e\n,f\n",
         {{5, "a"}, {-3, "b"}, {6, "c"}, {7, "d"}, {0, "e"}, {0, "f"}}},
        {"beyond 32 bits", "99999999999,big\n-99999999999,small",
         {{std::numeric_limits<std::int32_t>::max(), "big"}, {std::numeric_limits<std::int32_t>::min(), "small"}}},
        {"name after the first comma", "9,a,b\n10,\n", {{9, "a,b"}, {10, ""}}},
        {"Shift-JIS name", "8, " + win::utf8ToSjis("漢字辞書") + "\r\n", {{8, "漢字辞書"}}},
        {"empty file", "", {}},
    };
    QTemporaryDir folder;
    const std::string path = folder.path().toStdString() + "/SysPat.lst";
    for (const Case& c : cases) {
        writeFile(path, c.bytes);
        std::vector<SystemPattern> records{SystemPattern{1, true, "left over"}};
        EXPECT_EQ(ReadSystemPatternList(path, records), static_cast<int>(c.records.size())) << c.what;
        ASSERT_EQ(records.size(), c.records.size()) << c.what;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].number, c.records[i].number) << c.what << " " << i;
            EXPECT_EQ(records[i].name, c.records[i].name) << c.what << " " << i;
            EXPECT_FALSE(records[i].chosen) << c.what << " " << i;
        }
    }
}

TEST(SystemPatternList, WhatCannotBeReadAsAListGivesMinusOne) {
    QTemporaryDir folder;
    const std::string base = folder.path().toStdString();
    const std::string fifo = base + "/fifo.lst";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = base + "/large.lst";
    writeFile(large, std::string(kSystemPatternListMaxBytes + 1, '\n'));
    for (const std::string& path : {base + "/missing.lst", base, fifo, large}) {
        std::vector<SystemPattern> records{SystemPattern{1, true, "left over"}};
        EXPECT_EQ(ReadSystemPatternList(path, records), -1) << path;
        EXPECT_TRUE(records.empty()) << path;
    }
}

// Runs act on the pattern manager once it is shown, then closes it with
// OK or Cancel.
void onNextManager(std::function<void(PatternManagerDialog&)> act, bool ok) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act), ok] {
        auto* dialog = dynamic_cast<PatternManagerDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        act(*dialog);
        dialog->findChild<QDialogButtonBox*>()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    poll->start(10);
}

// OK keeps the chosen numbers that the list names, in the list's order;
// Cancel and a list that cannot be read keep the settings' choice; a
// choice in the (normally hidden) extended dictionary box leaves its
// records only.
TEST(PatternManager, OkKeepsTheChosenSystemPatternsInListOrder) {
    QTemporaryDir folder;
    const std::string list = folder.path().toStdString() + "/SysPat.lst";
    writeFile(list, "30, " + win::utf8ToSjis("縦書き辞書") + "\r\n10, Handwriting\r\n20, Old Print\r\n");
    struct Case {
        const char* what;
        std::string listPath;
        bool ok;
        const char* boxChoice;  // typed into the shown box; null: the box untouched
        std::vector<long> expected;
    };
    const std::vector<long> chosen{20, 99, 30};
    const Case cases[] = {
        {"OK", list, true, nullptr, {30, 20}},
        {"Cancel", list, false, nullptr, chosen},
        {"no list", folder.path().toStdString() + "/missing.lst", true, nullptr, chosen},
        {"box choice", list, true, "Handwriting", {10}},
    };
    for (const Case& c : cases) {
        recognition::UserPatternDictionary dictionary;
        const std::string dictionaryPath = folder.path().toStdString() + "/user.upt";
        std::filesystem::remove(dictionaryPath);
        dictionary.Load(dictionaryPath);
        dictionary.Add(patternOf("日"));
        ASSERT_EQ(dictionary.Save(), recognition::PatternFileResult::kOk);
        SettingsProfile settings;
        settings.setJapaneseSystemPatterns(chosen);
        QStringList offered;
        QString shownFirst;
        bool boxHidden = false;
        onNextManager(
            [&](PatternManagerDialog& dialog) {
                auto* box = dialog.findChild<QComboBox*>(QStringLiteral("1837"));
                ASSERT_NE(box, nullptr);
                boxHidden = box->isHidden();
                for (int i = 0; i < box->count(); ++i) offered << box->itemText(i);
                shownFirst = box->currentText();
                if (c.boxChoice == nullptr) return;
                box->show();
                box->setFocus();
                while (box->currentText() != QString::fromUtf8(c.boxChoice) && box->currentIndex() + 1 < box->count())
                    QTest::keyClick(box, Qt::Key_Down);
            },
            c.ok);
        EXPECT_EQ(ManagePatternDictionaries(dictionary, settings, c.listPath, nullptr), c.ok) << c.what;
        EXPECT_TRUE(boxHidden) << c.what;
        if (c.listPath == list) {
            EXPECT_EQ(offered, (QStringList{QString::fromUtf8("なし"), QString::fromUtf8("縦書き辞書"),
                                            QStringLiteral("Handwriting"), QStringLiteral("Old Print")}))
                << c.what;
            EXPECT_EQ(shownFirst, QString::fromUtf8("縦書き辞書")) << c.what;
        } else {
            EXPECT_EQ(offered, QStringList{QString::fromUtf8("なし")}) << c.what;
        }
        EXPECT_EQ(settings.japaneseSystemPatterns, c.expected) << c.what;
        EXPECT_EQ(settings.intValue("認識条件", "JSysPatNum"), static_cast<int>(c.expected.size())) << c.what;
        // The dictionary in use after OK is the one the manager worked on.
        EXPECT_EQ(dictionary.count(), 1) << c.what;
    }
}

// Closes the next message box that comes up, keeping its text.
void answerNextMessage(QString& text) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        poll->stop();
        poll->deleteLater();
        text = box->text();
        box->accept();
    });
    poll->start(10);
}

// Registering a character the caller already knows, without the dialog:
// a single-byte character goes in as its full-width form, a code beyond
// the typed range is taken (it is refused when typed), and a dictionary
// that cannot be written says so and leaves the dialog to be shown with
// the character and no dictionary.
TEST(PatternRegister, AKnownCharacterIsRegisteredWithoutTheDialog) {
    QTemporaryDir folder;
    std::array<std::uint8_t, recognition::kPatternBytes> bits{};
    bits[0] = 0x80;
    // An extension kanji, coded above the last code a typed character may have.
    const std::string beyondTypedRange = win::utf8ToSjis("纊");
    ASSERT_EQ(beyondTypedRange.size(), 2U);
    ASSERT_GT(static_cast<std::uint8_t>(beyondTypedRange[0]), 0xEA);
    struct Case {
        std::string character;  // Shift-JIS
        bool writable;
        bool registered;
        std::string stored;  // the character registered (Shift-JIS)
    };
    const Case cases[] = {
        {"A", true, true, win::utf8ToSjis("Ａ")},
        {beyondTypedRange, true, true, beyondTypedRange},
        {win::utf8ToSjis("檬"), true, true, win::utf8ToSjis("檬")},
        {win::utf8ToSjis("檬"), false, false, ""},
    };
    for (const Case& c : cases) {
        recognition::UserPatternDictionary dictionary;
        const std::string path =
            folder.path().toStdString() + (c.writable ? "/user.upt" : "/missing folder/user.upt");
        std::filesystem::remove(path);
        dictionary.Load(path);
        PatternRegisterDialog dialog(bits, c.character, dictionary,
                                     [&](const std::string& sjis, recognition::PatternCodeCheck check) {
                                         return dictionary.Register(sjis, bits, check);
                                     });
        QString message;
        if (!c.writable) answerNextMessage(message);
        EXPECT_EQ(dialog.RegisterWithoutShowing(), c.registered) << c.stored;
        EXPECT_FALSE(dialog.isVisible());
        if (c.registered) {
            EXPECT_EQ(dialog.registered(), c.stored);
            ASSERT_EQ(dictionary.count(), 1);
            EXPECT_EQ((std::string{static_cast<char>(dictionary.patterns()[0].lead),
                                   static_cast<char>(dictionary.patterns()[0].trail)}),
                      c.stored);
        } else {
            EXPECT_EQ(message, QString::fromUtf8("ファイルが書き込めません。"));
            EXPECT_EQ(dictionary.count(), 0);
            EXPECT_EQ(dialog.findChild<QLineEdit*>()->text(), QString::fromUtf8("檬"));
            EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("21702"))->text().isEmpty());
            EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("1197"))->text().isEmpty());
        }
    }

    // Typed into the shown dialog, the same code beyond the range is refused
    // and the dialog stays.
    recognition::UserPatternDictionary dictionary;
    dictionary.Load(folder.path().toStdString() + "/typed.upt");
    PatternRegisterDialog dialog(bits, beyondTypedRange, dictionary,
                                 [&](const std::string& sjis, recognition::PatternCodeCheck check) {
                                     return dictionary.Register(sjis, bits, check);
                                 });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QString message;
    answerNextMessage(message);
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(message, QString::fromUtf8("文字コードが正しくありません。"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dictionary.count(), 0);
}

TEST(DivideCharacter, PiecesTurnHalfWidthByTheSetting) {
    struct Case {
        const char* piece;
        const char* symbols;
        const char* expected;
    };
    const Case cases[] = {
        {"７", "", "7"},     {"Ｋ", "", "K"},    {"ｑ", "", "q"},       {"！", "！", "!"},
        {"！", "", "！"},    {"“", "“", "\""},  {"’", "’", "'"},       {"日", "日", "日"},
        {"あ", "", "あ"},    {"", "", ""},       {"１２", "", "１２"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::sjisToUtf8(HalfWidthPiece(win::utf8ToSjis(c.piece), c.symbols)), c.expected) << c.piece;
}

TEST(DivideCharacter, ASmallCharacterIsNotEnlargedAndTheGuideFollowsThePointer) {
    QImage character(40, 30, QImage::Format_RGB32);
    character.fill(Qt::white);
    std::vector<TextRect> read;
    DivideCharacterDialog dialog(
        character, TextRect{100, 200, 139, 229}, false,
        [&read](const TextRect& box, int) {
            read.push_back(box);
            return win::utf8ToSjis("１");
        },
        std::string());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* preview = dialog.findChild<QLabel*>(QStringLiteral("DividePreview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->size(), QSize(40, 30));
    QTest::mouseMove(preview, QPoint(15, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.guide() == 15; }));
    // The guide's colour on the preview as shown, in one column at the pointer.
    const QImage shown = preview->grab().toImage();
    std::vector<int> guideColumns;
    for (int x = 0; x < shown.width(); ++x)
        if (shown.pixelColor(x, 5) == QColor(0x7F, 0x7F, 0)) guideColumns.push_back(x);
    ASSERT_EQ(guideColumns.size(), 1u);
    EXPECT_LE(std::abs(guideColumns[0] - 15), 1);
    // A click there divides at page x 115: two pieces, each turned half-width.
    dialog.clickAt(QPoint(15, 10));
    ASSERT_EQ(dialog.pieces().size(), 2u);
    EXPECT_EQ(dialog.pieces()[0].box.right, 114);
    EXPECT_EQ(dialog.pieces()[1].box.left, 115);
    EXPECT_EQ(dialog.pieces()[0].text, "1");
}

// Two marks side by side on a page box, at different heights above and
// below so that a box turned the wrong way round shows.
struct TwoMarks {
    static constexpr TextRect kPage{100, 200, 139, 219};
    static constexpr TextRect kLeft{105, 202, 114, 213};   // read as "A"
    static constexpr TextRect kRight{125, 202, 134, 213};  // read as "B"
    QImage image{40, 20, QImage::Format_RGB32};
    std::vector<std::pair<TextRect, int>> read;
    TwoMarks() {
        image.fill(Qt::white);
        QPainter painter(&image);
        for (const TextRect& r : {kLeft, kRight})
            painter.fillRect(r.left - kPage.left, r.top - kPage.top, r.right - r.left + 1, r.bottom - r.top + 1,
                             Qt::black);
    }
    DivideCharacterDialog::Read reader() {
        return [this](const TextRect& box, int angle) {
            read.emplace_back(box, angle);
            return std::string((box.left + box.right) / 2 < 120 ? "A" : "B");
        };
    }
};

bool sameBox(const TextRect& a, const TextRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(DivideCharacter, ATurnedCharacterIsDividedAsShownAndItsPiecesKeepTheirPageBoxes) {
    struct Case {
        int presses;
        int angle;        // clockwise, as shown
        int direction;    // 0 across, 1 down
        QSize preview;
        const char* first;  // the piece before the divider
    };
    // Each press a further quarter anticlockwise; the marks then stand
    // one above the other (the right one on top first), upside down, and
    // the other way up; four presses give the page's character back.
    const Case cases[] = {
        {1, 270, 1, {20, 40}, "B"},
        {2, 180, 0, {40, 20}, "B"},
        {3, 90, 1, {20, 40}, "A"},
        {4, 0, 0, {40, 20}, "A"},
    };
    for (const Case& c : cases) {
        TwoMarks marks;
        DivideCharacterDialog dialog(marks.image, TwoMarks::kPage, false, marks.reader());
        auto* rotate = dialog.findChild<QPushButton*>(QStringLiteral("1854"));
        ASSERT_NE(rotate, nullptr);
        EXPECT_EQ(rotate->text(), QString::fromUtf8("画像90度回転(&R)"));
        for (int i = 0; i < c.presses; ++i) rotate->click();
        EXPECT_EQ(dialog.angle(), c.angle);
        EXPECT_EQ(dialog.direction(), c.direction) << c.presses;
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("DividePreview"))->size(), c.preview) << c.presses;
        dialog.clickAt(QPoint(20, 20));
        ASSERT_EQ(dialog.pieces().size(), 2u) << c.presses;
        EXPECT_EQ(dialog.pieces()[0].text, c.first) << c.presses;
        ASSERT_EQ(marks.read.size(), 2u);
        for (const auto& [box, angle] : marks.read) EXPECT_EQ(angle, c.angle) << c.presses;
        if (c.angle == 0) {
            // Upright the pieces are the halves of the page box, as cut.
            EXPECT_TRUE(sameBox(dialog.pieces()[0].box, {100, 200, 119, 219}));
            continue;
        }
        // Turned, each piece is shrunk to its ink and mapped back: the
        // mark's own box on the page.
        const bool rightFirst = std::string(c.first) == "B";
        EXPECT_TRUE(sameBox(dialog.pieces()[0].box, rightFirst ? TwoMarks::kRight : TwoMarks::kLeft)) << c.presses;
        EXPECT_TRUE(sameBox(dialog.pieces()[1].box, rightFirst ? TwoMarks::kLeft : TwoMarks::kRight)) << c.presses;
    }
}

TEST(DivideCharacter, TurningAwayDividersAsksFirst) {
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Ok}) {
        TwoMarks marks;
        DivideCharacterDialog dialog(marks.image, TwoMarks::kPage, false, marks.reader());
        dialog.clickAt(QPoint(20, 10));
        ASSERT_EQ(dialog.dividers().size(), 1u);
        QString asked;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            asked = box->text();
            box->button(answer)->click();
        });
        dialog.findChild<QPushButton*>(QStringLiteral("1854"))->click();
        EXPECT_EQ(asked, QString::fromUtf8("回転すると現在設定されている分割線は削除されます。\n回転しますか？"));
        const bool turned = answer == QMessageBox::Ok;
        EXPECT_EQ(dialog.angle(), turned ? 270 : 0);
        EXPECT_EQ(dialog.dividers().size(), turned ? 0u : 1u);
        EXPECT_EQ(dialog.pieces().size(), turned ? 0u : 2u);
    }
}

}  // namespace
}  // namespace varnel
