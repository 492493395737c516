// Page templates in the started program: three areas drawn on a filled-in
// form in template creation are registered as a template through the menu and
// its dialog; a second filling of the form, moved by a few millimetres, is
// recognised with automatic template matching and gets the same three areas,
// moved, with their text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/page_entry.h"
#include "fld.h"
#include "globalmem.h"
#include "ostrane/ostrane.h"
#include "recognition/tests/started_program.h"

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
    QTemporaryDir folder;
};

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

    // Template creation, by the recognition menu's layout popup.
    QWidget* window = frame->widget();
    chooseByKeys(window, {Qt::Key_R, Qt::Key_L, Qt::Key_T});
    ASSERT_EQ(frame->IsLayoutMode(), 0);
    picture::COcrDwView* view = pictureView(*frame);
    ASSERT_NE(view, nullptr);
    // The picture window takes its place beside the panes once the window
    // system has shown the main window; the areas are drawn on it then.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->viewport()->width() >= kLaidOutViewport && view->viewport()->height() >= kLaidOutViewport; },
        kWindowWaitMs));
    for (const Box& b : first)
        drawArea(*view, {b.left + kInside, b.top + kInside}, {b.right - kInside, b.bottom - kInside});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->areas().HasFields(); }, kWindowWaitMs));

    // 認識 > テンプレート > 登録: the dialog proposes a name; the user types
    // another and confirms with Return.
    bool registered = false;
    whenModalUp([&](QWidget& dialog) {
        EXPECT_TRUE(dialog.windowTitle().startsWith(QString::fromUtf8("テンプレート登録 : "))) << modalDescription();
        // The name edit: the one that is not read-only (the folder is shown read-only).
        QLineEdit* name = nullptr;
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
            if (!edit->isReadOnly()) name = edit;
        if (name == nullptr) {
            ADD_FAILURE() << "no name edit: " << modalDescription();
            QTest::keyClick(&dialog, Qt::Key_Escape);
            return;
        }
        EXPECT_EQ(name->text(), QString::fromUtf8("テンプレート 1"));
        EXPECT_EQ(name->selectedText(), name->text()) << "selected for typing over";
        QTest::keyClicks(name, "Application form");
        if (const char* shot = std::getenv("VARNEL_TEMPLATE_SCREENSHOT")) {
            QTest::qWait(300);
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(shot));
        }
        QTest::keyClick(name, Qt::Key_Return);
        registered = true;
    });
    chooseByKeys(window, {Qt::Key_R, Qt::Key_T, Qt::Key_S});
    ASSERT_TRUE(QTest::qWaitFor([&] { return registered && QApplication::activeModalWidget() == nullptr; },
                                kWindowWaitMs));
    ASSERT_TRUE(std::filesystem::exists(templates + "/template.tbl"));
    HGLOBAL names = nullptr;
    ASSERT_EQ(GetTemplateRefnameAll(&names, templates.c_str()), 1);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(names)) + 8), "Application form");
    GlobalUnlock(names);
    GlobalFree(names);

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
            // Inside the area drawn on the first filling, moved with the form.
            if (f.left >= b.left + kInside - kSlack && f.right <= b.right - kInside + kSlack &&
                f.top >= b.top + kInside - kSlack && f.bottom <= b.bottom - kInside + kSlack) {
                ++fieldsPerBox[i];
                inside = true;
            }
        }
        EXPECT_TRUE(inside) << f.left << "," << f.top << " " << f.right << "," << f.bottom;
    }
    for (std::size_t i = 0; i < second.size(); ++i) EXPECT_GT(fieldsPerBox[i], 0) << second[i].text;
    // Each box's text, read word by word (layout may set a box's words on
    // lines of their own).
    const auto words = [](std::string text) {
        std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r'; });
        return text;
    };
    const std::string text = workspace->PageTextUtf8(pageId(kSecondFilling));
    for (const Box& b : second) EXPECT_NE(words(text).find(words(b.text)), std::string::npos) << b.text << " in:\n" << text;
}

}  // namespace
}  // namespace varnel
