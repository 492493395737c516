// Page templates in the started program: three areas drawn on a filled-in
// form in template creation are registered as a template through the menu and
// its dialog; a second filling of the form, moved by a few millimetres, is
// recognised with automatic template matching, or reads the template through
// the read dialog, and gets the same three areas, moved, with their text; the
// template is then renamed and deleted through their dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/folders.h"  // for GetUserDataFolder
#include "document/page_entry.h"
#include "fld.h"
#include "globalmem.h"
#include "ostrane/ostrane.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

struct Box {
    int left, top, right, bottom;
    std::string text;
};

// Renders form 0 with a filling, moved by (dx, dy); its filled boxes.
std::vector<Box> renderForm(const std::string& path, int filling, int dx, int dy) {
    const std::string command = std::string("/usr/bin/python3 ") + VARNEL_SOURCE_DIR + "/ostrane/testing/form_page.py " +
                                path + " 0 " + std::to_string(filling) + " " + std::to_string(dx) + " " +
                                std::to_string(dy);
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<Box> boxes;
    std::ifstream in(path + ".tsv");
    for (std::string line; std::getline(in, line);) {
        std::istringstream row(line);
        Box b;
        row >> b.left >> b.top >> b.right >> b.bottom;
        std::getline(row >> std::ws, b.text);
        boxes.push_back(b);
    }
    return boxes;
}

// A scan of the form is 300 dpi: 24 and 18 pixels are 2 and 1.5 mm.
constexpr int kShiftX = 24;
constexpr int kShiftY = 18;
// Areas are drawn this far inside the form's rules; what the view's zoom
// and the match's placing may move them by.
constexpr int kInside = 12;
constexpr int kSlack = 8;
// Smallest picture viewport (pixels) of the laid-out window: a freshly
// shown child window is a few dozen pixels until the frame arranges it.
constexpr int kLaidOutViewport = 300;
constexpr int kTemplateModeAutoMatch = 1;
constexpr std::size_t kProcessOptionTemplateMode = 10;

// Whether an area lies inside the area drawn on the first filling, moved
// with the form to box.
bool withinBox(const Fld& f, const Box& b) {
    return f.left >= b.left + kInside - kSlack && f.right <= b.right - kInside + kSlack &&
           f.top >= b.top + kInside - kSlack && f.bottom <= b.bottom - kInside + kSlack;
}

// How many of the page's areas lie inside each box.
std::vector<int> fieldsInEachBox(picture::CRecgArea& areas, const std::vector<Box>& boxes) {
    std::vector<int> counts(boxes.size(), 0);
    const Fld* list = areas.GetFieldList();
    for (const Fld* f = list->next; f != list; f = f->next)
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (withinBox(*f, boxes[i])) ++counts[i];
    return counts;
}

// A box's text read word by word (layout may set a box's words on lines of
// their own).
std::string words(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r'; });
    return text;
}

class TemplateProgram : public StartedProgram {
protected:
    // The areas of a page as its field file holds them.
    std::vector<Fld> areasOf(int number) {
        document::PageEntry entry{};
        workspace->pages().CopyPageEntry(pageId(number), entry);
        const std::string copy = folder.path().toStdString() + "/areas-only.fld";
        std::filesystem::remove(copy);
        std::filesystem::copy_file(workspace->pages().fieldFilePath(entry), copy);
        Fld* areas = nullptr;
        char name[260] = {};
        std::int16_t index = 0;
        LoadFldFromFile(copy.c_str(), &areas, 0, name, sizeof name, &index, nullptr);
        std::vector<Fld> out;
        for (const Fld* f = areas != nullptr ? areas->next : nullptr; f != nullptr && f != areas; f = f->next)
            out.push_back(*f);
        if (areas != nullptr) free_userfld_all(&areas);
        return out;
    }
    // Template creation by the recognition menu's layout popup, then one area
    // drawn inside each box of the shown page; the picture view.
    picture::COcrDwView* drawAreasInTemplateCreation(const std::vector<Box>& boxesOnPage) {
        chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_L, Qt::Key_T});
        EXPECT_EQ(frame->IsLayoutMode(), 0);
        picture::COcrDwView* view = pictureView(*frame);
        if (view == nullptr) {
            ADD_FAILURE() << "no picture view";
            return nullptr;
        }
        // The picture window takes its place beside the panes once the window
        // system has shown the main window; the areas are drawn on it then.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return view->viewport()->width() >= kLaidOutViewport && view->viewport()->height() >= kLaidOutViewport;
            },
            kWindowWaitMs));
        for (const Box& b : boxesOnPage)
            drawArea(*view, {b.left + kInside, b.top + kInside}, {b.right - kInside, b.bottom - kInside});
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->areas().HasFields(); }, kWindowWaitMs));
        return view;
    }
    // 認識 > テンプレート > 登録 with the name typed over the proposal and Return.
    void registerByMenu(const char* typed, bool noAdjustment = false) {
        bool registered = false;
        whenModalUp([&](QWidget& dialog) {
            EXPECT_TRUE(dialog.windowTitle().startsWith(QString::fromUtf8("テンプレート登録 : "))) << modalDescription();
            // The name edit: the one that is not read-only (the folder is shown read-only).
            QLineEdit* name = nameEdit(dialog);
            if (name == nullptr) {
                ADD_FAILURE() << "no name edit: " << modalDescription();
                QTest::keyClick(&dialog, Qt::Key_Escape);
                return;
            }
            EXPECT_EQ(name->text(), QString::fromUtf8("テンプレート 1"));
            EXPECT_EQ(name->selectedText(), name->text()) << "selected for typing over";
            QTest::keyClicks(name, typed);
            if (noAdjustment) {
                QAbstractButton* flag = buttonNamed(static_cast<QDialog&>(dialog), "位置調整をしない");
                ASSERT_NE(flag, nullptr) << modalDescription();
                QTest::keyClick(flag, Qt::Key_Space);
                EXPECT_TRUE(flag->isChecked());
            }
            QTest::keyClick(name, Qt::Key_Return);
            registered = true;
        });
        chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_T, Qt::Key_S});
        ASSERT_TRUE(QTest::qWaitFor([&] { return registered && QApplication::activeModalWidget() == nullptr; },
                                    kWindowWaitMs));
    }
    // The template confirmed in the read or match dialog is shown over the
    // page: the keys move it (arrows) and end the read-in (Return or Esc).
    static void keysOverReadIn(picture::COcrDwView& view, std::initializer_list<Qt::Key> keys) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.templateReadIn(); }, kWindowWaitMs)) << "a template to place";
        for (const Qt::Key key : keys) QTest::keyClick(&view, key);
    }
    // Page Up from the first filling to the second (page 1), which has no
    // areas yet; view becomes its picture view.
    void toSecondFilling(picture::COcrDwView*& view) {
        QTest::keyClick(view->viewport(), Qt::Key_PageUp);
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pages().GetCurrentPageId() == pageId(1); }, kWindowWaitMs));
        view = pictureView(*frame);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasImage() && !view->areas().HasFields(); }, kWindowWaitMs));
    }
    // The read or match dialog by the menu path: its action button (照合 or
    // 画像に表示), check on the dialog, then OK.
    void confirmByAction(const char* action, std::initializer_list<Qt::Key> path,
                         std::function<void(QWidget&)> check = nullptr) {
        bool confirmed = false;
        whenModalUp([&](QWidget& dialog) {
            QPushButton* ok = nullptr;
            QPushButton* act = nullptr;
            for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
                if (b->text() == QStringLiteral("OK")) ok = b;
                if (b->text() == QString::fromUtf8(action)) act = b;
            }
            if (ok == nullptr || act == nullptr) {
                ADD_FAILURE() << "no OK or " << action << ": " << modalDescription();
                QTest::keyClick(&dialog, Qt::Key_Escape);
                return;
            }
            QTest::keyClick(act, Qt::Key_Space);
            if (!QTest::qWaitFor([&] { return ok->isEnabled(); }, kWindowWaitMs)) {
                ADD_FAILURE() << "OK stayed disabled: " << modalDescription();
                QTest::keyClick(&dialog, Qt::Key_Escape);
                return;
            }
            if (check) check(dialog);
            QTest::keyClick(ok, Qt::Key_Space);
            confirmed = true;
        });
        chooseByKeys(frame->widget(), path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return confirmed && QApplication::activeModalWidget() == nullptr; },
                                    kWindowWaitMs));
    }
    // A check box clicked on its indicator: a short label may not reach the
    // box's middle.
    static void clickIndicator(QCheckBox& box) {
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.height() / 2, box.height() / 2));
    }
    // In the registration dialog: the area drawn in box chosen by a click
    // in the preview scrolled one line right and down by the arrows of its
    // scroll bars, its language set to Japanese by a key (the form's
    // areas are English and the kinds are for Japanese areas), and the
    // kinds' "変更..." clicked; choose answers the area kind dialog (107),
    // whose OK is then clicked. The kinds' text the template dialog shows
    // afterwards ("" when something was missing).
    static QString limitKindsOfArea(QWidget& dialog, const Box& box, const std::function<void(QWidget&)>& choose) {
        QWidget* preview = nullptr;
        for (QWidget* w : dialog.findChildren<QWidget*>())
            if (w->objectName() == QStringLiteral("LayGazouWnd")) preview = w;
        // The kinds' "変更..." is the one right of the folder's.
        QPushButton* kinds = nullptr;
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8("変更...") && (kinds == nullptr || b->x() > kinds->x())) kinds = b;
        QLineEdit* kindsText = nullptr;
        for (QLineEdit* e : dialog.findChildren<QLineEdit*>())
            if (e->isReadOnly() && e->text() == QString::fromUtf8("ひカ漢記数英")) kindsText = e;
        if (preview == nullptr || kinds == nullptr || kindsText == nullptr) {
            ADD_FAILURE() << "no preview, kinds button or kinds text: " << modalDescription();
            return {};
        }
        // The arrows that step forward sit at the far ends of the bars.
        constexpr int kScrollLine = 20;
        QScrollBar* across = nullptr;
        QScrollBar* down = nullptr;
        for (QScrollBar* bar : preview->findChildren<QScrollBar*>())
            (bar->orientation() == Qt::Horizontal ? across : down) = bar;
        if (across == nullptr || down == nullptr) {
            ADD_FAILURE() << "the preview has no scroll bars";
            return {};
        }
        QTest::mouseClick(across, Qt::LeftButton, {}, QPoint(across->width() - 3, across->height() / 2));
        QTest::mouseClick(down, Qt::LeftButton, {}, QPoint(down->width() / 2, down->height() - 3));
        EXPECT_EQ(across->value(), kScrollLine);
        EXPECT_EQ(down->value(), kScrollLine);
        constexpr int kPreviewReduction = 8;
        QTest::mouseClick(preview, Qt::LeftButton, {},
                          QPoint((box.left + box.right) / 2 / kPreviewReduction - across->value(),
                                 (box.top + box.bottom) / 2 / kPreviewReduction - down->value()));
        QComboBox* language = nullptr;
        for (QComboBox* c : dialog.findChildren<QComboBox*>())
            if (c->currentText() == QString::fromUtf8("英語")) language = c;
        if (language == nullptr) {
            ADD_FAILURE() << "no language list showing English: " << modalDescription();
            return {};
        }
        EXPECT_FALSE(kinds->isEnabled()) << "no kinds for English";
        language->setFocus();
        QTest::keyClick(language, Qt::Key_Up);
        EXPECT_EQ(language->currentText(), QString::fromUtf8("日本語"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return kinds->isEnabled(); }, kWindowWaitMs));
        bool answered = false;
        whenModalUp([&](QWidget& kindDialog) {
            EXPECT_EQ(kindDialog.windowTitle(), QString::fromUtf8("文章領域の文字種"));
            choose(kindDialog);
            for (QPushButton* b : kindDialog.findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("OK")) QTest::mouseClick(b, Qt::LeftButton);
            answered = true;
        }, &dialog);
        QTest::mouseClick(kinds, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered && QApplication::activeModalWidget() == &dialog; },
                                    kWindowWaitMs)) << modalDescription();
        return kindsText->text();
    }
    // The drawn areas registered as "Dated form" by the registration
    // dialog, the date's kinds (the third area) chosen in the area kind
    // dialog by choose, after which the template dialog shows shownKinds;
    // the store holds storedKinds ("flags,table" read by an independent
    // reader) for the date only. Read onto the second filling, placed and
    // recognised by F6, the other areas read their words and the date's
    // line digits only: the month's letters come out as digits too, and the
    // Japanese area keeps no space, so the line ends with the year.
    void registerWithDateLimitedThenRead(picture::COcrDwView*& view, const std::vector<Box>& first,
                                         const std::vector<Box>& second, const std::string& templates,
                                         const std::function<void(QWidget&)>& choose, const char* shownKinds,
                                         const char* storedKinds) {
        bool registered = false;
        whenModalUp([&](QWidget& dialog) {
            EXPECT_EQ(limitKindsOfArea(dialog, first[2], choose), QString::fromUtf8(shownKinds)) << "the date's kinds";
            if (const char* keep = std::getenv("VARNEL_TEST_SHOTS"))
                dialog.grab().save(QString::fromUtf8(keep) + "/template_dialog_attributes.png");
            QLineEdit* name = nameEdit(dialog);
            ASSERT_NE(name, nullptr);
            name->setFocus();
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, "Dated form");
            QTest::keyClick(name, Qt::Key_Return);
            registered = true;
        });
        chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_T, Qt::Key_S});
        ASSERT_TRUE(QTest::qWaitFor([&] { return registered && QApplication::activeModalWidget() == nullptr; },
                                    kWindowWaitMs));
        ASSERT_EQ(storedNames(templates), std::vector<std::string>{"Dated form"});
        const std::string stored = testing::runCommand("/usr/bin/python3 " + std::string(VARNEL_SOURCE_DIR) +
                                                       "/ostrane/api/tests/template_store_reader.py --fields '" +
                                                       templates + "/slot000'");
        // Each field's line of the reader ends with its two kind words.
        const auto kindsOf = [&](int field) {
            std::istringstream in(stored);
            for (std::string line; std::getline(in, line);)
                if (line.rfind("field " + std::to_string(field) + " ", 0) == 0) return line.substr(line.rfind(' ') + 1);
            return std::string("missing");
        };
        EXPECT_EQ(kindsOf(1), "0,0") << stored;
        EXPECT_EQ(kindsOf(2), "0,0") << stored;
        EXPECT_EQ(kindsOf(3), storedKinds) << stored;
        EXPECT_NE(stored.find("field 3 type 0 language 0 "), std::string::npos) << stored;

        ASSERT_NO_FATAL_FAILURE(toSecondFilling(view));
        ASSERT_NO_FATAL_FAILURE(confirmByAction("画像に表示", {Qt::Key_R, Qt::Key_T, Qt::Key_R}));
        ASSERT_NO_FATAL_FAILURE(keysOverReadIn(*view, {Qt::Key_Return}));
        ASSERT_TRUE(view->areas().HasFields());
        ASSERT_TRUE(recogniseSelectedByKey());
        const std::string text = workspace->PageTextUtf8(pageId(1));
        EXPECT_NE(words(text).find(words(second[0].text)), std::string::npos) << text;
        EXPECT_NE(words(text).find(words(second[1].text)), std::string::npos) << text;
        EXPECT_EQ(text.find("May"), std::string::npos) << "no letters in the digits area: " << text;
        // The date's line is the last: digits (half or full width) and no letters.
        QString lastLine;
        for (const QString& line : QString::fromStdString(text).split('\n'))
            if (!line.trimmed().isEmpty()) lastLine = line;
        QString halfWidth;
        for (const QChar c : lastLine)
            halfWidth += c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19 ? QChar(u'0' + (c.unicode() - 0xFF10)) : c;
        EXPECT_TRUE(halfWidth.trimmed().endsWith(QStringLiteral("948"))) << text;
        const bool letters = std::any_of(lastLine.begin(), lastLine.end(), [](QChar c) {
            return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                   (c.unicode() >= 0xFF21 && c.unicode() <= 0xFF5A);
        });
        EXPECT_FALSE(letters) << lastLine.toStdString();
    }
    static QLineEdit* nameEdit(QWidget& dialog) {
        QLineEdit* name = nullptr;
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
            if (!edit->isReadOnly()) name = edit;
        return name;
    }
    // The live templates' names in the store.
    static std::vector<std::string> storedNames(const std::string& folder) {
        std::vector<std::string> names;
        HGLOBAL block = nullptr;
        const int count = GetTemplateRefnameAll(&block, folder.c_str());
        if (count <= 0) return names;
        const auto* records = static_cast<const char*>(GlobalLock(block));
        for (int i = 0; i < count; ++i) names.emplace_back(records + i * 88 + 8);
        GlobalUnlock(block);
        GlobalFree(block);
        return names;
    }
    QTemporaryDir folder;
};

TEST_F(TemplateProgram, RegisteredAreasAreFoundOnAShiftedSecondFilling) {
    ASSERT_TRUE(folder.isValid());
    const std::string base = folder.path().toStdString();
    const std::vector<Box> first = renderForm(base + "/first.tif", 0, 0, 0);
    const std::vector<Box> second = renderForm(base + "/second.tif", 1, kShiftX, kShiftY);
    ASSERT_EQ(first.size(), 3u);
    // The page added last is shown: the first filling, on which the areas
    // are drawn; the shifted second filling is page 1.
    start({base + "/second.tif", base + "/first.tif"});
    constexpr int kSecondFilling = 1;
    // The template folder of this session, and automatic template matching
    // before layout, as the saved settings of a user who works with forms hold.
    const std::string templates = base + "/Template";
    frame->settings().templateFolder = templates;
    frame->settings().processOptions[kProcessOptionTemplateMode] = kTemplateModeAutoMatch;

    ASSERT_NE(drawAreasInTemplateCreation(first), nullptr);
    // 認識 > テンプレート > 登録: the dialog proposes a name; the user types
    // another and confirms with Return.
    ASSERT_NO_FATAL_FAILURE(registerByMenu("Application form"));
    ASSERT_TRUE(std::filesystem::exists(templates + "/template.tbl"));
    EXPECT_EQ(storedNames(templates), std::vector<std::string>{"Application form"});

    // Every page recognised (Shift+F6): the second one matches the template.
    boxes.clear();
    recogniseAllByKey();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return workspace->pages().GetPageStatus(pageId(2)) == document::kPageDone &&
                   workspace->pages().GetPageStatus(pageId(kSecondFilling)) == document::kPageDone &&
                   frame->GetBusyMode() == kBusyIdle;
        },
        kRecognitionWaitMs));
    for (const std::string& box : boxes) EXPECT_EQ(box.find("使用できません"), std::string::npos) << box;
    EXPECT_EQ(workspace->driver().templateResult(), 0) << "a template was applied";

    const std::vector<Fld> areas = areasOf(kSecondFilling);
    ASSERT_GE(areas.size(), 3u);
    std::vector<int> fieldsPerBox(second.size(), 0);
    for (const Fld& f : areas) {
        bool inside = false;
        for (std::size_t i = 0; i < second.size(); ++i) {
            const Box& b = second[i];
            if (withinBox(f, b)) {
                ++fieldsPerBox[i];
                inside = true;
            }
        }
        EXPECT_TRUE(inside) << f.left << "," << f.top << " " << f.right << "," << f.bottom;
    }
    for (std::size_t i = 0; i < second.size(); ++i) EXPECT_GT(fieldsPerBox[i], 0) << second[i].text;
    const std::string text = workspace->PageTextUtf8(pageId(kSecondFilling));
    for (const Box& b : second) EXPECT_NE(words(text).find(words(b.text)), std::string::npos) << b.text << " in:\n" << text;
}

// The template read onto the shifted second filling by 認識 > テンプレート >
// 読込: the dialog lists it, shows it on the page, and its OK gives the page
// the template's areas moved with the form, which recognition then reads.
// 照合 matches the page to it again; 修正 renames the template and 削除
// deletes it.
TEST_F(TemplateProgram, ReadAndMatchedByDialogOnTheSecondFillingThenRenamedAndDeleted) {
    ASSERT_TRUE(folder.isValid());
    const std::string base = folder.path().toStdString();
    const std::vector<Box> first = renderForm(base + "/first.tif", 0, 0, 0);
    const std::vector<Box> second = renderForm(base + "/second.tif", 1, kShiftX, kShiftY);
    start({base + "/second.tif", base + "/first.tif"});
    const std::string templates = base + "/Template";
    frame->settings().templateFolder = templates;
    ASSERT_EQ(first.size(), 3u);
    picture::COcrDwView* view = drawAreasInTemplateCreation(first);
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(registerByMenu("Application form"));

    // To the second filling, which has no areas yet.
    ASSERT_NO_FATAL_FAILURE(toSecondFilling(view));

    // 読込: OK waits until the template was shown on the page by its button.
    bool read = false;
    whenModalUp([&](QWidget& dialog) {
        EXPECT_TRUE(dialog.windowTitle().startsWith(QString::fromUtf8("テンプレート読込 : "))) << modalDescription();
        auto* names = dialog.findChild<QComboBox*>();
        QPushButton* ok = nullptr;
        QPushButton* show = nullptr;
        for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
            if (b->text() == QStringLiteral("OK")) ok = b;
            if (b->text() == QString::fromUtf8("画像に表示")) show = b;
        }
        if (names == nullptr || ok == nullptr || show == nullptr) {
            ADD_FAILURE() << "no names list, OK or show button: " << modalDescription();
            QTest::keyClick(&dialog, Qt::Key_Escape);
            return;
        }
        EXPECT_EQ(names->currentText(), QStringLiteral("Application form"));
        EXPECT_FALSE(ok->isEnabled()) << "nothing shown on the page yet";
        QTest::keyClick(show, Qt::Key_Space);
        if (!QTest::qWaitFor([&] { return ok->isEnabled(); }, kWindowWaitMs)) {
            ADD_FAILURE() << "OK stayed disabled: " << modalDescription();
            QTest::keyClick(&dialog, Qt::Key_Escape);
            return;
        }
        if (const char* shot = std::getenv("VARNEL_TEMPLATE_SCREENSHOT")) {
            QTest::qWait(300);
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(shot));
        }
        QTest::keyClick(ok, Qt::Key_Space);
        read = true;
    });
    chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_T, Qt::Key_R});
    ASSERT_TRUE(QTest::qWaitFor([&] { return read && QApplication::activeModalWidget() == nullptr; }, kWindowWaitMs));
    // Placed on the form's lines already: Return takes it as it is.
    ASSERT_NO_FATAL_FAILURE(keysOverReadIn(*view, {Qt::Key_Return}));
    ASSERT_TRUE(view->areas().HasFields()) << "the template's areas are the page's";
    const std::vector<int> fieldsPerBox = fieldsInEachBox(view->areas(), second);
    for (std::size_t i = 0; i < second.size(); ++i) EXPECT_EQ(fieldsPerBox[i], 1) << second[i].text;

    // F6 recognises the page in its template areas.
    boxes.clear();
    // The window is active again, as the user's click makes it after the dialog.
    ASSERT_TRUE(recogniseSelectedByKey());
    const std::string text = workspace->PageTextUtf8(pageId(1));
    for (const Box& b : second) EXPECT_NE(words(text).find(words(b.text)), std::string::npos) << b.text << " in:\n" << text;

    // 照合: the page matched against the store by the dialog's button finds
    // the template; OK gives the page its areas again.
    bool matched = false;
    whenModalUp([&](QWidget& dialog) {
        EXPECT_TRUE(dialog.windowTitle().startsWith(QString::fromUtf8("テンプレート照合 : "))) << modalDescription();
        QPushButton* ok = nullptr;
        QPushButton* match = nullptr;
        for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
            if (b->text() == QStringLiteral("OK")) ok = b;
            if (b->text() == QString::fromUtf8("照合")) match = b;
        }
        ASSERT_TRUE(ok != nullptr && match != nullptr) << modalDescription();
        EXPECT_FALSE(ok->isEnabled()) << "nothing matched yet";
        QTest::keyClick(match, Qt::Key_Space);
        if (!QTest::qWaitFor([&] { return ok->isEnabled(); }, kWindowWaitMs)) {
            ADD_FAILURE() << "no match: " << modalDescription();
            QTest::keyClick(&dialog, Qt::Key_Escape);
            return;
        }
        QLineEdit* name = nameEdit(dialog);
        EXPECT_EQ(name != nullptr ? name->text() : QString(), QStringLiteral("Application form"))
            << "the matched template is shown";
        matched = true;
        QTest::keyClick(ok, Qt::Key_Space);
    });
    chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_T, Qt::Key_M});
    ASSERT_TRUE(QTest::qWaitFor([&] { return matched && QApplication::activeModalWidget() == nullptr; },
                                kWindowWaitMs));
    ASSERT_NO_FATAL_FAILURE(keysOverReadIn(*view, {Qt::Key_Return}));
    const Fld* list = view->areas().GetFieldList();
    ASSERT_NE(list, nullptr);
    int matchedAreas = 0;
    for (const Fld* f = list->next; f != list; f = f->next) ++matchedAreas;
    EXPECT_EQ(matchedAreas, 3);

    // 修正: the name typed over and the end button pressed by Return.
    bool renamed = false;
    whenModalUp([&](QWidget& dialog) {
        EXPECT_TRUE(dialog.windowTitle().startsWith(QString::fromUtf8("テンプレート修正 : "))) << modalDescription();
        QLineEdit* name = nameEdit(dialog);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("Application form"));
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, "Renamed form");
        QTest::keyClick(name, Qt::Key_Return);
        renamed = true;
    });
    chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_T, Qt::Key_U});
    ASSERT_TRUE(QTest::qWaitFor([&] { return renamed && QApplication::activeModalWidget() == nullptr; },
                                kWindowWaitMs));
    EXPECT_EQ(storedNames(templates), std::vector<std::string>{"Renamed form"});

    // 削除: its button; its question is answered with its default button
    // (OK), as the library's boxes are in this environment.
    bool pressed = false;
    whenModalUp([&](QWidget& dialog) {
        EXPECT_TRUE(dialog.windowTitle().startsWith(QString::fromUtf8("テンプレート削除 : "))) << modalDescription();
        QPushButton* remove = nullptr;
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8("削除")) remove = b;
        ASSERT_NE(remove, nullptr) << modalDescription();
        EXPECT_TRUE(remove->isEnabled());
        pressed = true;
        QTest::keyClick(remove, Qt::Key_Space);
    });
    chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_T, Qt::Key_D});
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed && QApplication::activeModalWidget() == nullptr; },
                                kWindowWaitMs))
        << modalDescription();
    EXPECT_TRUE(storedNames(templates).empty());
    EXPECT_FALSE(std::filesystem::exists(templates + "/slot000")) << "the template's data file goes with it";
}

// A template registered without position adjustment, on the shifted second
// filling: a match (照合) confirmed and then dropped with Esc leaves the page
// without areas; read (読込), the template shows over the page where it was
// registered, the arrow keys move it onto the form (one view pixel is the
// reduction's image pixels), Return makes it the page's areas and F6 reads
// their text.
TEST_F(TemplateProgram, ReadTemplateMovedIntoPlaceByKeysThenRecognised) {
    ASSERT_TRUE(folder.isValid());
    const std::string base = folder.path().toStdString();
    const std::vector<Box> first = renderForm(base + "/first.tif", 0, 0, 0);
    const std::vector<Box> second = renderForm(base + "/second.tif", 1, kShiftX, kShiftY);
    start({base + "/second.tif", base + "/first.tif"});
    frame->settings().templateFolder = base + "/Template";
    picture::COcrDwView* view = drawAreasInTemplateCreation(first);
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(registerByMenu("Application form", true));

    ASSERT_NO_FATAL_FAILURE(toSecondFilling(view));
    pressShortcut(view->viewport(), Qt::Key_4, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->reduction() == 4; }, kWindowWaitMs));

    // The dialog's action button (照合 or 画像に表示), then OK.
    ASSERT_NO_FATAL_FAILURE(confirmByAction("照合", {Qt::Key_R, Qt::Key_T, Qt::Key_M}));
    ASSERT_NO_FATAL_FAILURE(keysOverReadIn(*view, {Qt::Key_Right, Qt::Key_Escape}));
    EXPECT_FALSE(view->areas().HasFields()) << "Esc leaves the page as it was";
    EXPECT_EQ(frame->GetBusyMode(), kBusyIdle);

    // The dialog's preview shows the template's areas at 1/8 where they were
    // registered, each filled in the colour of its area type, the first
    // selected (outlined in red).
    const auto checkPreview = [&](QWidget& dialog) {
        QWidget* preview = nullptr;
        for (QWidget* w : dialog.findChildren<QWidget*>())
            if (w->objectName() == QStringLiteral("LayGazouWnd")) preview = w;
        ASSERT_NE(preview, nullptr) << modalDescription();
        const std::vector<QRgb> areaColours = {qRgb(127, 191, 127), qRgb(191, 127, 127), qRgb(127, 127, 191),
                                               qRgb(127, 127, 127)};
        // At the next reduction (chosen by key in its list) the areas move in.
        QComboBox* scales = nullptr;
        for (QComboBox* c : dialog.findChildren<QComboBox*>())
            if (c->currentText() == QStringLiteral("1/8")) scales = c;
        ASSERT_NE(scales, nullptr) << "the preview starts at 1/8";
        if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) dialog.grab().save(QString(dir) + "/template_preview.png");
        QTest::keyClick(scales, Qt::Key_Down);
        ASSERT_EQ(scales->currentText(), QStringLiteral("1/16"));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QImage small = preview->grab().toImage();
            const Box& b = first.front();
            return small.pixel((b.left + b.right) / 2 / 16, (b.top + b.bottom) / 2 / 16) == areaColours.back() &&
                   small.pixel((b.left + b.right) / 2 / 8, (b.top + b.bottom) / 2 / 8) == qRgb(255, 255, 255);
        }, kWindowWaitMs)) << "drawn at 1/16";
        QTest::keyClick(scales, Qt::Key_Up);
        constexpr int kPreviewReduction = 8;
        // Redrawn at 1/8 once the first area's middle shows its colour there.
        QImage shown;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            shown = preview->grab().toImage();
            const Box& b = first.front();
            const QPoint centre((b.left + b.right) / 2 / kPreviewReduction, (b.top + b.bottom) / 2 / kPreviewReduction);
            return std::find(areaColours.begin(), areaColours.end(), shown.pixel(centre)) != areaColours.end();
        }, kWindowWaitMs)) << "drawn at 1/8 again";
        int outlined = 0;
        for (const Box& b : first) {
            const QPoint centre((b.left + b.right) / 2 / kPreviewReduction, (b.top + b.bottom) / 2 / kPreviewReduction);
            const QRgb inside = shown.pixel(centre);
            EXPECT_NE(std::find(areaColours.begin(), areaColours.end(), inside), areaColours.end())
                << b.text << ": " << std::hex << inside;
            const int edge = (b.left + kInside) / kPreviewReduction;
            bool red = false;
            for (int x = edge; x <= edge + 3; ++x) red = red || shown.pixel(x, centre.y()) == qRgb(255, 0, 0);
            outlined += red ? 1 : 0;
        }
        EXPECT_EQ(outlined, 1) << "one area selected";
        if (const char* shot = std::getenv("VARNEL_PREVIEW_SCREENSHOT")) dialog.grab().save(QString::fromUtf8(shot));
    };
    // Before OK, the template 画像に表示 placed shows over the page where it
    // was registered: each area's middle in the overlay's colour (exclusive
    // or of RGB(127, 0, 127) with the white or black page there).
    const auto overlaid = [&](const QImage& page, const Box& b) {
        const QPoint centre((b.left + b.right) / 2 / view->reduction() - view->scrollX(),
                            (b.top + b.bottom) / 2 / view->reduction() - view->scrollY());
        const QRgb shown = page.pixel(centre);
        return shown == qRgb(128, 255, 128) || shown == qRgb(127, 0, 127);
    };
    const QImage before = view->viewport()->grab().toImage();
    for (const Box& b : first) ASSERT_FALSE(overlaid(before, b)) << b.text << ": nothing over the page yet";
    const auto checkDialogAndPage = [&](QWidget& dialog) {
        checkPreview(dialog);
        EXPECT_FALSE(view->templateReadIn()) << "the dialog is still open";
        QImage page;
        const bool shown = QTest::qWaitFor([&] {
            page = view->viewport()->grab().toImage();
            return std::all_of(first.begin(), first.end(), [&](const Box& b) { return overlaid(page, b); });
        }, kWindowWaitMs);
        if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) page.save(QString(dir) + "/template_before_ok.png");
        EXPECT_TRUE(shown) << "the template drawn on the page before OK";
    };
    ASSERT_NO_FATAL_FAILURE(confirmByAction("画像に表示", {Qt::Key_R, Qt::Key_T, Qt::Key_R}, checkDialogAndPage));
    ASSERT_NO_FATAL_FAILURE(keysOverReadIn(*view, {}));
    const int r = view->reduction();
    std::vector<Qt::Key> moves(static_cast<std::size_t>((kShiftX + r / 2) / r), Qt::Key_Right);
    moves.insert(moves.end(), static_cast<std::size_t>((kShiftY + r / 2) / r), Qt::Key_Down);
    for (const Qt::Key key : moves) QTest::keyClick(view, key);
    if (const char* shot = std::getenv("VARNEL_READIN_SCREENSHOT")) view->grab().save(QString::fromUtf8(shot));
    EXPECT_FALSE(view->areas().HasFields()) << "nothing handed over before Return";
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(view->areas().HasFields()) << "the moved template's areas are the page's";
    const std::vector<int> fieldsPerBox = fieldsInEachBox(view->areas(), second);
    for (std::size_t i = 0; i < second.size(); ++i) EXPECT_EQ(fieldsPerBox[i], 1) << second[i].text;

    ASSERT_TRUE(recogniseSelectedByKey());
    const std::string text = workspace->PageTextUtf8(pageId(1));
    for (const Box& b : second) EXPECT_NE(words(text).find(words(b.text)), std::string::npos) << b.text << " in:\n" << text;
}

// A field's character kinds set in the template dialog: the third area
// (the date) is chosen in the preview by a click, its language set to
// Japanese and its kinds limited to digits in the area kind dialog (107) by
// clicks, and the template registered. The store holds the kinds (read by an independent reader);
// read onto the second filling and recognised by F6, the date's area reads
// digits only while the other areas still read their words.
TEST_F(TemplateProgram, AFieldLimitedToDigitsInTheTemplateReadsDigitsOnly) {
    ASSERT_TRUE(folder.isValid());
    const std::string base = folder.path().toStdString();
    const std::vector<Box> first = renderForm(base + "/first.tif", 0, 0, 0);
    const std::vector<Box> second = renderForm(base + "/second.tif", 1, kShiftX, kShiftY);
    start({base + "/second.tif", base + "/first.tif"});
    const std::string templates = base + "/Template";
    frame->settings().templateFolder = templates;
    picture::COcrDwView* view = drawAreasInTemplateCreation(first);
    ASSERT_NE(view, nullptr);

    const auto digitsOnly = [](QWidget& kindDialog) {
        for (QCheckBox* box : kindDialog.findChildren<QCheckBox*>())
            if (box->isChecked() && box->text() != QString::fromUtf8("数字")) clickIndicator(*box);
        if (const char* keep = std::getenv("VARNEL_TEST_SHOTS"))
            kindDialog.grab().save(QString::fromUtf8(keep) + "/area_kind_dialog.png");
    };
    ASSERT_NO_FATAL_FAILURE(registerWithDateLimitedThenRead(view, first, second, templates, digitsOnly, "数", "8,0"));
}

// A user's character-kind table as an earlier run stores it, written byte
// by byte in the catalogue's format: the index file (count, last number,
// entries of a number and a 255-byte Shift-JIS title) and beside it the
// table file "Charkind%05d", one byte per code from 0x8141 to 0xEAA5 (1: may
// be read), here the full-width digits only.
void writeDigitsTable(const std::string& index, std::int16_t number, const char* title) {
    constexpr int kTitleBytes = 255;
    constexpr int kFirstCode = 0x8141, kLastCode = 0xEAA5;
    constexpr int kFirstDigit = 0x824F, kLastDigit = 0x8258;
    std::filesystem::create_directories(std::filesystem::path(index).parent_path());
    std::string entries;
    const auto addWord = [&](std::int16_t value) {
        entries.push_back(static_cast<char>(value & 0xFF));
        entries.push_back(static_cast<char>((value >> 8) & 0xFF));
    };
    addWord(1);
    addWord(number);
    addWord(number);
    std::string stored = win::utf8ToSjis(title);
    stored.resize(kTitleBytes, '\0');
    entries += stored;
    std::ofstream(index, std::ios::binary) << entries;
    std::string table(kLastCode - kFirstCode + 1, '\0');
    for (int code = kFirstDigit; code <= kLastDigit; ++code) table[code - kFirstCode] = 1;
    char name[32];
    std::snprintf(name, sizeof name, "Charkind%05d", number);
    std::ofstream((std::filesystem::path(index).parent_path() / name).string(), std::ios::binary) << table;
}

// A table of the user's catalogue stored by an earlier run is listed in the
// area kind dialog (107) at its first opening, before the table editor was
// ever opened in this run: the layout library is given the user's
// catalogue when it opens. The date's area limited to that table (the
// full-width digits) stores the table bit with the table's number, and
// reads digits only.
TEST_F(TemplateProgram, AUserTableOfAnEarlierRunIsListedAtFirstOpening) {
    ASSERT_TRUE(folder.isValid());
    const std::string base = folder.path().toStdString();
    const std::vector<Box> first = renderForm(base + "/first.tif", 0, 0, 0);
    const std::vector<Box> second = renderForm(base + "/second.tif", 1, kShiftX, kShiftY);
    // The catalogue the settings name when they name none: in the user's
    // dictionary folder.
    const std::string catalogue = GetUserDataFolder() + "/Dic/DefCharSpec.csp";
    constexpr std::int16_t kTableNumber = 3;
    const char* title = "伝票の数字";
    writeDigitsTable(catalogue, kTableNumber, title);
    start({base + "/second.tif", base + "/first.tif"});
    ASSERT_EQ(frame->settings().charspecFile, catalogue);
    const std::string templates = base + "/Template";
    frame->settings().templateFolder = templates;
    picture::COcrDwView* view = drawAreasInTemplateCreation(first);
    ASSERT_NE(view, nullptr);

    QStringList listed;
    const auto chooseTable = [&](QWidget& kindDialog) {
        QCheckBox* tableBox = nullptr;
        for (QCheckBox* box : kindDialog.findChildren<QCheckBox*>())
            if (box->text() == QString::fromUtf8("個別字種")) tableBox = box;
        auto* tables = kindDialog.findChild<QComboBox*>();
        ASSERT_TRUE(tableBox != nullptr && tables != nullptr) << modalDescription();
        for (int i = 0; i < tables->count(); ++i) listed << tables->itemText(i);
        EXPECT_TRUE(tableBox->isEnabled()) << "tables are listed";
        EXPECT_FALSE(tables->isEnabled()) << "until the table box is checked";
        clickIndicator(*tableBox);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tables->isEnabled(); }, kWindowWaitMs));
        tables->setFocus();
        QTest::keyClick(tables, Qt::Key_Home);
        for (int i = 0; i < tables->count() && tables->currentText() != QString::fromUtf8(title); ++i)
            QTest::keyClick(tables, Qt::Key_Down);
        EXPECT_EQ(tables->currentText(), QString::fromUtf8(title));
    };
    // The six kinds (all, 0x3F as the dialog shows them) stay beside the
    // table bit 0x80.
    ASSERT_NO_FATAL_FAILURE(registerWithDateLimitedThenRead(view, first, second, templates, chooseTable, "個別字種",
                                                            "191,3"));
    EXPECT_TRUE(listed.contains(QString::fromUtf8(title))) << listed.join(", ").toStdString();
    // The next test of this program starts without the table.
    std::filesystem::remove(catalogue);
    std::filesystem::remove(std::filesystem::path(catalogue).parent_path() / "Charkind00003");
}

// テンプレートのエクスポート with its folder browsers: 参照(&T) changes the
// source to another store and lists its templates; 参照(&R) refuses a folder
// whose "Template" exists and takes one whose does not; the template chosen
// in the list is exported there, as the store's own reader finds.
TEST_F(TemplateProgram, ExportChoosesItsFoldersInTheFolderBrowser) {
    ASSERT_TRUE(folder.isValid());
    const std::string base = folder.path().toStdString();
    renderForm(base + "/first.tif", 0, 0, 0);
    const std::string tool = std::string(std::getenv("VARNEL_BIN_DIR")) + "/form_template ";
    const std::string page = base + "/first.tif " + base + "/first.tif.tsv";
    for (const char* store : {"/own A1", "/other B1", "/other B2"}) {
        const std::string text(store);
        const std::string command = tool + base + text.substr(0, text.find(' ')) + " " + text.substr(text.find(' ') + 1) +
                                    " " + page;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::filesystem::create_directories(base + "/taken/Template");
    std::filesystem::create_directories(base + "/free");
    start({base + "/first.tif"});
    frame->settings().templateFolder = base + "/own";

    std::vector<QString> listed;
    QString destination;
    bool done = false;
    whenModalUp([&](QWidget& dialog) {
        auto* list = dialog.findChild<QListWidget*>();
        QPushButton* source = nullptr;
        QPushButton* target = nullptr;
        QPushButton* ok = nullptr;
        for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
            if (b->text() == QString::fromUtf8("参照(&T)...")) source = b;
            if (b->text() == QString::fromUtf8("参照(&R)...")) target = b;
            if (b->text() == QStringLiteral("OK")) ok = b;
        }
        if (list == nullptr || source == nullptr || target == nullptr || ok == nullptr) {
            ADD_FAILURE() << "no list, browse buttons or OK: " << modalDescription();
            QTest::keyClick(&dialog, Qt::Key_Escape);
            return;
        }
        EXPECT_EQ(list->count(), 1) << "the store of the template folder";
        // Each browser is answered once it is up, then the next step runs.
        const auto browse = [&](QPushButton* button, const std::string& chosen) {
            bool answered = false;
            whenModalUp([&](QWidget& browser) {
                typeIntoFileDialog(browser, QString::fromStdString(chosen));
                answered = true;
            }, &dialog);
            QTest::keyClick(button, Qt::Key_Space);
            EXPECT_TRUE(QTest::qWaitFor([&] { return answered && QApplication::activeModalWidget() == &dialog; },
                                        kWindowWaitMs)) << modalDescription();
        };
        browse(source, base + "/other");
        for (int i = 0; i < list->count(); ++i) listed.push_back(list->item(i)->text());
        browse(target, base + "/taken");
        QLineEdit* destinationEdit = nameEdit(dialog);
        EXPECT_TRUE(destinationEdit != nullptr && destinationEdit->text().isEmpty()) << "an existing folder is refused";
        browse(target, base + "/free");
        if (destinationEdit != nullptr) destination = destinationEdit->text();
        EXPECT_FALSE(ok->isEnabled()) << "no template chosen yet";
        list->setFocus();
        // Home makes the first name current (also when none was), Down the second.
        QTest::keyClick(list, Qt::Key_Home);
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled(); }, kWindowWaitMs));
        QTest::keyClick(ok, Qt::Key_Space);
        done = true;
    });
    chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_T, Qt::Key_E});
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && QApplication::activeModalWidget() == nullptr; }, kWindowWaitMs))
        << modalDescription();
    EXPECT_EQ(listed, (std::vector<QString>{QStringLiteral("B1"), QStringLiteral("B2")}));
    EXPECT_EQ(destination.toStdString(), base + "/free/Template");
    bool refused = false;
    for (const std::string& box : boxes) refused = refused || box.find("すでに存在") != std::string::npos;
    EXPECT_TRUE(refused) << "the existing folder was reported";
    EXPECT_EQ(storedNames(base + "/free/Template"), std::vector<std::string>{"B2"});
    EXPECT_TRUE(std::filesystem::is_empty(base + "/taken/Template"));
}

}  // namespace
}  // namespace varnel
