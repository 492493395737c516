// Every control of every settings sheet the started program opens either
// acts (its row names the settings value it stores and where the program
// reads that value), is a button its page handles, is not offered (hidden),
// or is not built (greyed or hidden, with its reason). The rows are the
// table data/sheet_controls.tsv; varnel_sheet_controls_table checks that
// each acting row's value is read outside the sheets. Here the sheets are opened by their menu keys and
// walked page by page: a control without a row, a row without a control, a
// shown control whose row says it is not offered and an offered control
// whose row says it is not built fail.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTabWidget>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dialogtemplate.h"
#include "msgbox.h"  // for IDOK, IDCANCEL
#include "propsheet.h"
#include "recognition/tests/started_program.h"
#include "recognition/tests/sheet_controls.h"
#include "tests/test_environment.h"  // for scratchHome, freshFolder
#include "ui/picture/page_image.h"  // for imageOfDib
#include "ui/picture/picture_view.h"
#include "windowregistry.h"

namespace varnel {
namespace {

// A control as the walk meets it: its page's caption and its id.
using ControlKey = std::pair<std::string, unsigned>;

struct FoundControl {
    std::string text;
    bool shown = false;
    bool enabled = false;
};

// How a row of the table says the control stands.
enum class RowStatus { kActs, kTested, kButton, kNotOffered, kNotBuilt };

struct TableRow {
    RowStatus status;
    std::string line;
};

RowStatus statusNamed(const std::string& name) {
    if (name == "acts") return RowStatus::kActs;
    if (name == "tested") return RowStatus::kTested;
    if (name == "button") return RowStatus::kButton;
    if (name == "not offered") return RowStatus::kNotOffered;
    if (name == "not built") return RowStatus::kNotBuilt;
    ADD_FAILURE() << "unknown status " << name;
    return RowStatus::kNotBuilt;
}

// The table's rows by page and id: page, id, label, status, value, reader
// or reason, tab-separated; "#" lines are comments.
std::map<ControlKey, TableRow> readTable() {
    std::map<ControlKey, TableRow> rows;
    QFile file(QString::fromStdString(std::string(std::getenv("VARNEL_SOURCE_DIR")) +
                                      "/varnel/recognition/tests/data/sheet_controls.tsv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    std::istringstream text(file.readAll().toStdString());
    for (std::string line; std::getline(text, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        if (fields.size() < 5) {
            ADD_FAILURE() << "short row: " << line;
            continue;
        }
        const ControlKey key{fields[0], static_cast<unsigned>(std::stoul(fields[1]))};
        EXPECT_TRUE(rows.emplace(key, TableRow{statusNamed(fields[3]), line}).second) << "row twice: " << line;
    }
    return rows;
}

// The property sheet whose window is dialog.
CPropertySheet* sheetOf(QDialog& dialog) {
    for (HWND hwnd : allWindowHandles())
        if (auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandle(hwnd)); sheet && sheet->widget() == &dialog)
            return sheet;
    return nullptr;
}

// Whether a template item is a control the user sets or presses: labels,
// pictures and the sheet's own buttons are not.
bool isUserControl(const DialogItemTemplate& item) {
    return item.className != nullptr && std::string(item.className) != WC_STATIC && item.id != static_cast<UINT>(-1) && item.id != IDOK &&
           item.id != IDCANCEL;
}

// Shows each page of the sheet in turn and notes its controls.
void walkSheet(QDialog& dialog, std::map<ControlKey, FoundControl>& found) {
    CPropertySheet* sheet = sheetOf(dialog);
    ASSERT_NE(sheet, nullptr) << dialog.windowTitle().toStdString();
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
        ASSERT_TRUE(sheet->SetActivePage(i)) << i;
        CPropertyPage* page = sheet->GetPage(i);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->IsBuilt() && page->widget()->isVisible(); }, kMenuKeyWaitMs))
            << page->caption();
        for (const DialogItemTemplate& item : page->pageTemplate().items) {
            if (!isUserControl(item)) continue;
            CWnd* control = page->GetDlgItem(static_cast<int>(item.id));
            ASSERT_NE(control, nullptr) << page->caption() << " " << item.id;
            found[{page->caption(), item.id}] =
                FoundControl{item.text ? item.text : "", control->widget()->isVisible(), control->widget()->isEnabled()};
        }
    }
    // The recognition page, with what it greys, kept for a look.
    for (int i = 0; i < sheet->GetPageCount(); ++i)
        if (std::string(sheet->GetPage(i)->caption()) == "認識" && sheet->SetActivePage(i)) {
            const std::string path = testing::scratchHome() + "/sheet_walk_recognition.png";
            EXPECT_TRUE(dialog.grab().save(QString::fromStdString(path)));
            std::printf("sheet picture: %s\n", path.c_str());
        }
    QTest::mouseClick(visibleButton(dialog, "キャンセル"), Qt::LeftButton);
}

class SheetWalk : public StartedProgram {
protected:
    // 認識 > 文字認識 > 解析設定, reached as the menu's last item (its letter
    // S is the area recognition's too).
    void onAnalysisSheet(const std::function<void(QDialog&)>& act) {
        onModalSheet(
            [&] {
                QWidget* window = frame->mainWindow();
                window->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(window));
                QTest::keyClick(window, Qt::Key_R, Qt::AltModifier);
                QWidget* top = nullptr;
                ASSERT_TRUE(QTest::qWaitFor([&] { return (top = QApplication::activePopupWidget()) != nullptr; },
                                            kMenuKeyWaitMs));
                QTest::keyClick(top, Qt::Key_M);
                QWidget* menu = nullptr;
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        menu = QApplication::activePopupWidget();
                        return menu != nullptr && menu != top && menu->isVisible();
                    },
                    kMenuKeyWaitMs));
                QTest::keyClick(menu, Qt::Key_Up);
                QTest::keyClick(menu, Qt::Key_Return);
            },
            act);
    }
};

TEST_F(SheetWalk, EveryControlOfEverySheetHasARowAndEveryRowAControl) {
    start({});
    std::map<ControlKey, FoundControl> found;
    onToolsSheet(*frame, Qt::Key_E, [&](QDialog& sheet) { walkSheet(sheet, found); });
    onToolsSheet(*frame, Qt::Key_O, [&](QDialog& sheet) { walkSheet(sheet, found); });
    onAnalysisSheet([&](QDialog& sheet) { walkSheet(sheet, found); });
    ASSERT_FALSE(found.empty());

    const std::map<ControlKey, TableRow> rows = readTable();
    std::string missing;
    for (const auto& [key, control] : found) {
        const auto row = rows.find(key);
        if (row == rows.end()) {
            missing += key.first + "\t" + std::to_string(key.second) + "\t" + control.text +
                       (control.shown ? "\tshown\n" : "\thidden\n");
            continue;
        }
        if (row->second.status == RowStatus::kNotOffered) {
            EXPECT_FALSE(control.shown) << "shown, but its row says not offered: " << row->second.line;
        }
        if (row->second.status == RowStatus::kNotBuilt) {
            EXPECT_FALSE(control.shown && control.enabled) << "offered, but its row says not built: " << row->second.line;
        }
    }
    EXPECT_TRUE(missing.empty()) << "controls without a row:\n" << missing;
    for (const auto& [key, row] : rows)
        EXPECT_TRUE(found.count(key)) << "a row whose control no sheet shows: " << row.line;
}

// After the program is closed and started again in one process, the tools
// menu's keys still open the operation sheet.
TEST_F(SheetWalk, TheOperationSheetOpensByItsKeysAfterARestart) {
    for (int run = 0; run < 2; ++run) {
        start({});
        std::string title;
        onToolsSheet(*frame, Qt::Key_O, [&](QDialog& sheet) {
            title = sheet.windowTitle().toStdString();
            sheet.reject();
        });
        EXPECT_EQ(title, "操作設定") << "start " << run + 1;
        if (run == 0) app.ExitInstance();
    }
}

// The rotation chosen on the operation sheet's file-reading tab turns a page
// as it is opened: with "180度(&U)" the page comes in as the one opened with
// "なし(&N)", turned half round. The choice is made at one start and the page
// opened at the next, as the program keeps its settings.
TEST_F(SheetWalk, TheFileReadingRotationTurnsTheOpenedPage) {
    // A page no turn leaves as it was: a block at its top left.
    const std::string path = testing::freshFolder("rotation") + "/page.png";
    QImage drawn(400, 300, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter(&drawn).fillRect(QRect(40, 30, 120, 60), Qt::black);
    ASSERT_TRUE(drawn.save(QString::fromStdString(path)));
    QImage opened[2];
    const char* rotations[] = {"なし(&N)", "180度(&U)"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(rotations[i]);
        start({});
        onToolsSheet(*frame, Qt::Key_O, [&](QDialog& sheet) {
            auto* tabs = sheet.findChild<QTabWidget*>();
            ASSERT_NE(tabs, nullptr);
            for (int t = 0; t < tabs->count(); ++t)
                if (tabs->tabText(t) == QStringLiteral("ファイル読込")) tabs->setCurrentIndex(t);
            for (const char* choice : {rotations[i], "補正なし(&O)"}) {
                QAbstractButton* button = visibleButton(sheet, choice);
                ASSERT_NE(button, nullptr) << choice;
                QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
                EXPECT_TRUE(button->isChecked()) << choice;
            }
            QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
        });
        app.ExitInstance();
        start({path});
        picture::COcrDwView* view = pictureView(*frame);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->pageDib().empty(); }, 60000)) << modalDescription();
        opened[i] = picture::imageOfDib(view->pageDib()).convertToFormat(QImage::Format_RGB32);
        if (i == 0) app.ExitInstance();
    }
    ASSERT_EQ(opened[0].size(), drawn.size());
    EXPECT_EQ(opened[0].pixelColor(60, 50), QColor(Qt::black)) << "without a turn the block stays at the top left";
    EXPECT_EQ(opened[1], opened[0].mirrored(true, true));
}

}  // namespace
}  // namespace varnel
