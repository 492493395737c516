// The controls of a settings sheet or dialog found as a user sees them: a
// page by its place in the sheet's tree, a button by its text, a drop-down
// list by the label before it, chosen by arrow keys.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace varnel {

// The tree leaf of a page chosen, by its node and leaf text.
inline void choosePage(QDialog& sheet, const char* node, const char* leaf) {
    auto* tree = sheet.findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0) == QString::fromUtf8(leaf) && (*it)->parent() != nullptr &&
            (*it)->parent()->text(0) == QString::fromUtf8(node)) {
            tree->setFocus();
            tree->setCurrentItem(*it);
            return;
        }
    }
    FAIL() << "no page " << node << "::" << leaf;
}

// The tab of text of a sheet made of tabs shown, as a click on it shows it.
inline void showTab(QDialog& sheet, const char* text) {
    auto* tabs = sheet.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == QString::fromUtf8(text)) {
            tabs->setCurrentIndex(i);
            return;
        }
    }
    FAIL() << "no tab " << text;
}

// The visible button (or check box) of text.
inline QAbstractButton* visibleButton(QDialog& sheet, const char* text) {
    for (QAbstractButton* button : sheet.findChildren<QAbstractButton*>())
        if (button->text() == QString::fromUtf8(text) && button->isVisible()) return button;
    return nullptr;
}

// The drop-down list after the visible label of text.
inline QComboBox* listAfter(QDialog& sheet, const char* label) {
    for (QLabel* l : sheet.findChildren<QLabel*>())
        if (l->text() == QString::fromUtf8(label) && l->isVisible()) return qobject_cast<QComboBox*>(l->buddy());
    return nullptr;
}

// The list's entry at position chosen by keys, as a user picks it.
inline void chooseByArrows(QComboBox* list, int position) {
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isEnabled());
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    while (list->currentIndex() < position) QTest::keyClick(list, Qt::Key_Down);
}

}  // namespace varnel
