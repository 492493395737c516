// The save dialog of results: which layout controls each type shows and
// enables ("再現性", "レイアウト優先"/"スタイル出力", ruled lines, "見開き分割",
// the picture list) for the options it is opened with, and the options
// changed by keys coming back on OK; the information dialogs, the naming
// choices, and what OK refuses or asks about the name and the pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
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

// The save dialog run with a script: act on its first showing; every
// message box or other dialog after it goes to the next handler of
// modals, in order; a later showing of the save dialog (it comes back
// after a refusal) is cancelled by Escape. Records how often it showed.
struct ScriptedRun {
    std::function<void(QFileDialog&)> act;
    std::deque<std::function<void(QWidget&)>> modals;
    std::function<void(QFileDialog&)> reshown;  // looks at a later showing before its Escape
    int showings = 0;
};

int runScripted(CFileSaveDlgEx& dialog, ScriptedRun& run) {
    // Two timers: a timer does not fire again while its own handler runs,
    // and the save dialog's handler opens the information dialogs.
    QPointer<QWidget> handledModal;
    bool up = false;  // the save dialog shows and was handled
    QTimer saveDialog, others;
    QObject::connect(&saveDialog, &QTimer::timeout, [&] {
        QFileDialog* shown = dialog.dialog();
        if (!shown->isVisible()) {
            up = false;
            return;
        }
        if (up || QApplication::activeModalWidget() != shown) return;
        shown->activateWindow();
        if (!QTest::qWaitForWindowActive(shown)) return;
        up = true;
        if (run.showings++ == 0) {
            run.act(*shown);
            return;
        }
        if (run.reshown) run.reshown(*shown);
        QTest::keyClick(shown, Qt::Key_Escape);
    });
    QObject::connect(&others, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == dialog.dialog() || !modal->isVisible() || modal == handledModal ||
            run.modals.empty())
            return;
        handledModal = modal;
        auto next = std::move(run.modals.front());
        run.modals.pop_front();
        next(*modal);
    });
    saveDialog.start(20);
    others.start(20);
    return dialog.DoModal();
}

// Handlers that answer a message box with a button, recording its text.
std::function<void(QWidget&)> answer(std::vector<std::string>& seen, QMessageBox::StandardButton button) {
    return [&seen, button](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr);
        seen.push_back(box->text().toStdString());
        QTest::mouseClick(box->button(button), Qt::LeftButton);
    };
}

void typeName(QFileDialog& d, const QString& name) {
    auto* box = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, name);
}

// Text as an input method commits it: how Japanese reaches a box.
void typeText(QWidget* box, const QString& text) {
    box->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

void pressKey(QWidget* widget, Qt::Key key = Qt::Key_Space) {
    widget->setFocus();
    QTest::keyClick(widget, key);
}

PageSelection pagesOf(int count) {
    PageSelection pages(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        pages[static_cast<std::size_t>(i)].pageId = i + 1;
        std::snprintf(pages[static_cast<std::size_t>(i)].name, sizeof pages[0].name, "page%d.tif", i + 1);
    }
    return pages;
}

// Which of the information button, the form-field box and the numbers box
// each type enables, and the button's label.
TEST(ResultSaveDialog, InformationFormFieldsAndNumbersFollowTheType) {
    QTemporaryDir folder;
    const struct {
        const char* row;
        bool information;
        const char* label;
        bool formFields, numeric;
    } cases[] = {
        {"テキスト", false, "書類情報(&J)...", false, false},
        {"Word(", false, "書類情報(&J)...", true, false},
        {"RTF", false, "書類情報(&J)...", true, false},
        {"Word2007", false, "書類情報(&J)...", false, false},
        {"PDF (", true, "書類情報(&J)...", false, false},
        {"PDF画像", true, "書類情報(&J)...", false, false},
        {"高圧縮PDF", true, "書類情報(&J)...", false, false},
        {"Excel (", false, "書類情報(&J)...", false, true},
        {"Excel2007", false, "書類情報(&J)...", false, true},
        {"電子書籍", true, "文書情報(&J)...", false, false},
    };
    for (int engineMode : {0, 1}) {
        CFileSaveDlgEx dialog(kKinds, engineMode, "untitled", folder.path().toStdString(), "", nullptr);
        std::vector<std::string> seen, expected;
        runDialog(dialog, [&](QFileDialog& d) {
            for (const auto& c : cases) {
                chooseType(d, c.row);
                const auto* info = control<QPushButton>(d, 1501);
                seen.push_back(std::string(c.row) + (info->isEnabled() ? " 1501" : "") +
                               (control<QCheckBox>(d, 1509)->isEnabled() ? " 1509" : "") +
                               (control<QCheckBox>(d, 20725)->isEnabled() ? " 20725" : "") + " " +
                               info->text().toStdString());
            }
            d.reject();
        });
        for (const auto& c : cases)
            expected.push_back(std::string(c.row) + (c.information ? " 1501" : "") + (c.formFields ? " 1509" : "") +
                               (c.numeric && engineMode == 0 ? " 20725" : "") + " " + c.label);
        EXPECT_EQ(seen, expected) << "engine mode " << engineMode;
    }
}

// Button 1501 opens the PDF information dialog for PDF and the book's for
// EPUB3; what is typed there comes back on OK, the read-only lines show
// the applications, and a cancelled information dialog changes nothing.
// The form-field and numbers boxes checked under their types come back too.
TEST(ResultSaveDialog, TheInformationDialogsTakeWhatIsTyped) {
    QTemporaryDir folder;
    CFileSaveDlgEx dialog(kKinds, 0, "untitled", folder.path().toStdString(), "", nullptr);
    dialog.m_nFileKind = kKindPdf;
    dialog.m_strAuthor = "前の作成者";
    dialog.m_strCreator = "Varnel v.15.0";
    dialog.m_strProducer = "Varnel v.15.0";
    dialog.m_strEpubTitle = "unchanged";
    std::string creatorShown, fileInfoCaption, epubCaption;
    bool coverShown = false;
    ScriptedRun run;
    run.act = [&](QFileDialog& d) {
        pressKey(control<QPushButton>(d, 1501));  // the PDF information; its handler below types
        chooseType(d, "RTF");
        pressKey(control<QCheckBox>(d, 1509));
        chooseType(d, "Excel (");
        pressKey(control<QCheckBox>(d, 20725));
        chooseType(d, "電子書籍");
        pressKey(control<QPushButton>(d, 1501));  // the book's information, cancelled
        pressKey(control<QPushButton>(d, 1501));  // and again, answered
        typeName(d, QStringLiteral("book"));
        QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
    };
    run.modals.push_back([&](QWidget& modal) {
        fileInfoCaption = modal.windowTitle().toStdString();
        creatorShown = modal.findChild<QLabel*>(QStringLiteral("1506"))->text().toStdString();
        const struct { int id; const char* text; } fields[] = {
            {1503, "題名"}, {1504, "副題"}, {1505, "著者 一郎"}, {1502, "OCR; 試験"}};
        for (const auto& f : fields) {
            auto* box = modal.findChild<QLineEdit*>(QString::number(f.id));
            box->selectAll();
            typeText(box, QString::fromUtf8(f.text));
        }
        QTest::keyClick(&modal, Qt::Key_Return);
    });
    run.modals.push_back([&](QWidget& modal) {
        auto* title = modal.findChild<QLineEdit*>(QStringLiteral("1503"));
        QTest::keyClicks(title, QStringLiteral("lost"));
        QTest::keyClick(&modal, Qt::Key_Escape);
    });
    run.modals.push_back([&](QWidget& modal) {
        epubCaption = modal.windowTitle().toStdString();
        auto* title = modal.findChild<QLineEdit*>(QStringLiteral("1503"));
        title->selectAll();
        typeText(title, QStringLiteral("本の題"));
        typeText(modal.findChild<QLineEdit*>(QStringLiteral("1505")), QStringLiteral("本の著者"));
        auto* cover = modal.findChild<QCheckBox*>(QStringLiteral("1959"));
        coverShown = cover->isVisible();
        pressKey(cover);
        QTest::keyClick(&modal, Qt::Key_Return);
    });
    ASSERT_EQ(runScripted(dialog, run), IDOK);
    EXPECT_EQ(fileInfoCaption, "保存ファイル情報の入力");
    EXPECT_EQ(epubCaption, "文書情報の入力");
    EXPECT_EQ(creatorShown, "Varnel v.15.0");
    EXPECT_EQ(dialog.m_strTitle, "題名");
    EXPECT_EQ(dialog.m_strSubject, "副題");
    EXPECT_EQ(dialog.m_strAuthor, "著者 一郎");
    EXPECT_EQ(dialog.m_strKeywords, "OCR; 試験");
    EXPECT_EQ(dialog.m_strEpubTitle, "本の題") << "the cancelled dialog left the title as it was";
    EXPECT_EQ(dialog.m_strEpubAuthor, "本の著者");
    EXPECT_TRUE(coverShown);
    EXPECT_EQ(dialog.m_bEpubCover, 1);
    EXPECT_EQ(dialog.m_nFileKind, kKindEpub);
    EXPECT_EQ(dialog.m_bFormFields, 1) << "checked for RTF, kept";
    EXPECT_EQ(dialog.m_bNumeric, 1) << "checked for Excel, kept";
}

// What OK does with the scope, an existing file and a large number of
// pages: the range without a choice is refused, an existing file and
// 1000 or more pages are asked about (No keeps the dialog, which then is
// cancelled here), and the pages to save are marked.
TEST(ResultSaveDialog, OkRefusesOrAsksByTheNameAndThePages) {
    constexpr char kExists[] = "は既に存在しています。\n上書きしますか?";
    constexpr char kNoRange[] = "保存範囲が指定されていません。";
    constexpr char kLarge[] = "保存ページが1000ページ選択されています。";
    using B = QMessageBox::StandardButton;
    const struct {
        const char* name;
        int pages, current, storedScope;
        int scopeId;        // radio clicked by key, 0 for none
        bool exists;
        int choose;         // pages chosen in the page choice dialog, -1 for none
        std::vector<B> answers;
        std::vector<const char*> boxes;  // the start of each box's text (the overwrite box: its end)
        int result;
        int marked;         // pages marked to save after OK
    } cases[] = {
        {"999 pages: no question", 999, 1, 0, 0, false, -1, {}, {}, IDOK, 999},
        {"1000 pages, No", 1000, 1, 0, 0, false, -1, {B::No}, {kLarge}, IDCANCEL, 0},
        {"1000 pages, Yes", 1000, 1, 0, 0, false, -1, {B::Yes}, {kLarge}, IDOK, 1000},
        {"1000 pages, current page: no question", 1000, 7, 0, 20703, false, -1, {}, {}, IDOK, 1},
        {"range without a choice", 3, 1, 0, 20704, false, -1, {B::Ok}, {kNoRange}, IDCANCEL, 0},
        {"range of two", 3, 1, 0, 20704, false, 2, {}, {}, IDOK, 2},
        {"existing file, No", 2, 1, 0, 0, true, -1, {B::No}, {kExists}, IDCANCEL, 0},
        {"existing file, Yes", 2, 1, 0, 0, true, -1, {B::Yes}, {kExists}, IDOK, 2},
        {"no current page: a stored current scope saves all", 2, 0, 1, 0, false, -1, {}, {}, IDOK, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const std::string target = folder.filePath(QStringLiteral("out.txt")).toStdString();
        if (c.exists) std::ofstream(target) << "kept";
        PageSelection pages = pagesOf(c.pages);
        for (PageSelectItem& item : pages) item.selected = 0;
        CFileSaveDlgEx dialog(kKinds, 0, "untitled", folder.path().toStdString(), "", nullptr);
        dialog.m_nFileKind = kKindText;
        dialog.m_pages = &pages;
        dialog.m_nCurrentPage = c.current;
        dialog.m_nSaveScope = c.storedScope;
        std::vector<std::string> seen;
        bool currentEnabled = true, allChecked = false, chooseFocused = false;
        ScriptedRun run;
        run.act = [&](QFileDialog& d) {
            currentEnabled = control<QRadioButton>(d, 20703)->isEnabled();
            allChecked = control<QRadioButton>(d, 20702)->isChecked();
            if (c.scopeId != 0) pressKey(control<QRadioButton>(d, c.scopeId));
            if (c.choose >= 0) pressKey(control<QPushButton>(d, 20722));
            typeName(d, QStringLiteral("out"));
            QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
        };
        if (c.choose >= 0)
            run.modals.push_back([&](QWidget& modal) {
                auto* list = modal.findChild<QListWidget*>(QStringLiteral("20723"));
                for (int i = 0; i < c.choose; ++i) list->item(i)->setSelected(true);
                QTest::keyClick(&modal, Qt::Key_Return);
            });
        for (B button : c.answers) run.modals.push_back(answer(seen, button));
        run.reshown = [&chooseFocused](QFileDialog& d) { chooseFocused = control<QPushButton>(d, 20722)->isDefault(); };
        EXPECT_EQ(runScripted(dialog, run), c.result);
        ASSERT_EQ(seen.size(), c.boxes.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const std::string expected = c.boxes[i];
            const bool matches = expected == kExists ? seen[i] == target + kExists : seen[i].rfind(expected, 0) == 0;
            EXPECT_TRUE(matches) << seen[i];
        }
        EXPECT_EQ(run.showings, c.result == IDOK ? 1 : 2) << "a refusal keeps the dialog";
        if (c.current < 1) {
            EXPECT_FALSE(currentEnabled);
            EXPECT_TRUE(allChecked);
        }
        if (c.scopeId == 20704 && c.choose < 0) {
            EXPECT_TRUE(chooseFocused) << "the choice button became the default";
        }
        if (c.result == IDOK) {
            EXPECT_EQ(dialog.GetPathName(), target);
            const auto marked = std::count_if(pages.begin(), pages.end(), [](const PageSelectItem& i) { return i.selected; });
            EXPECT_EQ(marked, c.marked);
            if (c.scopeId == 20703) {
                EXPECT_EQ(pages[6].selected, 1) << "the current page";
            }
        }
        if (c.exists) {
            std::ifstream kept(target);
            std::string content((std::istreambuf_iterator<char>(kept)), {});
            EXPECT_EQ(content, "kept");
        }
    }
}

// The naming choices: 1872 shows the name the dialog came with, greyed,
// and takes "追加して保存" away; 1873 puts the chosen area's first line in
// the name box and unchecks 1872; unchecking brings the typed name back.
// Without an area that can name the file, 1873 is greyed.
TEST(ResultSaveDialog, ImageNamesAndAreaTextNameTheFile) {
    QTemporaryDir folder;
    CFileSaveDlgEx dialog(kKinds, 0, "scan01", folder.path().toStdString(), "", nullptr);
    dialog.m_nFileKind = kKindText;
    dialog.m_areas = {{1, "請求書"}, {3, "第二の領域"}};
    dialog.m_nAreaNumber = 3;
    std::vector<std::string> steps;
    ScriptedRun run;
    run.act = [&](QFileDialog& d) {
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* perPage = control<QCheckBox>(d, 1872);
        auto* areaName = control<QCheckBox>(d, 1873);
        auto* areas = control<QComboBox>(d, 1942);
        auto* append = control<QCheckBox>(d, 1855);
        const auto step = [&] {
            steps.push_back(name->text().toStdString() + (name->isEnabled() ? "" : " greyed") +
                            (perPage->isChecked() ? " 1872" : "") + (areaName->isChecked() ? " 1873" : "") +
                            (areas->isEnabled() ? " list " + areas->currentText().toStdString() : "") +
                            (append->isEnabled() ? " append" : ""));
        };
        typeName(d, QStringLiteral("typed"));
        step();
        pressKey(perPage);
        step();
        pressKey(perPage);
        step();
        pressKey(areaName);
        step();
        pickByKeys(*areas, 0);
        step();
        pressKey(areaName);
        step();
        pressKey(areaName);
        pickByKeys(*areas, 0);
        QTest::keyClick(name, Qt::Key_Return);
    };
    ASSERT_EQ(runScripted(dialog, run), IDOK);
    const std::vector<std::string> expected = {
        "typed append",
        "scan01 greyed 1872",
        "typed append",
        "第二の領域 1873 list 3 append",
        "請求書 1873 list 1 append",
        "typed append",
    };
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(dialog.m_bAreaTextName, 1);
    EXPECT_EQ(dialog.m_nAreaNumber, 1);
    EXPECT_EQ(dialog.m_bPerPageImageName, 0);
    EXPECT_EQ(dialog.GetPathName(), folder.filePath(QStringLiteral("請求書.txt")).toStdString());

    // Page by page: OK takes the folder without asking about the shown name.
    std::ofstream(folder.filePath(QStringLiteral("scan01.txt")).toStdString()) << "kept";
    CFileSaveDlgEx perPage(kKinds, 0, "scan01", folder.path().toStdString(), "", nullptr);
    perPage.m_nFileKind = kKindText;
    perPage.m_bPerPageImageName = 1;
    bool areaGreyed = false;
    ScriptedRun second;
    second.act = [&](QFileDialog& d) {
        areaGreyed = !control<QCheckBox>(d, 1873)->isEnabled();
        QTest::keyClick(&d, Qt::Key_Return);
    };
    ASSERT_EQ(runScripted(perPage, second), IDOK);
    EXPECT_TRUE(areaGreyed) << "no area to name the file";
    EXPECT_EQ(perPage.m_bPerPageImageName, 1);
    EXPECT_EQ(std::filesystem::path(perPage.GetPathName()).parent_path().string(), folder.path().toStdString());
}

}  // namespace
}  // namespace varnel
