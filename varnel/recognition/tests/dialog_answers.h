// Answers to the font and colour dialogs that a settings sheet's buttons
// open, given as a user gives them, and the font families a test chooses.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QIntValidator>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>

#include "recognition/tests/sheet_controls.h"   // for visibleButton
#include "recognition/tests/started_program.h"  // for whenModalUp, modalDescription

namespace varnel {

// A font family of this machine for a test to choose and compare: the first
// of wanted that is installed and not in avoid (the families a test chose
// before, or has on show), else another installed family, so that the test
// never depends on the fonts that happen to be on the machine.
inline std::string installedFamily(std::initializer_list<const char*> wanted,
                                   std::initializer_list<std::string> avoid = {}) {
    const QStringList families = QFontDatabase::families();
    const auto avoided = [&](const std::string& family) {
        return std::find(avoid.begin(), avoid.end(), family) != avoid.end();
    };
    for (const char* family : wanted)
        if (families.contains(QString::fromUtf8(family)) && !avoided(family)) return family;
    for (const QString& family : families)
        if (!avoided(family.toStdString()) && !QFontDatabase::isPrivateFamily(family)) return family.toStdString();
    ADD_FAILURE() << "no font family installed";
    return {};
}

// Answers the font dialog that opens next over below (a sheet, or null for
// one over the main window): the family's row
// of its list clicked (typing the name would depend on the list's type-ahead
// interval, which a busy machine overruns), the size typed into its size box
// (0 leaves it), Return.
inline void answerFontDialog(QWidget* below, const std::string& family, int points, bool& answered) {
    whenModalUp(
        [=, &answered](QWidget& modal) {
            auto* dialog = qobject_cast<QFontDialog*>(&modal);
            ASSERT_NE(dialog, nullptr) << modalDescription();
            const QString wanted = QString::fromStdString(family);
            QListView* families = nullptr;
            QModelIndex row;
            for (QListView* list : dialog->findChildren<QListView*>()) {
                if (families != nullptr || list->model() == nullptr) continue;
                const QModelIndexList found =
                    list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, wanted, 1, Qt::MatchExactly);
                if (found.isEmpty()) continue;
                families = list;
                row = found.front();
            }
            ASSERT_NE(families, nullptr) << family;
            families->scrollTo(row);
            QTest::mouseClick(families->viewport(), Qt::LeftButton, {}, families->visualRect(row).center());
            ASSERT_EQ(families->currentIndex().data().toString(), wanted);
            if (points > 0) {
                QLineEdit* size = nullptr;
                for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
                    if (qobject_cast<const QIntValidator*>(edit->validator()) != nullptr) size = edit;
                ASSERT_NE(size, nullptr);
                size->setFocus();
                size->selectAll();
                QTest::keyClicks(size, QString::number(points));
            }
            QTest::keyClick(dialog, Qt::Key_Return);
            answered = true;
        },
        below);
}

// Answers the colour dialog that opens next: the colour typed into its
// "#rrggbb" box, Return.
inline void answerColorDialog(QDialog& sheet, const char* html, bool& answered) {
    whenModalUp(
        [=, &answered](QWidget& modal) {
            auto* dialog = qobject_cast<QColorDialog*>(&modal);
            ASSERT_NE(dialog, nullptr) << modalDescription();
            QLineEdit* name = nullptr;
            for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
                if (edit->text().startsWith('#')) name = edit;
            ASSERT_NE(name, nullptr);
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, QString::fromLatin1(html));
            QTest::keyClick(name, Qt::Key_Return);
            answered = true;
        },
        &sheet);
}

// Presses the visible button of the text, which opens a dialog answered by
// answer; the dialog must have been answered when the press returns.
inline void pressAndAnswer(QDialog& sheet, const char* button, const std::function<void(bool&)>& answer) {
    bool answered = false;
    answer(answered);
    QAbstractButton* b = visibleButton(sheet, button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->isEnabled()) << button;
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered && QApplication::activeModalWidget() == &sheet; }, 60000))
        << button << ": " << modalDescription();
}

// On the environment sheet: the PDF page's open password turned on and
// typed, typed (when given) run, then OK pressed and the dialog that asks
// for the password again answered with it; confirmed tells whether it came.
inline void setPdfOpenPassword(QDialog& sheet, const char* password, bool& confirmed,
                               const std::function<void()>& typed = {}) {
    choosePage(sheet, "保存･転送", "PDF");
    QAbstractButton* protect = visibleButton(sheet, "PDFファイルを開く時にパスワードが必要(&A)");
    ASSERT_NE(protect, nullptr);
    QTest::mouseClick(protect, Qt::LeftButton, {}, QPoint(4, protect->height() / 2));
    QLineEdit* edit = nullptr;
    for (QLineEdit* e : sheet.findChildren<QLineEdit*>())
        if (e->isVisible() && e->isEnabled() && e->echoMode() == QLineEdit::Password) edit = e;
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClicks(edit, password);
    if (typed) typed();
    whenModalUp(
        [&confirmed, password](QWidget& confirm) {
            auto* retyped = confirm.findChild<QLineEdit*>();
            ASSERT_NE(retyped, nullptr);
            QTest::keyClicks(retyped, password);
            QTest::keyClick(retyped, Qt::Key_Return);
            confirmed = true;
        },
        &sheet);
    QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
}

}  // namespace varnel
