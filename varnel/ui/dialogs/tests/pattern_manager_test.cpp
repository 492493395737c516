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
#include <QTest>
#include <QTreeWidget>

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
        [&read](const TextRect& box) {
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

}  // namespace
}  // namespace varnel
