// Proofreading a misread character as a user does it, on a real display with
// keys, the mouse and dialogs only: the candidate menu opened with the right
// button and with Ctrl+K, a learned pattern that wins when the pages are read
// again and is gone after its deletion in the manager, and two characters
// joined into one and divided again, and a candidate chosen over the
// picture that is learned as it is chosen. The pages are rendered Japanese text in
// which the engine reads 檬 of 檸檬 as 様.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "codepage.h"  // for win::sjisToUtf8, win::utf8ToSjis
#include "document/compound_file.h"  // for WriteCompoundFile
#include "recognition/user_patterns.h"
#include "document/text_records.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/picture/picture_view.h"
#include "ui/picture/text_on_draw.h"  // for OverlayLine
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

using testing::runCommand;

constexpr int kWaitMs = 60000;  // a dialog or a page on a busy machine, sanitised build

std::string fixture(const char* name) {
    return std::string(std::getenv("VARNEL_SOURCE_DIR")) + "/varnel/recognition/tests/data/" + name;
}

// The pattern dictionary as Python's olefile reads it: its streams, the
// pattern count and the first pattern's character and switch.
std::string storedPatterns(const std::string& dictionary) {
    return runCommand(
        "/usr/bin/python3 -c \"import olefile,struct,sys; o=olefile.OleFileIO(sys.argv[1]); "
        "d=o.openstream('Vnl100 Image').read(); n=struct.unpack_from('<h',d,0)[0]; "
        "print('|'.join(sorted('/'.join(e) for e in o.listdir())), n, *((d[4:6].hex(), struct.unpack_from('<h',d,6)[0]) if n else ()))\" '" +
        dictionary + "' 2>&1");
}

std::string pageText(const text::COcrTxView& view) {
    std::string sjis;
    document::CopyTextRecordsAsBytes(view.engine().records(), sjis);
    return win::sjisToUtf8(sjis);
}

// The record index of the character after the character before (UTF-8), or -1.
int recordAfter(const text::COcrTxView& view, const char* before, const char* character) {
    const std::string a = win::utf8ToSjis(before);
    const std::string b = win::utf8ToSjis(character);
    const auto& records = view.engine().records();
    const auto is = [](const TextChar& r, const std::string& c) {
        return r.leadByte == static_cast<std::uint8_t>(c[0]) && r.codeByte == static_cast<std::uint8_t>(c[1]);
    };
    for (std::size_t i = 1; i < records.size(); ++i)
        if (is(records[i - 1], a) && is(records[i], b)) return static_cast<int>(i);
    return -1;
}

// A point a quarter of the way into a record's character where the view
// draws it (a narrow window shows the page reduced to a few pixels a
// character): a click there puts the caret before it, and it lies on it.
QPoint pointOf(text::COcrTxView& view, int index) {
    const QPoint start = view.CharacterPoint(index);
    return start + (view.CharacterPoint(index + 1) - start) / 4;
}

TextRect boxOf(const text::COcrTxView& view, document::COcrTxDoc& doc, int index) {
    return doc.charRects()[static_cast<std::size_t>(view.engine().records()[static_cast<std::size_t>(index)].rectIndex)];
}

// Presses the number of the menu's candidate entry showing character.
void chooseCandidate(QMenu& menu, const char* character) {
    for (QAction* action : menu.actions()) {
        const QString text = action->text();
        if (!text.startsWith('&') || !text.contains(QString::fromUtf8(character))) continue;
        QTest::keyClick(&menu, static_cast<Qt::Key>(Qt::Key_0 + text.mid(1, 1).toInt()));
        return;
    }
    QStringList entries;
    for (QAction* action : menu.actions()) entries << action->text();
    ADD_FAILURE() << "no candidate " << character << " in " << entries.join('|').toStdString();
    QTest::keyClick(&menu, Qt::Key_Escape);
}

class CandidatesProgram : public StartedProgram {
protected:
    // The pages read with Shift+F6, in Japanese; the text window's view.
    text::COcrTxView* startAndRead(std::vector<std::string> pages) {
        const int count = static_cast<int>(pages.size());
        start(std::move(pages), false);
        // Every case starts without learned patterns.
        const std::string dictionary = workspace->userPatterns().path();
        std::filesystem::remove(dictionary);
        workspace->OpenUserPatterns(dictionary);
        QWidget* window = frame->widget();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        readAllAgain(false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return workspace->pages().GetPageStatus(pageId(count)) == document::kPageDone; },
                                    kWaitMs));
        auto* text = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
        if (text == nullptr) return nullptr;
        text::COcrTxView* view = text->view();
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, kWaitMs));
        return view;
    }
    // Shift+F6 on the main window; with results there, the question is
    // answered with its default button (overwrite).
    void readAllAgain(bool answerOverwrite) {
        QWidget* window = frame->widget();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        if (answerOverwrite) whenModalUp([](QWidget& box) { QTest::keyClick(&box, Qt::Key_Return); });
        QTest::keyClick(window, Qt::Key_F6, Qt::ShiftModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetBusyMode() == kBusyIdle; }, kWaitMs));
    }
    // A left click on the record's character, which puts the caret on it.
    void clickOn(text::COcrTxView& view, int index) {
        // The main window active again after a dialog, as the user's click makes it.
        frame->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
        // The text window shown with the character in sight: a click is
        // taken by whatever window lies under it, the view only where it
        // shows.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return view.isVisible() && view.viewport()->rect().contains(pointOf(view, index)); }, kWaitMs))
            << "character at " << pointOf(view, index).x() << "," << pointOf(view, index).y() << ", view "
            << view.viewport()->width() << "x" << view.viewport()->height();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointOf(view, index));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasFocus(); }, kWaitMs));
    }
    // Whether the text of each of the first count pages holds part.
    bool textOfPagesHas(const char* part, int count = 2) {
        for (int n = 1; n <= count; ++n)
            if (workspace->PageTextUtf8(pageId(n)).find(part) == std::string::npos) return false;
        return true;
    }
    document::COcrTxDoc& doc() { return workspace->textDocument(); }
};

// A right click made through the X server, as a mouse makes it, on a
// misread character: the text's menu of that character opens (its
// candidates, learning, dividing), not the main window's menu of bars, and
// a candidate chosen in it replaces the character.
TEST_F(CandidatesProgram, ARealRightClickOpensTheCharactersMenu) {
    text::COcrTxView* view = startAndRead({fixture("misread_page1.tif")});
    ASSERT_NE(view, nullptr);
    const int misread = recordAfter(*view, "檸", "様");
    ASSERT_GT(misread, 0) << pageText(*view);
    clickOn(*view, misread);
    QStringList entries;
    whenPopupUp([&](QMenu& menu) {
        // The entries by their text (the character's image above them has none).
        for (const QAction* action : menu.actions())
            if (!action->text().isEmpty()) entries << action->text();
        // Another menu is closed at once: the test goes on to its failure.
        if (entries.front() == QString::fromUtf8("様")) chooseCandidate(menu, "檬");
        else menu.close();
    });
    const QPoint screen = view->viewport()->mapToGlobal(pointOf(*view, misread));
    QProcess click;
    click.start("xdotool", {"mousemove", QString::number(screen.x()), QString::number(screen.y()), "click", "3"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !entries.isEmpty(); }, kWaitMs))
        << "no menu; up instead: " << modalDescription();
    // xdotool may have ended while the menu was handled (waitForFinished
    // answers false for a process already finished).
    EXPECT_TRUE(click.state() == QProcess::NotRunning || click.waitForFinished(kWaitMs));
    EXPECT_EQ(click.exitCode(), 0);
    ASSERT_EQ(entries.front(), QString::fromUtf8("様")) << entries.join('|').toStdString();
    EXPECT_TRUE(entries.contains(QString::fromUtf8("学習(&L)..."))) << entries.join('|').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return recordAfter(*view, "檸", "檬") == misread; }, kWaitMs)) << pageText(*view);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(CandidatesProgram, TheRightButtonAndCtrlKChooseTheRightCandidateThatIsSaved) {
    text::COcrTxView* view = startAndRead({fixture("misread_page1.tif")});
    ASSERT_NE(view, nullptr);
    const int misread = recordAfter(*view, "檸", "様");
    ASSERT_GT(misread, 0) << pageText(*view);
    const int rectIndex = view->engine().records()[static_cast<std::size_t>(misread)].rectIndex;
    clickOn(*view, misread);

    // The right button: the menu of the character under the pointer, in
    // the candidate font of the settings, with the character's image cut
    // from the page.
    frame->settings().setTextValue("Settings", "候補文字ﾌｫﾝﾄ", "DejaVu Serif");
    frame->settings().setIntValue("Settings", "候補文字ｻｲｽﾞ", 17);
    QImage shownImage;
    whenPopupUp([&](QMenu& menu) {
        if (const char* shot = std::getenv("VARNEL_CANDIDATE_SCREENSHOT"))
            EXPECT_EQ(std::system(("import -window root " + std::string(shot)).c_str()), 0);
        EXPECT_EQ(menu.font().family().toStdString(), "DejaVu Serif");
        EXPECT_EQ(menu.font().pointSize(), 17);
        if (auto* label = menu.findChild<QLabel*>(QStringLiteral("CharacterImage"))) shownImage = label->pixmap().toImage();
        chooseCandidate(menu, "檬");
    });
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, pointOf(*view, misread));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recordAfter(*view, "檸", "檬") == misread; }, kWaitMs)) << pageText(*view);
    EXPECT_EQ(view->engine().records()[static_cast<std::size_t>(misread)].rectIndex, rectIndex) << "the box is kept";
    // The image against the box of the page file, read by ImageMagick.
    ASSERT_FALSE(shownImage.isNull()) << "the menu shows the character's image";
    const TextRect box = doc().charRects()[static_cast<std::size_t>(rectIndex)];
    const QTemporaryDir converted;
    const std::string png = converted.path().toStdString() + "/page.png";
    ASSERT_EQ(std::system(("convert " + fixture("misread_page1.tif") + " " + png).c_str()), 0);
    const QImage cut = QImage(QString::fromStdString(png)).copy(QRect(QPoint(box.left, box.top), QPoint(box.right, box.bottom)));
    ASSERT_EQ(shownImage.size(), cut.size()) << "a character of a page at 400 dpi keeps its pixels";
    int differing = 0;
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x) differing += qGray(shownImage.pixel(x, y)) != qGray(cut.pixel(x, y));
    EXPECT_EQ(differing, 0);

    // Undone with Ctrl+Z, then Ctrl+K on the character at the caret.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(recordAfter(*view, "檸", "様"), misread);
    clickOn(*view, misread);
    whenPopupUp([](QMenu& menu) { chooseCandidate(menu, "檬"); });
    QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recordAfter(*view, "檸", "檬") == misread; }, kWaitMs)) << pageText(*view);

    // The candidate bar follows the caret: the character's candidates.
    auto* window = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    QAction* first = window->panel()->candidateBar()->actions().at(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return first->isEnabled() && first->text() != QString::fromUtf8("　"); }, kWaitMs));

    // Saved with F8 as text: iconv reads the corrected word.
    QTemporaryDir folder;
    const std::string path = folder.path().toStdString() + "/page.txt";
    frame->settings().textFolder = folder.path().toStdString();
    whenModalUp([&](QWidget& modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(&modal)) typeNameAndReturn(*dialog, path);
    });
    frame->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    QTest::keyClick(frame->widget(), Qt::Key_F8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(path); }, kWaitMs));
    const std::string saved = runCommand("iconv -f SHIFT_JIS -t UTF-8 " + path);
    EXPECT_NE(saved.find("檸檬の香り"), std::string::npos) << saved;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(CandidatesProgram, ALearnedPatternWinsOnTheNextPagesUntilItIsDeleted) {
    // Three pages in one font: the second page's copy under another name.
    QTemporaryDir folder;
    const std::string copy = folder.path().toStdString() + "/misread_page3.tif";
    std::filesystem::copy_file(fixture("misread_page2.tif"), copy);
    start({fixture("misread_page1.tif"), fixture("misread_page2.tif"), copy}, false);
    const std::string dictionary = workspace->userPatterns().path();
    std::filesystem::remove(dictionary);
    workspace->OpenUserPatterns(dictionary);
    frame->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    // F6: the selected page is read, and misread.
    QTest::keyClick(frame->widget(), Qt::Key_F6);
    auto* window = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window != nullptr || (window = static_cast<text::CChildFrameText*>(
                                                                        frame->GetChildFrame(ChildKind::Text))); },
                                kWaitMs));
    text::COcrTxView* view = window->view();
    int misread = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetBusyMode() == kBusyIdle && (misread = recordAfter(*view, "檸", "様")) > 0; },
                                kWaitMs)) << pageText(*view);
    const int readFirst = workspace->pages().GetCurrentPageId();
    clickOn(*view, misread);

    // 学習 from the menu, the right character typed into the registration dialog.
    whenPopupUp([](QMenu& menu) {
        whenModalUp([](QWidget& dialog) {
            auto* character = dialog.findChild<QLineEdit*>();
            character->setFocus();
            character->selectAll();
            // Typed through the input method, as Japanese is.
            QInputMethodEvent typed;
            typed.setCommitString(QString::fromUtf8("檬"));
            QApplication::sendEvent(character, &typed);
            QTest::keyClick(character, Qt::Key_Return);
        });
        QTest::keyClick(&menu, Qt::Key_L);
    });
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, pointOf(*view, misread));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recordAfter(*view, "檸", "檬") == misread; }, kWaitMs)) << pageText(*view);
    ASSERT_TRUE(std::filesystem::exists(dictionary));
    // One pattern for 檬 (0x9F47), switched on, in the stored form read by offset.
    EXPECT_EQ(storedPatterns(dictionary), "Vnl100 Image|Vnl100 RcgInfo 1 9f47 1\n");

    // Shift+F6 reads the pages not read yet: the other two, read with the
    // pattern, hold the right character.
    frame->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    QTest::keyClick(frame->widget(), Qt::Key_F6, Qt::ShiftModifier);
    std::vector<int> others;
    for (int n = 1; n <= 3; ++n)
        if (pageId(n) != readFirst) others.push_back(pageId(n));
    const auto read = [&](int id, const char* part) { return workspace->PageTextUtf8(id).find(part) != std::string::npos; };
    EXPECT_TRUE(QTest::qWaitFor([&] { return read(others[0], "檸檬") && read(others[1], "檸檬"); }, kWaitMs))
        << workspace->PageTextUtf8(others[0]) << "|" << workspace->PageTextUtf8(others[1]) << "|"
        << workspace->pages().GetPageStatus(others[0]) << workspace->pages().GetPageStatus(others[1]) << boxes.size();

    // Deleted in the manager (ツール, 文字パターン辞書管理): the file holds no pattern.
    whenModalUp([](QWidget& dialog) {
        auto* list = dialog.findChild<QTreeWidget*>();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        auto& box = static_cast<QDialog&>(dialog);
        QTest::mouseClick(buttonNamed(box, "削除(&D)"), Qt::LeftButton);
        auto* count = dialog.findChild<QLabel*>(QStringLiteral("PatternCount"));
        EXPECT_EQ(count->text(), QStringLiteral("0"));
        QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    frame->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    QTest::keyClick(frame->widget(), Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, kWaitMs));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_J);
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedPatterns(dictionary) == "Vnl100 Image|Vnl100 RcgInfo 0\n"; }, kWaitMs));
    EXPECT_EQ(workspace->userPatterns().count(), 0);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// With corrections from the candidates learned, the menu over the picture
// (the text shown on it from the view menu) registers the chosen character
// before it replaces the misreading, without showing the registration
// dialog. A registration that fails says why and shows the dialog with the
// character filled in and no dictionary named; cancelled there, the text
// and the dictionary stay as they were. Once the dictionary can be written
// the choice changes both at once, and the page read again comes back right.
TEST_F(CandidatesProgram, ACandidateChosenOverThePictureIsLearnedAndReadSoAgain) {
    text::COcrTxView* view = startAndRead({fixture("misread_page1.tif")});
    ASSERT_NE(view, nullptr);
    const int misread = recordAfter(*view, "檸", "様");
    ASSERT_GT(misread, 0) << pageText(*view);
    const std::string dictionary = workspace->userPatterns().path();
    frame->settings().setIntValue("Settings", "候補選択自動学習", 1);

    // 表示 > テキストを画像ウィンドウに表示, then the page at a quarter.
    picture::COcrDwView* picture = pictureView(*frame);
    ASSERT_NE(picture, nullptr);
    frame->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    QTest::keyClick(frame->widget(), Qt::Key_V, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, kWaitMs));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_O);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picture->isOverlayOn(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return picture->viewport()->width() > 100; }, kWaitMs));
    pressShortcut(frame->widget(), Qt::Key_4, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picture->reduction() == 4; }, kWaitMs));
    // The pointer on the misread character of the text drawn under its line.
    const auto pointer = [&] {
        for (const picture::OverlayLine& line : picture->overlay().lines()) {
            const auto at = std::find(line.chars.begin(), line.chars.end(), misread);
            if (at == line.chars.end()) continue;
            const int x = line.box.left + static_cast<int>(at - line.chars.begin()) * line.pitch;
            return QPoint(x / picture->reduction() - picture->scrollX(),
                          line.box.bottom / picture->reduction() - picture->scrollY() +
                              QFontMetrics(picture->overlay().drawFont()).height() / 2);
        }
        return QPoint(-1, -1);
    };
    ASSERT_TRUE(picture->viewport()->rect().contains(pointer()));

    // The right button on the misread character; its menu offers 檬. First
    // the dictionary's name is taken by a folder, so writing it fails; then
    // the folder is gone and the choice is learned straight away.
    int place = 0;
    for (const bool writable : {false, true}) {
        if (!writable) ASSERT_TRUE(std::filesystem::create_directory(dictionary));
        bool dialogShown = false;
        whenPopupUp([&, writable](QMenu& menu) {
            if (const char* shot = std::getenv("VARNEL_PICTURE_CANDIDATE_SCREENSHOT"); shot != nullptr && !writable) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu));
                QApplication::processEvents();
                EXPECT_EQ(std::system(("import -window root " + std::string(shot)).c_str()), 0);
            }
            const QList<QAction*> entries = menu.actions();
            for (int i = 0; i < entries.size(); ++i)
                if (entries[i]->text().startsWith('&') && entries[i]->text().contains(QString::fromUtf8("檬")))
                    place = entries[i]->text().mid(1, 1).toInt();
            if (!writable) {
                whenModalUp([&](QWidget& message) {
                    EXPECT_NE(qobject_cast<QMessageBox*>(&message), nullptr) << modalDescription();
                    if (auto* box = qobject_cast<QMessageBox*>(&message))
                        EXPECT_EQ(box->text(), QString::fromUtf8("ファイルが書き込めません。"));
                    QWidget* below = &message;
                    whenModalUp([&](QWidget& dialog) {
                        dialogShown = true;
                        EXPECT_EQ(dialog.objectName(), QStringLiteral("PatternRegisterDialog"));
                        auto* character = dialog.findChild<QLineEdit*>();
                        EXPECT_EQ(character->text(), QString::fromUtf8("檬")) << "the chosen candidate is offered";
                        EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("21702"))->text().isEmpty());
                        EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("1197"))->text().isEmpty());
                        QTest::keyClick(&dialog, Qt::Key_Escape);
                    }, below);
                    QTest::keyClick(&message, Qt::Key_Return);
                });
            }
            chooseCandidate(menu, "檬");
        });
        // A dialog shown where none should be is noted and cancelled, so the
        // test ends instead of waiting on it.
        QTimer unexpected;
        if (writable) {
            QObject::connect(&unexpected, &QTimer::timeout, [&] {
                if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    dialogShown = true;
                    modal->reject();
                }
            });
            unexpected.start(kModalPollMs);
        }
        QTest::mouseClick(picture->viewport(), Qt::RightButton, {}, pointer());
        if (!writable) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return dialogShown && QApplication::activeModalWidget() == nullptr &&
                                                     QApplication::activePopupWidget() == nullptr; }, kWaitMs))
                << modalDescription();
            EXPECT_EQ(recordAfter(*view, "檸", "様"), misread) << "a failed registration replaces nothing";
            EXPECT_TRUE(std::filesystem::is_directory(dictionary));
            ASSERT_TRUE(std::filesystem::remove(dictionary));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return recordAfter(*view, "檸", "檬") == misread; }, kWaitMs))
                << pageText(*view);
            EXPECT_FALSE(dialogShown) << "a writable dictionary takes the pattern without the dialog";
        }
    }
    std::cout << "檬 was candidate " << place << " of 様 in the menu over the picture\n";
    EXPECT_EQ(storedPatterns(dictionary), "Vnl100 Image|Vnl100 RcgInfo 1 9f47 1\n");

    // The page read again (Shift+F6, the overwrite question answered yes)
    // reads the learned shape as 檬.
    readAllAgain(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return textOfPagesHas("檸檬の香り", 1); }, kWaitMs))
        << workspace->PageTextUtf8(pageId(1));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A full dictionary takes no chosen candidate: the question offers to
// choose another dictionary; Cancel there keeps the text and the
// dictionary, a new dictionary's name takes the pattern.
TEST_F(CandidatesProgram, AFullDictionaryAsksForAnotherAndACancelKeepsTheText) {
    text::COcrTxView* view = startAndRead({fixture("misread_page1.tif")});
    ASSERT_NE(view, nullptr);
    const int misread = recordAfter(*view, "檸", "様");
    ASSERT_GT(misread, 0) << pageText(*view);
    // 1,000 patterns of 亜 (0x889F), written by Python in the bare form of
    // older versions.
    const std::string dictionary = workspace->userPatterns().path();
    runCommand("python3 -c \"import struct,sys; n=1000; open(sys.argv[1],'wb').write(struct.pack('<h',n)+b''.join("
               "struct.pack('<hBBh',i+1,0x88,0x9f,1)+bytes(512) for i in range(n)))\" '" + dictionary + "'");
    const std::string bare = runCommand("md5sum < '" + dictionary + "'");
    ASSERT_EQ(workspace->OpenUserPatterns(dictionary), recognition::PatternFileResult::kOk);
    ASSERT_EQ(workspace->userPatterns().count(), recognition::kMaxUserPatterns);
    // That bare form of older versions was converted on opening: the old
    // file kept beside it, the dictionary in the current form.
    EXPECT_EQ(runCommand("md5sum < '" + recognition::OldDictionaryPath(dictionary) + "'"), bare);
    EXPECT_EQ(storedPatterns(dictionary), "Vnl100 Image|Vnl100 RcgInfo 1000 889f 1\n");
    const std::string before = runCommand("md5sum < '" + dictionary + "'");
    frame->settings().setIntValue("Settings", "候補選択自動学習", 1);

    clickOn(*view, misread);
    bool choiceShown = false;
    whenPopupUp([&](QMenu& menu) {
        whenModalUp([&](QWidget& choice) {
            auto* files = qobject_cast<QFileDialog*>(&choice);
            choiceShown = files != nullptr && files->windowTitle() == QString::fromUtf8("文字パターン辞書の変更");
            QTest::keyClick(&choice, Qt::Key_Escape);
        });
        chooseCandidate(menu, "檬");
    });
    QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return choiceShown && QApplication::activeModalWidget() == nullptr; }, kWaitMs))
        << modalDescription();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0], "登録可能件数をオーバーしています。\n新規辞書を作成して登録しますか？");
    EXPECT_EQ(recordAfter(*view, "檸", "様"), misread) << pageText(*view);
    EXPECT_EQ(runCommand("md5sum < '" + dictionary + "'"), before);

    // Again, a new dictionary's name typed: the pattern is registered there
    // and that dictionary is the one used from now on.
    QTemporaryDir folder;
    const std::string fresh = folder.path().toStdString() + "/fresh.upt";
    bool registered = false;
    clickOn(*view, misread);
    whenPopupUp([&](QMenu& menu) {
        whenModalUp([&](QWidget& choice) {
            registered = true;
            typeIntoFileDialog(choice, QString::fromStdString(fresh));
        });
        chooseCandidate(menu, "檬");
    });
    QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier);
    // The chosen candidate is registered in the new dictionary at once,
    // without the registration dialog.
    ASSERT_TRUE(QTest::qWaitFor([&] { return registered && QApplication::activeModalWidget() == nullptr; }, kWaitMs))
        << modalDescription();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recordAfter(*view, "檸", "檬") == misread; }, kWaitMs)) << pageText(*view);
    EXPECT_EQ(storedPatterns(fresh), "Vnl100 Image|Vnl100 RcgInfo 1 9f47 1\n");
    EXPECT_EQ(frame->settings().userPatternFile, fresh);
    EXPECT_EQ(runCommand("md5sum < '" + dictionary + "'"), before);
}

TEST_F(CandidatesProgram, TwoCharactersJoinedAndDividedAgainKeepTheirBoxes) {
    text::COcrTxView* view = startAndRead({fixture("misread_page2.tif")});
    ASSERT_NE(view, nullptr);
    const int second = recordAfter(*view, "檸", "様");
    ASSERT_GT(second, 0);
    const int first = second - 1;
    const TextRect left = boxOf(*view, doc(), first);
    const TextRect right = boxOf(*view, doc(), second);
    const int records = view->engine().recordCount();

    // 檸様 selected with Shift+Right and joined into one character with
    // Ctrl+K and its first candidate: one record over both boxes.
    clickOn(*view, first);
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    whenPopupUp([](QMenu& menu) { QTest::keyClick(&menu, Qt::Key_1); });
    QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->engine().recordCount() == records - 1; }, kWaitMs)) << pageText(*view);
    const TextRect joined = boxOf(*view, doc(), first);
    EXPECT_EQ(joined.left, left.left);
    EXPECT_EQ(joined.right, right.right);

    // 分割 from the menu: a click in the middle of the enlarged image, OK.
    whenPopupUp([](QMenu& menu) {
        whenModalUp([](QWidget& dialog) {
            auto* preview = dialog.findChild<QLabel*>(QStringLiteral("DividePreview"));
            QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(preview->width() / 2, preview->height() / 2));
            auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            EXPECT_TRUE(ok->isEnabled());
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        QTest::keyClick(&menu, Qt::Key_D);
    });
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, pointOf(*view, first));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->engine().recordCount() == records; }, kWaitMs)) << pageText(*view);
    const TextRect a = boxOf(*view, doc(), first);
    const TextRect b = boxOf(*view, doc(), second);
    EXPECT_EQ(a.left, joined.left);
    EXPECT_EQ(b.right, joined.right);
    EXPECT_EQ(a.right + 1, b.left) << "the boxes meet at the divider";

    // Each piece has candidates of its own in the candidate bar.
    auto* window = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    QAction* candidate = window->panel()->candidateBar()->actions().at(1);
    for (int index : {first, second}) {
        clickOn(*view, index);
        EXPECT_TRUE(QTest::qWaitFor([&] { return candidate->isEnabled(); }, kWaitMs)) << index;
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// An older pattern dictionary (version 90, two patterns) named in the
// settings, met when "文字パターン辞書管理" is chosen from the tools menu.
// The question's OK converts it under the "学習辞書変換" box, the older file
// kept as USRPAT.UPB; its キャンセル makes USRPAT@vnlV11.upt beside it (and
// says so), leaving the older file as it was.
class OlderDictionaryProgram : public StartedProgram {
protected:
    void SetUp() override {
        StartedProgram::SetUp();
        older = folder.filePath(QStringLiteral("USRPAT.upt")).toStdString();
        const std::vector<recognition::UserPattern> patterns{{1, 0x93, 0xFA, true, {}}, {2, 0x96, 0x7B, false, {}}};
        ASSERT_TRUE(document::WriteCompoundFile(
            older, {{"Vnl90 Index", {0, 0}}, {"Vnl90 Image", recognition::EncodeUserPatterns(patterns)}}));
        olderBytes = readBytes(older);
    }
    static std::string readBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Starts the program with the older dictionary as the user's, opens the
    // manager by keys and answers the conversion question with button (OK
    // answered as its default); the titles of the windows shown meanwhile
    // and the manager's pattern count (the boxes' texts are in boxes).
    void openManagerAnswering(QMessageBox::StandardButton button) {
        start({});
        frame->settings().userPatternFile = older;
        showBoxes = button != QMessageBox::Ok;
        win::setMessageBoxesEnabled(showBoxes);
        struct ShownTitles : QObject {
            bool eventFilter(QObject* object, QEvent* event) override {
                if (event->type() == QEvent::Show && object->isWidgetType() && static_cast<QWidget*>(object)->isWindow())
                    titles.push_back(static_cast<QWidget*>(object)->windowTitle().toStdString());
                return false;
            }
            std::vector<std::string> titles;
        } shown;
        qApp->installEventFilter(&shown);
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible() || modal->property("answered").toBool()) return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                modal->setProperty("answered", true);
                QAbstractButton* chosen = box->text().contains(QStringLiteral("旧バージョン")) ? box->button(button)
                                                                                                : box->button(QMessageBox::Ok);
                if (chosen != nullptr) QTest::mouseClick(chosen, Qt::LeftButton);
                return;
            }
            if (modal->objectName() != QStringLiteral("PatternManagerDialog")) return;
            modal->setProperty("answered", true);
            managerCount = modal->findChild<QLabel*>(QStringLiteral("PatternCount"))->text().toStdString();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        answer.start(kModalPollMs);
        chooseByKeys(frame->widget(), {Qt::Key_O, Qt::Key_J});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !managerCount.empty() && QApplication::activeModalWidget() == nullptr; },
                                    kWaitMs))
            << modalDescription();
        answer.stop();
        qApp->removeEventFilter(&shown);
        titles = shown.titles;
        showBoxes = false;
        win::setMessageBoxesEnabled(false);
    }
    bool titleShown(const std::string& start) const {
        return std::any_of(titles.begin(), titles.end(), [&](const std::string& t) { return t.rfind(start, 0) == 0; });
    }

    QTemporaryDir folder;
    std::string older, olderBytes, managerCount;
    std::vector<std::string> titles;
};

TEST_F(OlderDictionaryProgram, OkConvertsItUnderTheConversionBox) {
    openManagerAnswering(QMessageBox::Ok);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].find("この学習ファイルは旧バージョンで作成された学習辞書です。"), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes.size(), 1u) << boxes.back();
    EXPECT_TRUE(titleShown("学習辞書変換 " + older));
    EXPECT_EQ(managerCount, "2");
    EXPECT_EQ(workspace->userPatterns().path(), older);
    EXPECT_EQ(storedPatterns(older), "Vnl100 Image|Vnl100 RcgInfo 2 93fa 1\n");
    EXPECT_EQ(readBytes(folder.filePath(QStringLiteral("USRPAT.UPB")).toStdString()), olderBytes);
}

TEST_F(OlderDictionaryProgram, CancelUsesANewDictionaryAndLeavesTheOlderOne) {
    openManagerAnswering(QMessageBox::Cancel);
    const std::string fresh = folder.filePath(QStringLiteral("USRPAT@vnlV11.upt")).toStdString();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "学習辞書として" + fresh + "を作成して使用します。");
    EXPECT_FALSE(titleShown("学習辞書変換"));
    EXPECT_EQ(managerCount, "0");
    EXPECT_EQ(workspace->userPatterns().path(), fresh);
    EXPECT_EQ(storedPatterns(fresh), "Vnl100 Image|Vnl100 RcgInfo 0\n");
    EXPECT_EQ(readBytes(older), olderBytes) << "the older dictionary stays as it was";
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("USRPAT.UPB"))));
}

}  // namespace
}  // namespace varnel
