// The save dialog of results: which layout controls each type shows and
// enables ("再現性", "レイアウト優先"/"スタイル出力", ruled lines, "見開き分割",
// the picture list) for the options it is opened with, and the options
// changed by keys coming back on OK.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>

#include "base/save_formats.h"  // for FileKind
#include "msgbox.h"             // for IDOK, IDCANCEL
#include "ui/dialogs/result_save_dialog.h"

namespace varnel {
namespace {

using namespace document;

class DialogEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "result_save_dialog_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

// The type list in the order the program offers it.
const std::vector<int> kKinds = {kKindText,  kKindUnicodeText, kKindWord,         kKindWordXml,  kKindRtf,
                                 kKindTaro,  kKindHtml,        kKindXhtml,        kKindPdf,      kKindImagePdf,
                                 kKindCompressedImagePdf,      kKindExcel,        kKindExcelXml, kKindCsvByBlock,
                                 kKindCsvByPage, kKindPowerPoint, kKindPowerPointXml, kKindDelimited, kKindXps,
                                 kKindEpub};

// Runs act on the dialog once it is up and active; the dialog's result.
int runDialog(CFileSaveDlgEx& dialog, const std::function<void(QFileDialog&)>& act) {
    bool acted = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QFileDialog* shown = dialog.dialog();
        if (acted || shown == nullptr || !shown->isVisible()) return;
        shown->activateWindow();
        if (!QTest::qWaitForWindowActive(shown)) return;
        acted = true;
        act(*shown);
    });
    poll.start(20);
    return dialog.DoModal();
}

template <typename W>
W* control(QFileDialog& dialog, int id) {
    W* widget = dialog.findChild<W*>(QString::number(id));
    EXPECT_NE(widget, nullptr) << id;
    return widget;
}

// A list by keys, as the user picks its entry.
void pickByKeys(QComboBox& list, int index) {
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(&list, Qt::Key_Down);
}

// The type row whose text begins with row, by keys.
void chooseType(QFileDialog& dialog, const char* row) {
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Home);
    for (int i = 0; i < types->count() && !types->currentText().startsWith(QString::fromUtf8(row)); ++i)
        QTest::keyClick(types, Qt::Key_Down);
}

// What the layout controls show for one type.
struct Shown {
    bool reproduction;   // list 1756 and its label 1938 shown (and enabled)
    bool styleEnabled;   // check box 1508, shown whenever 1756 is not
    const char* styleText;
    bool ruledLines;     // 20721 enabled
    bool split;          // 1755 enabled
    const char* splitText;
    bool image;          // 20720 enabled
    int imageEntries;    // 3 with "背景"
    const char* imageText;
};

std::string describe(QFileDialog& d) {
    auto* reproduction = control<QComboBox>(d, 1756);
    auto* label = control<QLabel>(d, 1938);
    auto* style = control<QCheckBox>(d, 1508);
    auto* ruled = control<QCheckBox>(d, 20721);
    auto* split = control<QComboBox>(d, 1755);
    auto* image = control<QComboBox>(d, 20720);
    if (!reproduction || !label || !style || !ruled || !split || !image) return "controls missing";
    const auto on = [](bool b) { return b ? "on" : "off"; };
    std::string out;
    out += std::string("再現性 ") + (reproduction->isVisible() && label->isVisible() && reproduction->isEnabled()
                                         ? "shown"
                                     : !reproduction->isVisible() && !label->isVisible() ? "hidden"
                                                                                         : "half shown");
    out += std::string(" 1508 ") + (style->isVisible() ? on(style->isEnabled()) : "hidden") + " " +
           style->text().toStdString();
    out += std::string(" 罫線 ") + on(ruled->isEnabled());
    out += std::string(" 見開き ") + on(split->isEnabled()) + " " + split->currentText().toStdString();
    out += std::string(" 画像 ") + on(image->isEnabled()) + " " + std::to_string(image->count()) + " " +
           image->currentText().toStdString();
    return out;
}

std::string describe(const Shown& s) {
    const auto on = [](bool b) { return b ? "on" : "off"; };
    std::string out;
    out += std::string("再現性 ") + (s.reproduction ? "shown" : "hidden");
    out += std::string(" 1508 ") + (s.reproduction ? "hidden" : on(s.styleEnabled)) + " " + s.styleText;
    out += std::string(" 罫線 ") + on(s.ruledLines);
    out += std::string(" 見開き ") + on(s.split) + " " + s.splitText;
    out += std::string(" 画像 ") + on(s.image) + " " + std::to_string(s.imageEntries) + " " + s.imageText;
    return out;
}

constexpr char kLayoutLabel[] = "レイアウト優先(&L)";
constexpr char kStyleLabel[] = "スタイル出力(&L)";

TEST(ResultSaveDialog, LayoutControlsFollowTheTypeAndTheOptions) {
    QTemporaryDir folder;
    const struct {
        const char* name;
        int kind, reproduction, layoutStyle, split, imageSave;
        Shown shown;
    } cases[] = {
        // Word, RTF and Word 2007: "再現性" instead of the check; L is "レイアウト優先".
        {"Word, layout", kKindWord, 0, 1, 0, 2, {true, false, kLayoutLabel, true, true, "なし", true, 3, "背景"}},
        {"RTF, layout, split", kKindRtf, 0, 1, 1, 2, {true, false, kLayoutLabel, true, true, "横書分割", true, 2, "図領域"}},
        {"RTF, columns", kKindRtf, 1, 1, 1, 2, {true, false, kLayoutLabel, true, false, "横書分割", true, 2, "図領域"}},
        {"Word 2007, text", kKindWordXml, 2, 1, 0, 1, {true, false, kLayoutLabel, false, false, "なし", true, 2, "図領域"}},
        {"Word, text, no pictures", kKindWord, 2, 0, 0, 0, {true, false, kLayoutLabel, false, false, "なし", true, 2, "なし"}},
        // Ichitaro splits by itself; the check is shown greyed.
        {"Ichitaro", kKindTaro, 0, 1, 0, 2, {false, false, kLayoutLabel, false, true, "なし", true, 3, "背景"}},
        {"Ichitaro, split", kKindTaro, 2, 0, 2, 2, {false, false, kLayoutLabel, false, true, "縦書分割", true, 2, "図領域"}},
        // HTML and XHTML: the style check rules the ruled lines; "背景" always offered.
        {"HTML, styled", kKindHtml, 0, 1, 1, 2, {false, true, kStyleLabel, true, false, "なし", true, 3, "背景"}},
        {"XHTML, plain", kKindXhtml, 0, 0, 0, 1, {false, true, kStyleLabel, false, false, "なし", true, 3, "図領域"}},
        // The others: the check greyed, no split.
        {"PDF", kKindPdf, 0, 1, 1, 2, {false, false, kLayoutLabel, true, false, "なし", true, 2, "図領域"}},
        {"Excel 2007", kKindExcelXml, 0, 1, 0, 1, {false, false, kLayoutLabel, true, false, "なし", true, 2, "図領域"}},
        {"PowerPoint 2007", kKindPowerPointXml, 0, 1, 1, 1, {false, false, kLayoutLabel, false, false, "なし", false, 2, "図領域"}},
        {"XPS", kKindXps, 0, 1, 0, 2, {false, false, kLayoutLabel, false, false, "なし", true, 2, "図領域"}},
        {"image PDF", kKindImagePdf, 0, 1, 0, 2, {false, false, kLayoutLabel, false, false, "なし", false, 2, "なし"}},
        {"text", kKindText, 0, 1, 1, 2, {false, false, kLayoutLabel, false, false, "なし", false, 2, "なし"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFileSaveDlgEx dialog(kKinds, 0, "untitled", folder.path().toStdString(), "", nullptr);
        dialog.m_nFileKind = c.kind;
        dialog.m_nReproduction = c.reproduction;
        dialog.m_bLayoutStyle = c.layoutStyle;
        dialog.m_nSpreadSplit = c.split;
        dialog.m_nImageSave = c.imageSave;
        std::string seen;
        EXPECT_EQ(runDialog(dialog, [&seen](QFileDialog& d) {
                      seen = describe(d);
                      d.reject();
                  }),
                  IDCANCEL);
        EXPECT_EQ(seen, describe(c.shown));
    }
}

// RTF opened keeping the layout with a split: the choices made by keys
// take the split and "背景" away and give them back, a change of type
// swaps the list for the check, and OK hands the choices back.
TEST(ResultSaveDialog, ChoicesByKeysRefreshTheOptionsAndComeBackOnOk) {
    QTemporaryDir folder;
    CFileSaveDlgEx dialog(kKinds, 0, "untitled", folder.path().toStdString(), "", nullptr);
    dialog.m_nFileKind = kKindRtf;
    dialog.m_nReproduction = 0;
    dialog.m_nSpreadSplit = 1;
    dialog.m_nImageSave = 1;
    std::vector<std::string> steps;
    const int result = runDialog(dialog, [&steps](QFileDialog& d) {
        auto* reproduction = control<QComboBox>(d, 1756);
        auto* split = control<QComboBox>(d, 1755);
        auto* image = control<QComboBox>(d, 20720);
        if (!reproduction || !split || !image) {
            d.reject();
            return;
        }
        steps.push_back(describe(d));
        pickByKeys(*reproduction, 1);  // 段組み優先
        steps.push_back(describe(d));
        pickByKeys(*reproduction, 2);  // テキスト
        steps.push_back(describe(d));
        pickByKeys(*reproduction, 0);  // レイアウト優先: the split comes back
        steps.push_back(describe(d));
        pickByKeys(*split, 0);         // なし: "背景" comes back
        steps.push_back(describe(d));
        pickByKeys(*image, 2);         // 背景
        chooseType(d, "HTML");
        steps.push_back(describe(d));
        chooseType(d, "RTF");
        steps.push_back(describe(d));
        if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR"))
            d.grab().save(QString::fromUtf8(dir) + QStringLiteral("/result_save_dialog.png"));
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("chosen"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    ASSERT_EQ(result, IDOK);
    const std::vector<std::string> expected = {
        describe(Shown{true, false, kLayoutLabel, true, true, "横書分割", true, 2, "図領域"}),
        describe(Shown{true, false, kLayoutLabel, true, false, "横書分割", true, 2, "図領域"}),
        describe(Shown{true, false, kLayoutLabel, false, false, "横書分割", true, 2, "図領域"}),
        describe(Shown{true, false, kLayoutLabel, true, true, "横書分割", true, 2, "図領域"}),
        describe(Shown{true, false, kLayoutLabel, true, true, "なし", true, 3, "図領域"}),
        describe(Shown{false, true, kStyleLabel, true, false, "なし", true, 3, "背景"}),
        describe(Shown{true, false, kLayoutLabel, true, true, "なし", true, 3, "背景"}),
    };
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(dialog.m_nFileKind, kKindRtf);
    EXPECT_EQ(dialog.m_nReproduction, 0);
    EXPECT_EQ(dialog.m_nSpreadSplit, 0);
    EXPECT_EQ(dialog.m_nImageSave, 2);
    EXPECT_EQ(dialog.GetPathName(), folder.filePath(QStringLiteral("chosen.rtf")).toStdString());
}

}  // namespace
}  // namespace varnel
