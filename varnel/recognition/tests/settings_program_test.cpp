// The settings sheets of the started program, opened from the tools menu by
// keys and answered in their pages: OK writes each control's key into the
// profile (read back by Python's configparser), Cancel leaves the profile as
// it was, byte for byte.
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QIntValidator>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/main_bars.h"  // for the attribute bar's buttons
#include "base/folders.h"  // for GetUserDataFolder
#include "app/cloud_plugins.h"  // for kCloudDropbox
#include "ini_reader.h"
#include "ostrane/ostrane.h"  // for GetRubyCharKind
#include "pemblor.h"          // for the engines' kind flags
#include "recognition/tests/dialog_answers.h"
#include "sheet_controls.h"
#include "started_program.h"
#include "ui/text/text_frame.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

std::string profilePath() { return AfxGetApp()->GetProfileFile(); }

QByteArray fileBytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Values of the profile as another reader sees them: "section/key" to text.
std::map<std::string, std::string> readProfile(const std::vector<std::pair<std::string, std::string>>& keys) {
    QStringList arguments{QString::fromStdString(profilePath())};
    for (const auto& [section, key] : keys) arguments << QString::fromStdString(section) << QString::fromStdString(key);
    const QStringList lines = QString::fromStdString(runIniScript("c=read(sys.argv[1])\n"
                                                                  "for i in range(2,len(sys.argv),2):\n"
                                                                  "  print(c.get(sys.argv[i],sys.argv[i+1],fallback='<missing>'))\n",
                                                                  arguments))
                                  .split('\n');
    std::map<std::string, std::string> values;
    for (size_t i = 0; i < keys.size() && static_cast<qsizetype>(i) < lines.size(); ++i)
        values[keys[i].first + "/" + keys[i].second] = lines[static_cast<qsizetype>(i)].toStdString();
    return values;
}

// A picture of the sheet as it stands, kept in the scratch home for a look.
void keepPicture(QDialog& sheet, const char* name) {
    const std::string path = testing::scratchHome() + "/" + name + ".png";
    EXPECT_TRUE(sheet.grab().save(QString::fromStdString(path)));
    std::printf("sheet picture: %s\n", path.c_str());
}

class SettingsProgram : public StartedProgram {
protected:
    void SetUp() override { start({}, false); }

    // Runs act on the sheet that the tools menu's letter opens.
    void onSheet(Qt::Key letter, const std::function<void(QDialog&)>& act) { onToolsSheet(*frame, letter, act); }
};

struct ControlRow {
    const char* node;
    const char* leaf;
    const char* control;  // a button's text, or the label before a list
    int position;         // -1: click the button; else the list position chosen
    const char* section;
    const char* key;
    const char* stored;   // the profile's value after OK
};

// Every control of the environment sheet's pages, changed from its default.
const ControlRow kEnvironmentRows[] = {
    {"読込", "PDF", "読み込みDPI(&D):", 0, "Settings", "PdfOutputDpi", "200"},
    {"認識", "半角文字出力", "英、数、記号の半角出力(&E)", -1, "解析設定", "半角字種",
     "0,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,0,0,0,0,1,"},
    {"認識", "半角文字出力", "(空白)", -1, nullptr, nullptr, nullptr},
    {"認識", "ﾄﾞﾗｯｸﾞ＆ﾄﾞﾛｯﾌﾟ認識", "ＲＴＦ形式(&R)", -1, "Settings", "DragDropCFFormat", "0"},
    {"認識", "ﾄﾞﾗｯｸﾞ＆ﾄﾞﾛｯﾌﾟ認識", "配置情報付き(&P)", -1, "Settings", "DragDropRTFFormat", "0"},
    {"保存･転送", "Word", "レイアウト優先保存時、用紙中央に出力する(&C)", -1, "Settings", "RTFAdjustCenter", "0"},
    {"保存･転送", "Word", "文字色の出力を行う(&M)", -1, "Settings", "DocTextColor", "0"},
    {"保存･転送", "Word", "見開きページ分割(&D):", 2, "Settings", "DDEOptWdMihirakiPage", "2"},
    {"保存･転送", "Word", "画像転送(&P):", 0, "Settings", "DDEOptWdWithPict", "0"},
    {"保存･転送", "Word", "出力形式(&F)", 2, "Settings", "DDEOptWdRTF", "0"},
    {"保存･転送", "Word", "新規文書として転送する(&T)", -1, "Settings", "DDEOptWdNewDoc", "0"},
    {"保存･転送", "Excel", "文字色の出力を行う(&M)", -1, "Settings", "CellTextColor", "0"},
    {"保存･転送", "Excel", "セルの背景色を出力する(&B)", -1, "Settings", "CellBkColor", "0"},
    {"保存･転送", "Excel", "表部分のみ転送する(&O)", -1, "Settings", "DDEOptExTableOnly", "1"},
    {"保存･転送", "Excel", "数値化可能なデータは数値として転送する(&N)", -1, "Settings", "DDEOptExStr2Num", "1"},
    {"保存･転送", "Excel", "図領域の画像も転送する(&P)", -1, "Settings", "DDEOptExWithPict", "0"},
    {"保存･転送", "Excel", "レイアウト転送を行う(&L)", -1, "Settings", "DDEOptExNative", "0"},
    {"保存･転送", "一太郎", "見開きページ分割(&D):", 1, "Settings", "DDEOptTaroMihirakiPage", "1"},
    {"保存･転送", "一太郎", "画像転送(&P):", 0, "Settings", "DDEOptTaroWithPict", "0"},
    {"保存･転送", "一太郎", "テキストのみ転送する(&T)", -1, "Settings", "DDEOptTaroTextOnly", "1"},
    {"保存･転送", "クラウド・タブレット", "設定方法(&M)", 2, "Settings", "TransFileName", "2"},
    {"保存･転送", "電子書籍(Epub3)", "文字の大きさを指定する(&C)", -1, "Settings", "EpubUseFixedFontSize", "1"},
    {"保存･転送", "電子書籍(Epub3)", "本文のフォントサイズ(&F)", 2, "Settings", "EpubFontSize", "10"},
};

TEST_F(SettingsProgram, EnvironmentSheetWritesEachControlsKeyOnOk) {
    onSheet(Qt::Key_E, [](QDialog& sheet) {
        for (const ControlRow& row : kEnvironmentRows) {
            SCOPED_TRACE(row.control);
            choosePage(sheet, row.node, row.leaf);
            if (row.position < 0) {
                QAbstractButton* button = visibleButton(sheet, row.control);
                ASSERT_NE(button, nullptr);
                ASSERT_TRUE(button->isEnabled());
                QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
            } else {
                chooseByArrows(listAfter(sheet, row.control), row.position);
            }
        }
        // Nothing transfers to a tablet: its file type is greyed.
        choosePage(sheet, "保存･転送", "クラウド・タブレット");
        QComboBox* tablet = listAfter(sheet, "タブレット／スマートフォン(&T)");
        ASSERT_NE(tablet, nullptr);
        EXPECT_FALSE(tablet->isEnabled());
        choosePage(sheet, "保存･転送", "Word");
        keepPicture(sheet, "environment_sheet");
        // The figure-image slider, moved to its best end by a key.
        choosePage(sheet, "保存･転送", "図領域の画像");
        auto* slider = sheet.findChild<QSlider*>();
        ASSERT_NE(slider, nullptr);
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_End);
        QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
    });
    std::vector<std::pair<std::string, std::string>> keys{{"Settings", "ImageSaveQuality"},
                                                          {"Settings", "ColorImageOutputDpi"}};
    for (const ControlRow& row : kEnvironmentRows)
        if (row.section != nullptr) keys.emplace_back(row.section, row.key);
    const auto values = readProfile(keys);
    for (const ControlRow& row : kEnvironmentRows) {
        if (row.section != nullptr) {
            EXPECT_EQ(values.at(std::string(row.section) + "/" + row.key), row.stored) << row.control;
        }
    }
    EXPECT_EQ(values.at("Settings/ImageSaveQuality"), "100");
    EXPECT_EQ(values.at("Settings/ColorImageOutputDpi"), "600");
}

// A new open password for saved PDF files is asked for a second time, and
// the profile keeps only the switch, never the password.
TEST_F(SettingsProgram, APdfPasswordIsConfirmedAndNeverWrittenToTheProfile) {
    constexpr char kPassword[] = "Key-e2e-1";
    bool confirmed = false;
    onSheet(Qt::Key_E, [&](QDialog& sheet) {
        setPdfOpenPassword(sheet, kPassword, confirmed, [&] { keepPicture(sheet, "pdf_page"); });
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(frame->settings().pdfUserPassword, kPassword);
    EXPECT_EQ(readProfile({{"Settings", "PdfUserPassword"}}).at("Settings/PdfUserPassword"), "1");
    EXPECT_FALSE(fileBytes(profilePath()).contains(kPassword));
}

TEST_F(SettingsProgram, CancelLeavesTheProfileByteForByte) {
    const QByteArray before = fileBytes(profilePath());
    ASSERT_FALSE(before.isEmpty());
    for (const Qt::Key letter : {Qt::Key_E, Qt::Key_O}) {
        onSheet(letter, [letter](QDialog& sheet) {
            // Every check box of the page on show changed (of every tab of
            // the operation sheet), then Escape.
            auto* tabs = letter == Qt::Key_O ? sheet.findChild<QTabWidget*>() : nullptr;
            const int pages = tabs != nullptr ? tabs->count() : 1;
            for (int page = 0; page < pages; ++page) {
                if (page > 0) QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
                for (QCheckBox* box : sheet.findChildren<QCheckBox*>())
                    if (box->isVisible() && box->isEnabled()) box->click();
            }
            if (tabs != nullptr) {
                EXPECT_EQ(tabs->currentIndex(), pages - 1);
            }
            QTest::keyClick(&sheet, Qt::Key_Escape);
        });
        EXPECT_EQ(fileBytes(profilePath()), before);
    }
}

TEST_F(SettingsProgram, OperationSheetWritesItsPagesAndMarksTheSheetConfirmed) {
    onSheet(Qt::Key_O, [](QDialog& sheet) {
        auto* tabs = sheet.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        QStringList order;
        for (int i = 0; i < tabs->count(); ++i) order << tabs->tabText(i);
        EXPECT_EQ(order.join('|'), QStringLiteral("連続自動処理|クラウド監視|スキャナ|ファイル読込|画面読込|レイアウト|認識|ファイル保存"));
        ASSERT_EQ(tabs->currentIndex(), 0);
        const auto show = [&sheet](const char* tab) { showTab(sheet, tab); };
        show("スキャナ");
        // Scanner: an image name with a slash is refused and the page stays.
        auto* name = listAfter(sheet, "画像名(&G):");
        ASSERT_NE(name, nullptr);
        name->lineEdit()->selectAll();
        QTest::keyClicks(name->lineEdit(), QStringLiteral("scan/1"));
        showBoxes = false;
        boxes.clear();
        QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
        EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("スキャナ"));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "ファイル名には次の文字は使えません。\n\\/:*?\"<>|");
        EXPECT_EQ(name->lineEdit()->selectedText(), QStringLiteral("/"));
        name->lineEdit()->selectAll();
        QTest::keyClicks(name->lineEdit(), QStringLiteral("pages"));
        QTest::mouseClick(visibleButton(sheet, "全体の補正(&T)"), Qt::LeftButton);
        chooseByArrows(listAfter(sheet, "ノイズ除去(&C):"), 3);
        // Layout and recognition.
        show("レイアウト");
        QTest::mouseClick(visibleButton(sheet, "「字下り」でブロックを区切る(&B)"), Qt::LeftButton, {}, QPoint(4, 4));
        show("認識");
        QTest::mouseClick(visibleButton(sheet, "速度優先(&Q)"), Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseClick(visibleButton(sheet, "ブロック改行時、行末ハイフン削除(&H)"), Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseClick(visibleButton(sheet, "置換リストで一括置換を行う(&R)"), Qt::LeftButton, {}, QPoint(4, 4));
        // The ruby kana are offered in the Japanese engine mode.
        ASSERT_NE(listAfter(sheet, "ルビ認識文字種(&K):"), nullptr);
        EXPECT_TRUE(listAfter(sheet, "ルビ認識文字種(&K):")->isEnabled());
        // The analysis conditions follow the misreading analysis's box.
        QAbstractButton* conditions = visibleButton(sheet, "解析条件設定(&C)...");
        ASSERT_NE(conditions, nullptr);
        EXPECT_FALSE(conditions->isEnabled());
        for (const char* box : {"誤認識解析を行う(&L)", "テキストを画像ウィンドウに表示する(&O)"}) {
            ASSERT_NE(visibleButton(sheet, box), nullptr) << box;
            QTest::mouseClick(visibleButton(sheet, box), Qt::LeftButton, {}, QPoint(4, 4));
        }
        EXPECT_TRUE(conditions->isEnabled());
        // File saving: automatic, one file of a given name; the name's
        // extension is dropped and the typed name heads its history.
        show("ファイル保存");
        for (const char* option : {"自動(&U)", "指定ファイル名で単一ファイルとして保存(&S)"})
            QTest::mouseClick(visibleButton(sheet, option), Qt::LeftButton, {}, QPoint(4, 4));
        auto* fileName = listAfter(sheet, "ファイル名(&F):");
        ASSERT_NE(fileName, nullptr);
        ASSERT_TRUE(fileName->isEnabled());
        fileName->lineEdit()->selectAll();
        QTest::keyClicks(fileName->lineEdit(), QStringLiteral("result.txt"));
        chooseByArrows(listAfter(sheet, "ファイル形式(&T):"), 4);  // RTF
        keepPicture(sheet, "operation_sheet");
        QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
    });
    const auto saving = readProfile({{"AutoProc", "自動ﾌｧｲﾙ名"}, {"AutoProc", "SaveFileType"}, {"AutoSaveNameHistory", "Hist0"}});
    EXPECT_EQ(saving.at("AutoProc/自動ﾌｧｲﾙ名"), "result");
    EXPECT_EQ(saving.at("AutoProc/SaveFileType"), "2");
    EXPECT_EQ(saving.at("AutoSaveNameHistory/Hist0"), "result.txt");
    const auto values = readProfile({{"AutoProc", "画像名"},
                                     {"AutoProc", "処理選択"},
                                     {"認識条件", "ｲﾝﾃﾞﾝﾄ分割"},
                                     {"SpecialFeature", "JEngineLevel"},
                                     {"認識条件", "行末ﾊｲﾌﾝ処理"},
                                     {"認識条件", "ルビ文字種"},
                                     {"WatchFolder", "DelAfterSave"},
                                     {"ScanNameHistory", "Hist0"}});
    EXPECT_EQ(values.at("AutoProc/画像名"), "pages");
    EXPECT_EQ(values.at("ScanNameHistory/Hist0"), "pages");
    EXPECT_EQ(values.at("認識条件/ｲﾝﾃﾞﾝﾄ分割"), "1");
    EXPECT_EQ(values.at("SpecialFeature/JEngineLevel"), "1");
    EXPECT_EQ(values.at("認識条件/行末ﾊｲﾌﾝ処理"), "1");
    EXPECT_EQ(values.at("認識条件/ルビ文字種"), "9") << "kept: its list was not touched";
    EXPECT_EQ(values.at("WatchFolder/DelAfterSave"), "1");
    // Straightening of scanned pages (element 6), the text over the picture
    // (15), the analysis of misreadings (16), the replace list (22), noise
    // (23), the two confirmations (30, 31); element 14 has no control.
    QStringList elements = QString::fromStdString(values.at("AutoProc/処理選択")).split(',');
    ASSERT_GE(elements.size(), 31);
    EXPECT_EQ(elements[5], "1");
    EXPECT_EQ(elements[13], "1");
    EXPECT_EQ(elements[14], "1");
    EXPECT_EQ(elements[15], "1");
    EXPECT_EQ(elements[18], "1");  // saved automatically
    EXPECT_EQ(elements[19], "2");  // as one file of the given name
    EXPECT_EQ(elements[21], "1");
    EXPECT_EQ(elements[22], "3");
    EXPECT_EQ(elements[29], "1");
    EXPECT_EQ(elements[30], "1");
    EXPECT_EQ(frame->GetOperationStatus(), 4);
}

// The layout tab's template choice: with "テンプレート読み込み(&R)" chosen,
// its names list holds the templates of the store and
// "テンプレート参照(&S)..." opens the store's template dialog browsing
// (nothing to change there); the second template chosen in that dialog's
// list by a key and OK puts its number into the page and selects its name,
// and the sheet's OK stores the number and the mode.
TEST_F(SettingsProgram, LayoutTabChoosesAStoredTemplateInTheStoresDialog) {
    const std::string base = testing::freshFolder("template_browse");
    const std::string page = base + "/form.tif";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + std::string(VARNEL_SOURCE_TREE) + "/ostrane/testing/form_page.py " +
                           page + " 0 0 0 0").c_str()),
              0);
    const std::string store = base + "/Template";
    for (const char* name : {"Invoice", "Receipt"}) {
        const std::string command = std::string(std::getenv("VARNEL_BIN_DIR")) + "/form_template " + store + " " +
                                    name + " " + page + " " + page + ".tsv";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    frame->settings().templateFolder = store;
    onSheet(Qt::Key_O, [&](QDialog& sheet) {
        showTab(sheet, "レイアウト");
        QAbstractButton* browse = visibleButton(sheet, "テンプレート参照(&S)...");
        QComboBox* names = listAfter(sheet, "名称(&T):");
        ASSERT_TRUE(browse != nullptr && names != nullptr);
        EXPECT_FALSE(browse->isEnabled()) << "automatic layout chosen";
        QTest::mouseClick(visibleButton(sheet, "テンプレート読み込み(&R)"), Qt::LeftButton, {}, QPoint(4, 4));
        ASSERT_TRUE(browse->isEnabled());
        QStringList listed;
        for (int i = 0; i < names->count(); ++i) listed << names->itemText(i);
        EXPECT_EQ(listed.join('|'), QStringLiteral("Invoice|Receipt"));
        bool chosen = false;
        whenModalUp(
            [&](QWidget& dialog) {
                EXPECT_TRUE(dialog.windowTitle().startsWith(QString::fromUtf8("テンプレート参照: ")))
                    << modalDescription();
                QComboBox* stored = nullptr;
                for (QComboBox* c : dialog.findChildren<QComboBox*>())
                    if (c->currentText() == QStringLiteral("Invoice")) stored = c;
                QPushButton* ok = nullptr;
                for (QPushButton* b : dialog.findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("OK")) ok = b;
                if (stored == nullptr || ok == nullptr) {
                    ADD_FAILURE() << "no names list or OK: " << modalDescription();
                    QTest::keyClick(&dialog, Qt::Key_Escape);
                    return;
                }
                stored->setFocus();
                QTest::keyClick(stored, Qt::Key_Down);
                EXPECT_EQ(stored->currentText(), QStringLiteral("Receipt"));
                if (const char* keep = std::getenv("VARNEL_TEST_SHOTS"))
                    dialog.grab().save(QString::fromUtf8(keep) + "/template_browse_dialog.png");
                EXPECT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled(); }, kWindowWaitMs));
                QTest::mouseClick(ok, Qt::LeftButton);
                chosen = true;
            },
            &sheet);
        QTest::mouseClick(browse, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return chosen && QApplication::activeModalWidget() == &sheet; },
                                    kWindowWaitMs))
            << modalDescription();
        EXPECT_EQ(names->currentText(), QStringLiteral("Receipt"));
        bool numberShown = false;
        for (QLineEdit* edit : sheet.findChildren<QLineEdit*>())
            numberShown = numberShown || (edit->isVisible() && edit->isReadOnly() && edit->text() == QStringLiteral("1"));
        EXPECT_TRUE(numberShown) << "the chosen template's number";
        keepPicture(sheet, "layout_template_choice");
        QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
    });
    const QStringList elements =
        QString::fromStdString(readProfile({{"AutoProc", "処理選択"}}).at("AutoProc/処理選択")).split(',');
    ASSERT_GE(elements.size(), 21);
    EXPECT_EQ(elements[10], "2") << "a stored template is read";
    EXPECT_EQ(elements[20], "1") << "the chosen template's number";
}

// The file-reading and screen-capture tabs: each control changed by the
// user, and where OK leaves it in the profile. element: the position (from
// 1) in "AutoProc"/"処理選択" or "Settings"/"画像ﾀｲﾌﾟ"; 0 the whole value.
struct TabRow {
    const char* tab;
    const char* control;  // a button's text, or the label before a list
    int position;         // -1: click the button; else the list position chosen
    const char* section;
    const char* key;
    int element;
    const char* stored;
};

const TabRow kReadingRows[] = {
    {"ファイル読込", "画像色(&M):", 0, "Settings", "MaxColorNum", 0, "0"},
    {"ファイル読込", "DPI(&P):", 1, "Settings", "画像ﾀｲﾌﾟ", 3, "1"},  // 300 dpi is code 1
    {"ファイル読込", "左90度(&L)", -1, "AutoProc", "処理選択", 7, "2"},
    {"ファイル読込", "見開き補正(&B)", -1, "AutoProc", "処理選択", 9, "2"},
    {"ファイル読込", "表示縮尺(&X):", 4, "AutoProc", "FileReadDispScale", 0, "4"},
    {"ファイル読込", "ノイズ除去(&C):", 2, "AutoProc", "処理選択", 24, "2"},
    {"ファイル読込", "文字認識に最適な画像に拡大する(&E)", -1, "AutoProc", "処理選択", 29, "1"},
    {"ファイル読込", "反転箇所の抽出(&V)", -1, "AutoProc", "FileReadAutoReverse", 0, "0"},
    {"ファイル読込", "写真箇所の抽出(&Y)", -1, "AutoProc", "FileReadExPhoto", 0, "1"},
    {"ファイル読込", "デジカメ補正処理(&D)", -1, "Settings", "ImageZidaCame", 0, "1"},
    {"ファイル読込", "手ぶれ・ピンぼけ補整(&Q)", -1, "AutoProc", "FileReadTebureCrrect", 0, "1"},
    {"ファイル読込", "色彩補正(&K)", -1, "Settings", "ImageDCScanClipProc", 0, "1"},
    {"画面読込", "画像を文字認識してテキストとして読込む(&R)", -1, "Settings", "DisplayCaptureMode", 0, "1"},
    {"画面読込", "クリップボードへ貼付け(&C)", -1, "Settings", "DisplayCaptureTarget", 0, "1"},
    {"画面読込", "文字認識に最適な画像に拡大する(&E)", -1, "Settings", "DisplayCaptureAutoExp", 0, "0"},
};

TEST_F(SettingsProgram, FileReadingAndCaptureTabsWriteEachControlOnOk) {
    onSheet(Qt::Key_O, [](QDialog& sheet) {
        auto* tabs = sheet.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        for (const TabRow& row : kReadingRows) {
            SCOPED_TRACE(row.control);
            while (tabs->currentIndex() > 0) QTest::keyClick(tabs->tabBar(), Qt::Key_Left);
            while (tabs->tabText(tabs->currentIndex()) != QString::fromUtf8(row.tab) &&
                   tabs->currentIndex() < tabs->count() - 1)
                QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
            ASSERT_EQ(tabs->tabText(tabs->currentIndex()), QString::fromUtf8(row.tab));
            if (row.position < 0) {
                QAbstractButton* button = visibleButton(sheet, row.control);
                ASSERT_NE(button, nullptr);
                ASSERT_TRUE(button->isEnabled());
                button->setFocus();
                QTest::keyClick(button, Qt::Key_Space);
            } else {
                chooseByArrows(listAfter(sheet, row.control), row.position);
            }
        }
        // Camera correction put the straightening and noise aside; recognised
        // text has no word processor or spreadsheet to go to here.
        QTest::keyClick(tabs->tabBar(), Qt::Key_Left);
        EXPECT_FALSE(visibleButton(sheet, "全体の補正(&T)")->isEnabled());
        EXPECT_FALSE(listAfter(sheet, "ノイズ除去(&C):")->isEnabled());
        QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
        EXPECT_FALSE(visibleButton(sheet, "Wordへ貼付け(&D)")->isEnabled());
        EXPECT_FALSE(visibleButton(sheet, "Excelへ貼付け(&X)")->isEnabled());
        keepPicture(sheet, "capture_tab");
        QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
    });
    std::vector<std::pair<std::string, std::string>> keys;
    for (const TabRow& row : kReadingRows) keys.emplace_back(row.section, row.key);
    const auto values = readProfile(keys);
    for (const TabRow& row : kReadingRows) {
        SCOPED_TRACE(row.control);
        const std::string value = values.at(std::string(row.section) + "/" + row.key);
        if (row.element == 0) {
            EXPECT_EQ(value, row.stored);
        } else {
            const QStringList elements = QString::fromStdString(value).split(',');
            ASSERT_GE(elements.size(), row.element);
            EXPECT_EQ(elements[row.element - 1].toStdString(), row.stored);
        }
    }
}

// Where the profile's sections differ from the file's, over the keys the
// file holds (a few keys live in the profile only); empty when they agree.
std::string sectionsDiffer(const std::string& file, const std::vector<std::string>& sections) {
    QStringList arguments{QString::fromStdString(profilePath()), QString::fromStdString(file)};
    for (const std::string& section : sections) arguments << QString::fromStdString(section);
    return runIniScript("a=read(sys.argv[1]);b=read(sys.argv[2])\n"
                        "for s in sys.argv[3:]:\n"
                        "  p={k:v for k,v in a[s].items() if k in b[s]}\n"
                        "  if p!=dict(b[s]): print(s, set(p.items())^set(b[s].items()))\n",
                        arguments);
}

class SettingsFilesProgram : public SettingsProgram {
protected:
    // Saves or reads the settings file of name in the user data folder
    // through the file menu.
    void throughFileMenu(Qt::Key letter, const std::string& name) {
        bool answered = false;
        whenModalUp([&](QWidget& modal) {
            auto* dialog = qobject_cast<QFileDialog*>(&modal);
            ASSERT_NE(dialog, nullptr) << modalDescription();
            typeNameAndReturn(*dialog, GetUserDataFolder() + "/" + name);
            answered = true;
        });
        // The file menu has two items on G, the first greyed without a
        // picture, which keeps G from reaching the second: the arrows do.
        QWidget* window = frame->mainWindow();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
        QMenu* fileMenu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (fileMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
                                    kMenuKeyWaitMs));
        const QString settingsFiles = QStringLiteral("認識設定ファイル(&G)");
        for (qsizetype i = 0; i < fileMenu->actions().size() &&
                              !(fileMenu->activeAction() && fileMenu->activeAction()->text() == settingsFiles);
             ++i)
            QTest::keyClick(fileMenu, Qt::Key_Down);
        ASSERT_NE(fileMenu->activeAction(), nullptr);
        ASSERT_EQ(fileMenu->activeAction()->text(), QStringLiteral("認識設定ファイル(&G)"));
        QTest::keyClick(fileMenu, Qt::Key_Right);
        QWidget* submenu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            submenu = QApplication::activePopupWidget();
            return submenu != nullptr && submenu != fileMenu && submenu->isVisible();
        }, kMenuKeyWaitMs));
        QTest::keyClick(submenu, letter);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered && QApplication::activeModalWidget() == nullptr; }, 60000))
            << modalDescription();
    }
};

TEST_F(SettingsFilesProgram, ExportedSettingsComeBackAndABadFileIsReadInPart) {
    const std::string exported = GetUserDataFolder() + "/mine.swr";
    throughFileMenu(Qt::Key_S, "mine.swr");
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(exported)));
    // The version mark opens the file, before every section of the profile.
    const QByteArray written = fileBytes(exported);
    EXPECT_TRUE(written.startsWith("[@]")) << written.left(40).toStdString();
    EXPECT_LT(written.indexOf("SettingListVer=1"), written.indexOf("[認識条件]"));
    EXPECT_GE(written.indexOf("SettingListVer=1"), 0);
    // Changed after the export: a recognition and an output setting.
    onSheet(Qt::Key_E, [](QDialog& sheet) {
        choosePage(sheet, "読込", "PDF");
        chooseByArrows(listAfter(sheet, "読み込みDPI(&D):"), 0);
        choosePage(sheet, "認識", "半角文字出力");
        QTest::mouseClick(visibleButton(sheet, "英、数、記号の半角出力(&E)"), Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
    });
    ASSERT_NE(sectionsDiffer(exported, {"認識条件", "解析設定", "Settings"}), "");
    boxes.clear();
    throughFileMenu(Qt::Key_R, "mine.swr");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(sectionsDiffer(exported, {"認識条件", "解析設定", "AutoProc", "Settings"}), "");

    // A file with a section the profile does not keep, a value too long and
    // a broken line: those are refused and named, the rest is read.
    const std::string damaged = GetUserDataFolder() + "/damaged.swr";
    {
        QFile file(QString::fromStdString(damaged));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[@]\nSettingListVer=1\n[Elsewhere]\nPdfOutputDpi=200\n[Settings]\nPdfOutputDpi=300\n");
        file.write(("PDFAuthor=" + std::string(300, 'x') + "\n").c_str());
        file.write("this line is broken\n[認識条件]\nEngOCR=1\n");
    }
    throughFileMenu(Qt::Key_R, "damaged.swr");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("4行目 (設定項目ではありません): PdfOutputDpi=200"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("7行目 (値が長すぎます)"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("8行目 (行の形式が正しくありません): this line is broken"), std::string::npos) << boxes[0];
    const auto values = readProfile({{"Settings", "PdfOutputDpi"}, {"Settings", "PDFAuthor"}, {"認識条件", "EngOCR"}});
    EXPECT_EQ(values.at("Settings/PdfOutputDpi"), "300");
    EXPECT_EQ(values.at("Settings/PDFAuthor"), "");
    EXPECT_EQ(values.at("認識条件/EngOCR"), "1");
}


// A settings file read puts what it brings on the toolbars: the attribute
// bar's language button shows the file's Japanese again after English was
// chosen from the menu.
TEST_F(SettingsFilesProgram, AReadFileRefillsTheToolbars) {
    QAction* language = nullptr;
    for (QAction* action : frame->GetBars()->toolBar(kIdAttrToolBar)->actions())
        if (commandIdOf(action) == kCmdLanguageButton) language = action;
    ASSERT_NE(language, nullptr);
    const auto shown = [&] { return language->icon().pixmap(QSize(kLargeIcons, kLargeIcons)).toImage(); };
    const UINT stored = frame->settings().languageCommand;
    ASSERT_NE(stored, kCmdLangEnglish);
    const QImage japanese = shown();
    throughFileMenu(Qt::Key_S, "japanese.swr");
    triggerMenu(kCmdLangEnglish);
    ASSERT_EQ(frame->settings().languageCommand, kCmdLangEnglish);
    ASSERT_NE(shown(), japanese) << "the menu's English is shown";
    throughFileMenu(Qt::Key_R, "japanese.swr");
    EXPECT_EQ(frame->settings().languageCommand, stored);
    EXPECT_EQ(shown(), japanese);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A settings file's paths are taken over only where they exist here; the
// settings of the other groups in the file stay as the profile has them.
TEST_F(SettingsFilesProgram, PathsOfASettingsFileAreTakenOnlyWhereTheyExist) {
    const std::string here = GetUserDataFolder();
    const std::string list = here + "/mine.lst";
    const std::string results = here + "/results";
    {
        QFile file(QString::fromStdString(list));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a\tb\n");
    }
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(results)));
    struct Row {
        const char* section;
        const char* key;
        std::string inFile;
        bool taken;
    };
    const Row rows[] = {
        {"FilePath", "ReplaceListFile", list, true},
        {"FolderPath", "AutoSaveFolder", results, true},
        {"WatchFolder", "AutoSavePath", "/nowhere/results", false},
        {"Settings", "CharspecFile", "/nowhere/mine.csp", false},
        {"FolderPath", "TextFolder", results, false},  // not a path the file carries over
        {"Settings", "WWEditFontBoldJ", "700", false},  // another group's setting
    };
    const auto writeFile = [&](const std::string& name, bool withRows) {
        QFile file(QString::fromStdString(here + "/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[@]\nSettingListVer=1\n");
        for (const Row& row : rows)
            if (withRows)
                file.write(("[" + std::string(row.section) + "]\n" + row.key + "=" + row.inFile + "\n").c_str());
    };
    // A file with the version alone has the profile written whole.
    writeFile("empty.swr", false);
    throughFileMenu(Qt::Key_R, "empty.swr");
    std::vector<std::pair<std::string, std::string>> keys;
    for (const Row& row : rows) keys.emplace_back(row.section, row.key);
    const auto before = readProfile(keys);
    for (const Row& row : rows) ASSERT_NE(before.at(std::string(row.section) + "/" + row.key), row.inFile);
    writeFile("paths.swr", true);
    throughFileMenu(Qt::Key_R, "paths.swr");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const auto after = readProfile(keys);
    for (const Row& row : rows) {
        const std::string key = std::string(row.section) + "/" + row.key;
        EXPECT_EQ(after.at(key), row.taken ? row.inFile : before.at(key)) << key;
    }
}

// The fixed name of cloud transfers takes at most 20 Shift-JIS bytes: typing
// stops there, so ten double-byte characters fit and an eleventh does not.
// A service without its plug-in keeps its kind.
TEST_F(SettingsProgram, TheCloudPageStopsTheFixedNameAtItsLimit) {
    onSheet(Qt::Key_E, [](QDialog& sheet) {
        choosePage(sheet, "保存･転送", "クラウド・タブレット");
        QLineEdit* name = nullptr;
        for (QLineEdit* edit : sheet.findChildren<QLineEdit*>())
            if (edit->isVisible() && edit->text() == QStringLiteral("Vnl")) name = edit;
        ASSERT_NE(name, nullptr);
        EXPECT_FALSE(name->isEnabled());
        chooseByArrows(listAfter(sheet, "設定方法(&M)"), 2);
        ASSERT_TRUE(name->isEnabled());
        name->setFocus();
        name->selectAll();
        for (const QChar c : QStringLiteral("あいうえおかきくけこさ"))
            QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(c), Qt::NoModifier);
        EXPECT_EQ(name->text(), QStringLiteral("あいうえおかきくけこ"));
        QComboBox* dropbox = listAfter(sheet, "Dropbox(&D)");
        ASSERT_NE(dropbox, nullptr);
        EXPECT_EQ(dropbox->isEnabled(), AfxGetApp() != nullptr && GetVnlApp()->m_cloudPlugins.HasService(kCloudDropbox));
        keepPicture(sheet, "cloud_page");
        QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
    });
    const auto values = readProfile({{"Settings", "CloudBaseName"}, {"Settings", "TransFileName"}, {"Settings", "Dropbox"}});
    EXPECT_EQ(values.at("Settings/CloudBaseName"), "あいうえおかきくけこ");
    EXPECT_EQ(values.at("Settings/TransFileName"), "2");
    EXPECT_EQ(values.at("Settings/Dropbox"), "15");
}

// ---- The display pages: fonts and character-class colours ----

// The entry of the visible list that holds it, clicked.
void chooseListEntry(QDialog& sheet, const char* entry) {
    for (QListWidget* list : sheet.findChildren<QListWidget*>()) {
        if (!list->isVisible()) continue;
        const auto found = list->findItems(QString::fromUtf8(entry), Qt::MatchExactly);
        if (found.isEmpty()) continue;
        ASSERT_TRUE(list->isEnabled()) << entry;
        list->scrollToItem(found[0]);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
        ASSERT_TRUE(found[0]->isSelected()) << entry;
        return;
    }
    FAIL() << "no list entry " << entry;
}

// The colour button of the class colour table's index, pressed by the space bar.
void pressColorButton(QDialog& sheet, int index) {
    for (QPushButton* button : sheet.findChildren<QPushButton*>()) {
        if (!button->isVisible() || button->accessibleName() != QString::number(index)) continue;
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        return;
    }
    FAIL() << "no colour button " << index;
}

TEST_F(SettingsProgram, FontAndColourPagesWriteTheirKeysOnOk) {
    const std::string text = installedFamily({"DejaVu Sans Mono", "Liberation Mono"});
    const std::string japanese = installedFamily({"Noto Sans CJK JP", "IPAGothic"}, {text});
    const std::string western = installedFamily({"DejaVu Serif", "Liberation Serif"}, {text, japanese});
    const std::string candidates = installedFamily({"DejaVu Sans", "Liberation Sans"}, {text, japanese, western});
    onSheet(Qt::Key_E, [&](QDialog& sheet) {
        choosePage(sheet, "表示", "フォント");
        pressAndAnswer(sheet, "表示フォント設定(&F)...",
                       [&](bool& done) { answerFontDialog(&sheet, text, 20, done); });
        pressAndAnswer(sheet, "日本語フォント設定(&J)...",
                       [&](bool& done) { answerFontDialog(&sheet, japanese, 0, done); });
        pressAndAnswer(sheet, "欧文フォント設定(&E)...",
                       [&](bool& done) { answerFontDialog(&sheet, western, 0, done); });
        pressAndAnswer(sheet, "文字の色設定(&T)...", [&](bool& done) { answerColorDialog(sheet, "#204060", done); });
        pressAndAnswer(sheet, "背景の色設定(&B)...", [&](bool& done) { answerColorDialog(sheet, "#f0e0d0", done); });
        pressAndAnswer(sheet, "候補文字フォント設定(&K)...",
                       [&](bool& done) { answerFontDialog(&sheet, candidates, 18, done); });
        QTest::mouseClick(visibleButton(sheet, "表示フォントの変更を全てのページに反映する(&C)"), Qt::LeftButton, {},
                          QPoint(4, 4));
        keepPicture(sheet, "font_page");

        // Digits in magenta (index 6); the tab in user colour 16, which is
        // defined anew; the line feed reset with the rest, then set again.
        choosePage(sheet, "表示", "文字種別表示色");
        ASSERT_FALSE(visibleButton(sheet, "文字の色設定(&S)...")->isEnabled());
        chooseListEntry(sheet, "数字");
        pressColorButton(sheet, 6);
        chooseListEntry(sheet, "タブ");
        pressColorButton(sheet, 16);
        pressAndAnswer(sheet, "文字の色設定(&S)...", [&](bool& done) { answerColorDialog(sheet, "#123456", done); });
        keepPicture(sheet, "colour_page");
        QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
    });
    const auto values = readProfile({{"Settings", "ﾃｷｽﾄﾌｫﾝﾄ"},
                                     {"Settings", "ﾃｷｽﾄｻｲｽﾞ"},
                                     {"Settings", "WWEditFontNameJ"},
                                     {"Settings", "WWEditFontNameE"},
                                     {"Settings", "ﾃｷｽﾄ色"},
                                     {"Settings", "ﾃｷｽﾄ背景色"},
                                     {"Settings", "候補文字ﾌｫﾝﾄ"},
                                     {"Settings", "候補文字ｻｲｽﾞ"},
                                     {"Settings", "ChangeAllTextFont"},
                                     {"Settings", "文字種別色"},
                                     {"Settings", "文字種別色定義"}});
    EXPECT_EQ(values.at("Settings/ﾃｷｽﾄﾌｫﾝﾄ"), text);
    EXPECT_EQ(values.at("Settings/ﾃｷｽﾄｻｲｽﾞ"), "20");
    EXPECT_EQ(values.at("Settings/WWEditFontNameJ"), japanese);
    EXPECT_EQ(values.at("Settings/WWEditFontNameE"), western);
    // Colours as 0x00BBGGRR numbers.
    EXPECT_EQ(values.at("Settings/ﾃｷｽﾄ色"), std::to_string(0x604020));
    EXPECT_EQ(values.at("Settings/ﾃｷｽﾄ背景色"), std::to_string(0xd0e0f0));
    EXPECT_EQ(values.at("Settings/候補文字ﾌｫﾝﾄ"), candidates);
    EXPECT_EQ(values.at("Settings/候補文字ｻｲｽﾞ"), "18");
    EXPECT_EQ(values.at("Settings/ChangeAllTextFont"), "0");
    EXPECT_EQ(values.at("Settings/文字種別色"), "0,0,11,4,6,0,0,0,0,11,11,11,4,16,9");
    EXPECT_TRUE(QString::fromStdString(values.at("Settings/文字種別色定義")).startsWith(QString::number(0x563412) + ","))
        << values.at("Settings/文字種別色定義");
}

// A user colour redefined stays in the table when the sheet is cancelled;
// "すべて基本色に戻す" puts every class back.
TEST_F(SettingsProgram, ARedefinedColourOutlivesCancelAndResetRestoresTheClasses) {
    onSheet(Qt::Key_E, [](QDialog& sheet) {
        choosePage(sheet, "表示", "文字種別表示色");
        chooseListEntry(sheet, "漢字");
        pressColorButton(sheet, 17);
        pressAndAnswer(sheet, "文字の色設定(&S)...", [&](bool& done) { answerColorDialog(sheet, "#00ff80", done); });
        QTest::keyClick(&sheet, Qt::Key_Escape);
    });
    EXPECT_EQ(frame->settings().customColors[1], 0x80ff00);
    EXPECT_EQ(frame->settings().charClassColors, kDefaultClassColors);
    onSheet(Qt::Key_E, [](QDialog& sheet) {
        choosePage(sheet, "表示", "文字種別表示色");
        chooseListEntry(sheet, "ひらがな");
        pressColorButton(sheet, 17);
        chooseListEntry(sheet, "改行,空白");
        pressColorButton(sheet, 3);
        QTest::mouseClick(visibleButton(sheet, "すべて基本色に戻す(&R)"), Qt::LeftButton);
        QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
    });
    EXPECT_EQ(readProfile({{"Settings", "文字種別色"}}).at("Settings/文字種別色"), "0,0,11,4,0,0,0,0,0,11,11,11,4,2,9");
}

// A rendered vertical page to read after the ruby kana were chosen: some of
// its words have ruby, set in hiragana, and none of its text is in brackets.
class RubyKindProgram : public SettingsProgram {
protected:
    void SetUp() override {
        const std::string folder = testing::freshFolder("ruby");
        ASSERT_EQ(std::system(("/usr/bin/python3 " + std::string(std::getenv("VARNEL_SOURCE_DIR")) +
                               "/tools/render_pages/render_pages.py --kind vertical --ruby --out " + folder +
                               " --name ruby >/dev/null").c_str()),
                  0);
        start({folder + "/ruby.png"}, false);
    }
};

// "ルビ認識文字種(&K):" chosen by keys is stored under "ルビ文字種", and the
// next recognition hands those kana to the layout library, which reads ruby
// lines with them only: the ruby, inserted into the text between the default
// brackets, comes out in hiragana alone.
TEST_F(RubyKindProgram, TheRubyKanaChosenAreStoredAndTheRubyIsReadInThem) {
    onSheet(Qt::Key_O, [](QDialog& sheet) {
        showTab(sheet, "認識");
        QComboBox* kinds = listAfter(sheet, "ルビ認識文字種(&K):");
        ASSERT_NE(kinds, nullptr);
        EXPECT_TRUE(kinds->isEnabled());
        EXPECT_EQ(kinds->currentText(), QStringLiteral("かな"));
        chooseByArrows(kinds, 1);
        EXPECT_EQ(kinds->currentText(), QStringLiteral("ひらがな"));
        QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
    });
    EXPECT_EQ(readProfile({{"認識条件", "ルビ文字種"}}).at("認識条件/ルビ文字種"), "10");
    EXPECT_EQ(GetRubyCharKind(), kKindHiragana | kKindKatakana) << "both kana until a page is read";
    triggerMenu(kCmdRubyInsert);
    recogniseAllByKey();
    EXPECT_EQ(GetRubyCharKind(), kKindHiragana);
    const QString text = QString::fromStdString(workspace->PageTextUtf8(pageId(1)));
    int rubies = 0;
    for (const QRegularExpressionMatch& ruby : QRegularExpression("\\(([^)]*)\\)").globalMatch(text)) {
        ++rubies;
        for (const QChar c : ruby.captured(1))
            EXPECT_TRUE(c.unicode() >= 0x3041 && c.unicode() <= 0x309F) << "not hiragana: " << text.toStdString();
    }
    EXPECT_GT(rubies, 0) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("桜(さくら)"))) << text.toStdString();
}

class DisplaySettingsProgram : public SettingsProgram {
protected:
    void SetUp() override { start({testing::sharedPage("phototest.tif")}); }

    text::COcrTxView* textView() {
        auto* window = dynamic_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
        return window != nullptr ? window->view() : nullptr;
    }
    // Pixels of the text view in exactly the colour.
    int pixelsOf(QRgb colour) {
        const QImage image = textView()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return count;
    }
};

// The text window of a recognised page takes the font and the class colour
// chosen on the sheet as soon as it closes with OK.
TEST_F(DisplaySettingsProgram, ANewFontAndDigitColourShowInTheTextWindowAfterOk) {
    recogniseAllByKey();
    ASSERT_NE(textView(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return textView()->isVisible(); }, kWindowWaitMs));
    // The simple display (Ctrl+H leaves the layout display), where each
    // character shows in its class's colour: the toolbar's colour menu,
    // "文字種別".
    if (textView()->displayMode() == text::kLayoutDisplay) {
        frame->mainWindow()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->mainWindow()));
        QTest::keyClick(frame->mainWindow(), Qt::Key_H, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return textView()->displayMode() != text::kLayoutDisplay; }, kWindowWaitMs));
    }
    QToolButton* colours = nullptr;
    for (QToolButton* button : frame->mainWindow()->findChildren<QToolButton*>())
        if (button->toolTip() == QStringLiteral("テキスト表示色の選択") && button->isVisible()) colours = button;
    ASSERT_NE(colours, nullptr);
    // The buttons follow their commands when the program is idle; started
    // in the test's process the program has no message loop of its own, so
    // its idle step is run here as that loop would.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        app.OnIdle(0);
        return colours->isEnabled();
    }, kWindowWaitMs));
    // The button's menu runs while the click lasts: its letter is pressed
    // once it is up.
    bool chosen = false;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &chosen] {
        QWidget* menu = QApplication::activePopupWidget();
        if (menu == nullptr || !menu->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        QTest::keyClick(menu, Qt::Key_K);
        chosen = true;
    });
    poll->start(kModalPollMs);
    QTest::mouseClick(colours, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen; }, kMenuKeyWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->settings().intValue("Settings", "TextDispColor") == 1; }, 60000));
    constexpr QRgb kMagenta = 0xFF00FF;
    EXPECT_EQ(pixelsOf(kMagenta), 0);

    const std::string family = installedFamily({"DejaVu Sans Mono", "Liberation Mono"},
                                               {textView()->viewport()->font().family().toStdString()});
    onSheet(Qt::Key_E, [&](QDialog& sheet) {
        choosePage(sheet, "表示", "フォント");
        pressAndAnswer(sheet, "表示フォント設定(&F)...",
                       [&](bool& done) { answerFontDialog(&sheet, family, 20, done); });
        choosePage(sheet, "表示", "文字種別表示色");
        chooseListEntry(sheet, "数字");
        pressColorButton(sheet, 6);
        QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
    });
    text::COcrTxView* view = textView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->viewport()->font().family() == QString::fromStdString(family); },
                                kWindowWaitMs))
        << view->viewport()->font().family().toStdString();
    EXPECT_EQ(view->TextFont().pointSize, 20);
    // "12 point" and the other numbers of the page now show in magenta.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pixelsOf(kMagenta) > 20; }, kWindowWaitMs)) << pixelsOf(kMagenta);
    const std::string shot = testing::scratchHome() + "/text_window_after_sheet.png";
    EXPECT_TRUE(frame->mainWindow()->grab().save(QString::fromStdString(shot)));
    std::printf("text window picture: %s\n", shot.c_str());
}

// The replace-list file chosen through its own dialog from the recognition
// tab: a path too long for the stored field is refused and leaves the box
// as it was; a chosen list shows in the box, and OK puts it in the profile.
TEST_F(SettingsProgram, TheReplaceListFileIsChosenThroughItsDialog) {
    const std::string list = testing::scratchHome() + "/mine.lst";
    std::string deep = testing::scratchHome();
    while (deep.size() < 280) deep += "/" + std::string(40, 'd');
    std::filesystem::create_directories(deep);
    const std::string tooLong = deep + "/long.lst";
    for (const std::string& path : {list, tooLong}) std::ofstream(path) << "";
    std::vector<std::string> shownInBox;
    std::vector<std::string> seenBoxes;
    onSheet(Qt::Key_O, [&](QDialog& sheet) {
        showTab(sheet, "認識");
        QAbstractButton* choose = visibleButton(sheet, "置換リスト選択(&E)...");
        ASSERT_NE(choose, nullptr);
        EXPECT_FALSE(choose->isEnabled());
        QTest::mouseClick(visibleButton(sheet, "置換リストで一括置換を行う(&R)"), Qt::LeftButton, {}, QPoint(4, 4));
        ASSERT_TRUE(choose->isEnabled());
        whenModalUp([&](QWidget& modal) {
            auto* listDialog = qobject_cast<QDialog*>(&modal);
            ASSERT_NE(listDialog, nullptr);
            EXPECT_EQ(listDialog->windowTitle(), QStringLiteral("置換リストファイルの選択"));
            auto* box = listDialog->findChild<QLineEdit*>();
            ASSERT_NE(box, nullptr);
            for (const std::string& path : {tooLong, list}) {
                showBoxes = false;
                boxes.clear();
                whenModalUp([&](QWidget& files) { typeIntoFileDialog(files, QString::fromStdString(path)); },
                            listDialog);
                QTest::mouseClick(visibleButton(*listDialog, "選択(&S)..."), Qt::LeftButton);
                shownInBox.push_back(box->text().toStdString());
                seenBoxes.insert(seenBoxes.end(), boxes.begin(), boxes.end());
            }
            keepPicture(*listDialog, "replace_list_file_dialog");
            QTest::mouseClick(visibleButton(*listDialog, "OK"), Qt::LeftButton);
        }, &sheet);
        QTest::mouseClick(choose, Qt::LeftButton);
        QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
    });
    ASSERT_EQ(shownInBox.size(), 2u);
    EXPECT_NE(shownInBox[0], tooLong);
    ASSERT_EQ(seenBoxes.size(), 1u);
    EXPECT_NE(seenBoxes[0].find("パスが長すぎるため使用できません（259 バイトまで）。"), std::string::npos) << seenBoxes[0];
    EXPECT_EQ(shownInBox[1], list);
    EXPECT_EQ(readProfile({{"FilePath", "ReplaceListFile"}}).at("FilePath/ReplaceListFile"), list);
}

// The recognition tab's "欧文言語(&W)..." opens "言語設定" with the stored
// choice (English by default); an empty choice is refused with its message
// and the dialog stays; German and French, OK on both, reach the profile as
// bits 2 and 4.
TEST_F(SettingsProgram, MixedEuropeanLanguagesAreChosenInTheirDialog) {
    std::vector<std::string> refusals;
    bool englishShown = false;
    onSheet(Qt::Key_O, [&](QDialog& sheet) {
        showTab(sheet, "認識");
        QAbstractButton* open = visibleButton(sheet, "欧文言語(&W)...");
        ASSERT_NE(open, nullptr);
        whenModalUp([&](QWidget& modal) {
            auto* dialog = qobject_cast<QDialog*>(&modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("言語設定"));
            QAbstractButton* english = visibleButton(*dialog, "英語(&B)");
            ASSERT_NE(english, nullptr);
            englishShown = english->isChecked();
            keepPicture(*dialog, "mixed_languages_dialog");
            QTest::mouseClick(english, Qt::LeftButton, {}, QPoint(4, 4));
            showBoxes = false;
            boxes.clear();
            QTest::mouseClick(visibleButton(*dialog, "OK"), Qt::LeftButton);
            refusals = boxes;
            EXPECT_TRUE(dialog->isVisible()) << "an empty choice keeps the dialog open";
            for (const char* language : {"ドイツ語(&G)", "フランス語(&F)"})
                QTest::mouseClick(visibleButton(*dialog, language), Qt::LeftButton, {}, QPoint(4, 4));
            QTest::mouseClick(visibleButton(*dialog, "OK"), Qt::LeftButton);
        }, &sheet);
        QTest::mouseClick(open, Qt::LeftButton);
        QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
    });
    EXPECT_TRUE(englishShown);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].find("混在認識時の欧文言語が選択されていません。"), std::string::npos) << refusals[0];
    EXPECT_EQ(readProfile({{"認識条件", "欧文マルチ言語"}}).at("認識条件/欧文マルチ言語"), "6");
}

// The font page's "認識字体のフォント設定(&R)..." opens the typeface fonts
// dialog with the stored fonts in its samples; a Gothic face chosen there
// and OK on both dialogs reach the profile, while the other typefaces keep
// theirs; cancelling the dialog after choosing a Mincho face writes nothing.
TEST_F(SettingsProgram, TypefaceFontsAreChosenInTheirDialog) {
    const std::string gothic = installedFamily({"DejaVu Sans", "Liberation Sans"});
    const std::string mincho = installedFamily({"DejaVu Serif", "Liberation Serif"}, {gothic});
    const auto before = readProfile({{"Settings", "明朝体ﾌｫﾝﾄ"}, {"Settings", "教科書体ﾌｫﾝﾄ"}});
    std::string minchoSampleTip;
    onSheet(Qt::Key_E, [&](QDialog& sheet) {
        choosePage(sheet, "表示", "フォント");
        for (const bool keep : {false, true}) {
            QAbstractButton* open = visibleButton(sheet, "認識字体のフォント設定(&R)...");
            ASSERT_NE(open, nullptr);
            whenModalUp([&](QWidget& modal) {
                auto* dialog = qobject_cast<QDialog*>(&modal);
                ASSERT_NE(dialog, nullptr);
                EXPECT_EQ(dialog->windowTitle(), QStringLiteral("認識字体のフォント設定"));
                for (QLabel* label : dialog->findChildren<QLabel*>())
                    if (label->text() == QStringLiteral("これは明朝体フォントです")) minchoSampleTip = label->toolTip().toStdString();
                if (keep) {
                    pressAndAnswer(*dialog, "ゴシック体(&G)...",
                                   [&](bool& done) { answerFontDialog(dialog, gothic, 0, done); });
                    keepPicture(*dialog, "typeface_fonts_dialog");
                    QTest::mouseClick(visibleButton(*dialog, "OK"), Qt::LeftButton);
                } else {
                    pressAndAnswer(*dialog, "明朝体(&M)...",
                                   [&](bool& done) { answerFontDialog(dialog, mincho, 0, done); });
                    QTest::mouseClick(visibleButton(*dialog, "キャンセル"), Qt::LeftButton);
                }
            }, &sheet);
            QTest::mouseClick(open, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &sheet; }, 60000));
        }
        QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
    });
    // Faces never written are the defaults.
    const auto stored = [&](const char* key) {
        const std::string value = before.at(std::string("Settings/") + key);
        return value == "<missing>" ? std::string("ＭＳ 明朝") : value;
    };
    EXPECT_EQ(minchoSampleTip, stored("明朝体ﾌｫﾝﾄ")) << "the sample shows the stored face";
    const auto after =
        readProfile({{"Settings", "明朝体ﾌｫﾝﾄ"}, {"Settings", "ゴシック体ﾌｫﾝﾄ"}, {"Settings", "教科書体ﾌｫﾝﾄ"}});
    EXPECT_EQ(after.at("Settings/ゴシック体ﾌｫﾝﾄ"), gothic);
    EXPECT_EQ(after.at("Settings/明朝体ﾌｫﾝﾄ"), stored("明朝体ﾌｫﾝﾄ"));
    EXPECT_EQ(after.at("Settings/教科書体ﾌｫﾝﾄ"), stored("教科書体ﾌｫﾝﾄ"));
}

}  // namespace
}  // namespace varnel
