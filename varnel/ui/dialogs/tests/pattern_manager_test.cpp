// The pattern dictionary manager as the user types into it: a character
// typed into "文字:" chooses its first pattern; choosing a pattern in the
// list shows its character there. Dividing a character: its preview never
// enlarged, the guide line following the pointer, the pieces' half-width
// forms.
#include <gtest/gtest.h>

#include <QApplication>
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
#include <filesystem>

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
