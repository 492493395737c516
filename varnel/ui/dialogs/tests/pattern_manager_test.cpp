// The pattern dictionary manager as the user types into it: a character
// typed into "文字:" chooses its first pattern; choosing a pattern in the
// list shows its character there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "codepage.h"  // for win::utf8ToSjis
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

}  // namespace
}  // namespace varnel
