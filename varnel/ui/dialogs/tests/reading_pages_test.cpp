// The operation sheet's own tabs (continuous processing, cloud monitoring,
// file reading, screen capture, file saving) on their own: the flow's
// pictures of the chosen source and step, what they show of stored values
// the lists cannot hold, the histories of names in a profile, the checks of
// a name as the page is left, and which controls step aside for the camera
// correction, the engines, the missing plug-ins and office programs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/settings_store.h"
#include "msgbox.h"

#include "ui/dialogs/operation_pages.h"

namespace varnel {
namespace {

// Puts the operation sheet's pages one at a time into a sheet of their own and checks both what
// they show and what they leave in their members. Most tests go through onPage: members are set
// before it, controls are looked at and clicked inside it, and the members are read after it, when
// OK has written them or Cancel has not. Tests on SavingPages also share a message box hook that
// fills shownBoxes and a temporary folder for the profile. The environment makes the QApplication
// before the first test.
class DialogEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Static because QApplication refers to argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "reading_pages_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
};
// Registered while the program's globals are set up; googletest then owns the object and runs its
// SetUp before the tests.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

// Asking for the wrong class gives null just as an unknown id does: control<QLabel> on the
// resolution list finds nothing.
template <typename Widget>
Widget* control(CWnd& page, int id) {
    CWnd* item = page.GetDlgItem(id);
    return item != nullptr ? qobject_cast<Widget*>(item->widget()) : nullptr;
}

// Shows the page in a sheet, runs look on it and closes the sheet with OK
// or Cancel.
void onPage(CPropertyPage& page, bool ok, const std::function<void()>& look) {
    CPropertySheet sheet("操作設定");
    sheet.AddPage(&page);
    // Queued first, as DoModal blocks. The references stay good because DoModal returns only after
    // this has clicked the closing button.
    QTimer::singleShot(0, [&] {
        look();
        auto* button = control<QAbstractButton>(sheet, ok ? IDOK : IDCANCEL);
        ASSERT_NE(button, nullptr);
        // This must close the sheet. A page that refuses to be left would keep it open, so the
        // test of a refused name runs its own sheet instead.
        button->click();
    });
    sheet.DoModal();
    // The closed sheet's window goes now, so that no later box takes it
    // for the active window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

constexpr int kDpiList = 20701, kCamera = 1861, kDeskewWhole = 1133, kNoise = 1392, kShake = 1937, kColour = 1947;
// The first two are the capture modes, the other four the targets.
constexpr int kImage = 1721, kRecognise = 1722, kWindow = 1723, kClipboard = 1727, kWord = 1724, kExcel = 1725;

constexpr int kFromScanner = 1064, kFromFile = 1065, kUntilCapture = 1070, kUntilLayout = 1071, kUntilRecognition = 1072,
              kUntilSave = 1073, kConnector1 = 1109, kConnector2 = 1110, kConnector3 = 1111;

// Compares pictures by the number the page notes on the widget, not by their pixels. A missing
// control gives -1, a widget without the property 0.
int pictureOf(CWnd& page, int id) {
    CWnd* item = page.GetDlgItem(id);
    return item != nullptr ? item->widget()->property("pictureId").toInt() : -1;
}

// The page's four step members in the order of the flow. One of them is meant to be 1, but stored
// values may have two.
struct AutoSetStep {
    int capture, layout, recognition, save;
};

// In the second row the clicks on 1065 and 1073 move the choice from scanner to files and from
// recognition to saving: the three earlier steps show as passed, all three connectors as active,
// and only the saving member is 1 afterwards.
TEST(ContinuousProcessingPage, PicturesFollowTheSourceAndTheStepAndEnginesLimitTheSteps) {
    using P = CAutoSetDlg::Picture;
    struct Row {
        const char* name;
        // 0 leaves all steps open. 1 takes away layout and saving, 2 only saving, and a stored
        // step that is taken away moves back to an earlier one.
        int engine;
        int fromFile;
        AutoSetStep stored;
        int click1, click2;  // buttons clicked on the page, or 0
        int sources[2];      // pictures of 1064, 1065
        int steps[4];        // pictures of 1070 to 1073
        // A connector is active if the chosen step lies beyond it. Up to layout only the first is,
        // up to recognition the first two, up to saving all three.
        int connectors[3];   // pictures of 1109 to 1111
        // These hold for the step's button and for the connector beside it: 1109 goes with layout,
        // 1111 with saving.
        bool layoutOn, saveOn;
        // What OK stores, with exactly one step set: {0, 1, 1, 0} comes back as {0, 1, 0, 0}.
        AutoSetStep after;
        int fileAfter;
    } rows[] = {
        {"the defaults: the scanner, up to recognition", 0, 0, {0, 0, 1, 0}, 0, 0,
         {P::kBitmapScannerChosen, P::kBitmapFile},
         {P::kIconStepBefore, P::kIconStepBefore, P::kIconStepChosen, P::kIconSaveNotChosen},
         {P::kBitmapCaptureLayoutActive, P::kBitmapLayoutRecognitionActive, P::kBitmapRecognitionSave}, true, true,
         {0, 0, 1, 0}, 0},
        {"files, up to saving, chosen by clicks", 0, 0, {0, 0, 1, 0}, kFromFile, kUntilSave,
         {P::kBitmapScanner, P::kBitmapFileChosen},
         {P::kIconStepBefore, P::kIconStepBefore, P::kIconStepBefore, P::kIconStepChosen},
         {P::kBitmapCaptureLayoutActive, P::kBitmapLayoutRecognitionActive, P::kBitmapRecognitionSaveActive}, true, true,
         {0, 0, 0, 1}, 1},
        {"up to the image alone", 0, 1, {0, 1, 0, 0}, kUntilCapture, 0,
         {P::kBitmapScanner, P::kBitmapFileChosen},
         {P::kIconStepChosen, P::kIconStepAfter, P::kIconStepAfter, P::kIconSaveNotChosen},
         {P::kBitmapCaptureLayout, P::kBitmapLayoutRecognition, P::kBitmapRecognitionSave}, true, true,
         {1, 0, 0, 0}, 1},
        {"two stored stops show as the earlier one", 0, 0, {0, 1, 1, 0}, 0, 0,
         {P::kBitmapScannerChosen, P::kBitmapFile},
         {P::kIconStepBefore, P::kIconStepChosen, P::kIconStepAfter, P::kIconSaveNotChosen},
         {P::kBitmapCaptureLayoutActive, P::kBitmapLayoutRecognition, P::kBitmapRecognitionSave}, true, true,
         {0, 1, 0, 0}, 0},
        {"the European engine: layout becomes the image, no saving", 1, 0, {0, 1, 0, 0}, 0, 0,
         {P::kBitmapScannerChosen, P::kBitmapFile},
         {P::kIconStepChosen, P::kIconStepAfter, P::kIconStepAfter, P::kIconSaveNotChosen},
         {P::kBitmapCaptureLayout, P::kBitmapLayoutRecognition, P::kBitmapRecognitionSave}, false, false,
         {1, 0, 0, 0}, 0},
        {"the Asian engine: saving becomes recognition", 2, 0, {0, 0, 0, 1}, 0, 0,
         {P::kBitmapScannerChosen, P::kBitmapFile},
         {P::kIconStepBefore, P::kIconStepBefore, P::kIconStepChosen, P::kIconSaveNotChosen},
         {P::kBitmapCaptureLayoutActive, P::kBitmapLayoutRecognitionActive, P::kBitmapRecognitionSave}, true, false,
         {0, 0, 1, 0}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CAutoSetDlg page;
        page.m_nEngineMode = row.engine;
        page.m_bFromFile = row.fromFile;
        // The source is kept in two members that must be opposites, here and after OK.
        page.m_bFromScanner = 1 - row.fromFile;
        page.m_bUntilCapture = row.stored.capture;
        page.m_bUntilLayout = row.stored.layout;
        page.m_bUntilRecognition = row.stored.recognition;
        page.m_bUntilSave = row.stored.save;
        onPage(page, true, [&] {
            // The clicks come before the checks, so the pictures are those the page has redrawn,
            // not those it opened with.
            for (const int click : {row.click1, row.click2})
                if (click != 0) control<QAbstractButton>(page, click)->click();
            EXPECT_EQ(pictureOf(page, kFromScanner), row.sources[0]);
            EXPECT_EQ(pictureOf(page, kFromFile), row.sources[1]);
            const int steps[] = {kUntilCapture, kUntilLayout, kUntilRecognition, kUntilSave};
            for (int i = 0; i < 4; ++i) EXPECT_EQ(pictureOf(page, steps[i]), row.steps[i]) << "step " << i;
            const int connectors[] = {kConnector1, kConnector2, kConnector3};
            for (int i = 0; i < 3; ++i) EXPECT_EQ(pictureOf(page, connectors[i]), row.connectors[i]) << "connector " << i;
            // The right number alone does not show that a picture was loaded, so one is checked
            // for content.
            EXPECT_FALSE(control<QLabel>(page, kConnector1)->pixmap().isNull());
            EXPECT_EQ(control<QAbstractButton>(page, kUntilLayout)->isEnabled(), row.layoutOn);
            EXPECT_EQ(control<QLabel>(page, kConnector1)->isEnabled(), row.layoutOn);
            EXPECT_EQ(control<QAbstractButton>(page, kUntilSave)->isEnabled(), row.saveOn);
            EXPECT_EQ(control<QLabel>(page, kConnector3)->isEnabled(), row.saveOn);
            EXPECT_FALSE(control<QAbstractButton>(page, kFromFile)->toolTip().isEmpty());
        });
        EXPECT_EQ(page.m_bUntilCapture, row.after.capture);
        EXPECT_EQ(page.m_bUntilLayout, row.after.layout);
        EXPECT_EQ(page.m_bUntilRecognition, row.after.recognition);
        EXPECT_EQ(page.m_bUntilSave, row.after.save);
        EXPECT_EQ(page.m_bFromFile, row.fileAfter);
        EXPECT_EQ(page.m_bFromScanner, 1 - row.fileAfter);
    }
}

// The list holds 200, 300, 400 and 600 at indexes 0 to 3. Other values are not rounded to the
// nearest: 250, 1200 and 0 all select index 2. As OK stores what is shown, opening the page and
// pressing OK is enough to turn 250 into 400.
TEST(FileReadingPage, ResolutionsOutsideTheListShowAndStoreAs400) {
    struct Row {
        int stored;
        int shown;  // the list's entry
        int after;  // the member after OK
    } rows[] = {{200, 0, 200}, {300, 1, 300}, {400, 2, 400}, {600, 3, 600}, {250, 2, 400}, {1200, 2, 400}, {0, 2, 400}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        CPropPageFileRD page;
        page.m_nDpi = row.stored;
        int shown = -1;
        onPage(page, true, [&] { shown = control<QComboBox>(page, kDpiList)->currentIndex(); });
        EXPECT_EQ(shown, row.shown);
        EXPECT_EQ(page.m_nDpi, row.after);
    }
}

// The camera box is clicked on, off and on again, and the other controls must follow it both ways.
// In the end the members must hold the values from before, although the straightening and noise
// controls are disabled when OK is pressed.
TEST(FileReadingPage, CameraCorrectionSetsStraighteningAsideAndKeepsItsValues) {
    CPropPageFileRD page;
    page.m_nDeskew = 2;
    page.m_nNoiseRemoval = 3;
    page.m_nCameraOptions = 0x100 | CPropPageFileRD::kCameraPaperBorder;  // a bit the page does not show
    onPage(page, true, [&] {
        auto* camera = control<QAbstractButton>(page, kCamera);
        // The camera's own options are disabled until the correction is on.
        EXPECT_FALSE(control<QAbstractButton>(page, kShake)->isEnabled());
        camera->click();
        EXPECT_FALSE(control<QAbstractButton>(page, kDeskewWhole)->isEnabled());
        EXPECT_FALSE(control<QComboBox>(page, kNoise)->isEnabled());
        EXPECT_TRUE(control<QAbstractButton>(page, kShake)->isEnabled());
        // Ticked while the correction is on; it must outlast the switching off and on that
        // follows.
        control<QAbstractButton>(page, kColour)->click();
        camera->click();
        EXPECT_TRUE(control<QAbstractButton>(page, kDeskewWhole)->isEnabled());
        EXPECT_TRUE(control<QComboBox>(page, kNoise)->isEnabled());
        camera->click();
    });
    EXPECT_EQ(page.m_bCameraCorrection, 1);
    EXPECT_EQ(page.m_nDeskew, 2);
    EXPECT_EQ(page.m_nNoiseRemoval, 3);
    // OK may change only the bits that have a box on the page: 0x100 stays, the paper border
    // stays, and the colour bit is added.
    EXPECT_EQ(page.m_nCameraOptions, 0x100 | CPropPageFileRD::kCameraPaperBorder | CPropPageFileRD::kCameraColourCorrection);
}

// Target 3 is the spreadsheet and 0 the window. In the second row text recognition meets target 3
// without the program, so its button is off and 0 is stored. In the first row the same target
// stays, because images do not need the programs registered.
TEST(CapturePage, TargetsFollowTheModeTheEngineAndTheOfficePrograms) {
    struct Row {
        const char* name;
        // Mode 0 captures an image, 1 recognises text. Engine 2 disables all the buttons but
        // leaves the stored target as it was.
        int mode, target, engine;
        bool word, excel;
        // A switch to recognition applies the limits at once. Switching back does not lift them:
        // in the fourth row Word stays disabled in image mode, while a page opened in that mode
        // has it enabled.
        int click;  // a mode button clicked on the page, or 0
        // windowOn also stands for the clipboard button, which needs no program either.
        bool modeOn, windowOn, wordOn, excelOn;
        int storedTarget;
    } rows[] = {
        {"an image goes anywhere, whatever is registered", 0, 3, 0, false, false, 0, true, true, true, true, 3},
        {"recognised text to a missing spreadsheet falls back to the window", 1, 3, 0, true, false, 0, true, true, true, false, 0},
        {"switching to recognition drops the missing programs", 0, 2, 0, false, false, kRecognise, true, true, false, false, 0},
        {"switching back to an image keeps what the switch gave", 1, 1, 0, false, true, kImage, true, true, false, true, 1},
        {"the Asian-language engine locks mode and target", 1, 1, 2, true, true, 0, false, false, false, false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CPropPageDispCapture page;
        page.m_nCaptureMode = row.mode;
        page.m_nCaptureTarget = row.target;
        page.m_nEngineMode = row.engine;
        page.m_bWordAvailable = row.word;
        page.m_bExcelAvailable = row.excel;
        onPage(page, true, [&] {
            if (row.click != 0) control<QAbstractButton>(page, row.click)->click();
            EXPECT_EQ(control<QAbstractButton>(page, kImage)->isEnabled(), row.modeOn);
            EXPECT_EQ(control<QAbstractButton>(page, kWindow)->isEnabled(), row.windowOn);
            EXPECT_EQ(control<QAbstractButton>(page, kClipboard)->isEnabled(), row.windowOn);
            EXPECT_EQ(control<QAbstractButton>(page, kWord)->isEnabled(), row.wordOn);
            EXPECT_EQ(control<QAbstractButton>(page, kExcel)->isEnabled(), row.excelOn);
        });
        EXPECT_EQ(page.m_nCaptureTarget, row.storedTarget);
    }
}

// Both choices are changed on the page, so a member written in spite of Cancel would show.
TEST(CapturePage, CancelLeavesTheMembers) {
    CPropPageDispCapture page;
    page.m_nCaptureMode = 0;
    page.m_nCaptureTarget = 2;
    onPage(page, false, [&] {
        control<QAbstractButton>(page, kRecognise)->click();
        control<QAbstractButton>(page, kClipboard)->click();
    });
    EXPECT_EQ(page.m_nCaptureMode, 0);
    EXPECT_EQ(page.m_nCaptureTarget, 2);
}

// The boxes a page showed, answered by their default buttons.
std::vector<std::string> shownBoxes;
// Texts are added in order of appearance, so a test can check how many boxes came as well as what
// they said.
bool recordBox(const char*, const char* text, UINT) {
    shownBoxes.emplace_back(text);
    return true;
}

// The fixture is made anew for each test, so each has its own folder, removed with the fixture.
class SavingPages : public ::testing::Test {
protected:
    void SetUp() override {
        // A failure here keeps the test body from running without a folder.
        ASSERT_TRUE(folder.isValid());
        shownBoxes.clear();
        win::setMessageBoxHook(recordBox);
    }
    void TearDown() override { win::setMessageBoxHook(nullptr); }
    std::string profilePath() const { return folder.filePath("profile.ini").toStdString(); }
    QTemporaryDir folder;
};

constexpr int kSaveManual = 1134, kSaveAuto = 1135, kFileName = 1204, kFileKind = 1205, kAreaNumber = 1943,
              kPerImage = 1621, kOneFile = 1623;

// The name is typed into an editable combo box whose list is the history; the typing goes to the
// line edit inside it.
QLineEdit* nameBox(CWnd& page) { return control<QComboBox>(page, kFileName)->lineEdit(); }

// Runs its own sheet, since the first OK has to be refused and onPage expects its one click to
// close the sheet.
TEST_F(SavingPages, ANameIsCheckedOnlyWhereTheNamingUsesIt) {
    const SettingsStore profile(profilePath(), nullptr);
    CPropPageFileSV page(&profile);
    page.m_nSaveMode = 1;
    page.m_nFileNaming = 2;
    CPropertySheet sheet("操作設定");
    sheet.AddPage(&page);
    std::string selected;
    bool stayed = false;
    QTimer::singleShot(0, [&] {
        // Only the colon is forbidden here, and the page must select just that character, not the
        // whole name.
        nameBox(page)->setText(QStringLiteral("a:b"));
        control<QAbstractButton>(sheet, IDOK)->click();
        stayed = sheet.widget()->isVisible();
        selected = nameBox(page)->selectedText().toStdString();
        // Saved per image, the name is not used: even an empty one passes.
        control<QAbstractButton>(page, kPerImage)->click();
        // An empty name with the name in use would be a poor test of the second OK; here the
        // naming has been changed first, so the name is not looked at.
        nameBox(page)->clear();
        control<QAbstractButton>(sheet, IDOK)->click();
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(selected, ":");
    // One box in all: the first OK brought it, and the second passed without any.
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0], "ファイル名には次の文字は使えません。\n\\/:*?\"<>|");
    EXPECT_EQ(page.m_nFileNaming, 0);
    EXPECT_EQ(page.m_strFileName, "");
}

// With "b" typed into a, b, c, d, e the name moves up and nothing is lost. With "new" the last
// one, e, drops out. With a limit of 2 only Hist0 and Hist1 are written, as new and a, and the
// keys after them keep c, d, e.
TEST_F(SavingPages, TheHistoryTakesTheTypedNameFirstUpToItsLimit) {
    struct Row {
        const char* name;
        int limit;  // 0: the key is not set
        const char* typed;
        std::vector<std::string> after;  // Hist0 ... Hist4
    } rows[] = {
        {"a known name moves to the top", 0, "b", {"b", "a", "c", "d", "e"}},
        {"a new name pushes the others down", 0, "new", {"new", "a", "b", "c", "d"}},
        {"only the limit's keys are written", 2, "new", {"new", "a", "c", "d", "e"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The folder lasts for the whole test, so without this the limit and names of one row
        // would still be there in the next.
        std::remove(profilePath().c_str());
        const SettingsStore profile(profilePath(), nullptr);
        const char* stored[] = {"a", "b", "c", "d", "e"};
        for (int i = 0; i < 5; ++i) profile.writeText("AutoSaveNameHistory", ("Hist" + std::to_string(i)).c_str(), stored[i]);
        if (row.limit > 0) profile.writeInt("AutoSaveNameHistory", "AutoSaveNameHistoryLimit", row.limit);
        CPropPageFileSV page(&profile);
        page.m_nSaveMode = 1;
        page.m_nFileNaming = 1;
        int listed = 0;
        onPage(page, true, [&] {
            // Counted as the page opens, before OK changes the history: five names without a limit
            // set, two with a limit of 2.
            listed = control<QComboBox>(page, kFileName)->count();
            nameBox(page)->setText(QString::fromUtf8(row.typed));
        });
        EXPECT_EQ(listed, row.limit > 0 ? row.limit : 5);
        EXPECT_EQ(page.m_strFileName, row.typed);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(profile.readText("AutoSaveNameHistory", ("Hist" + std::to_string(i)).c_str(), ""), row.after[i]) << i;
    }
}

// The printer rows show three cases for type 94. Stored without the printer, nothing is selected
// and OK stores -1. Chosen with the printer there, 94 is stored. Chosen after the printer has
// gone, one box appears and the earlier type, 2, comes back.
TEST_F(SavingPages, TheTypeListFollowsThePdfPrinterAndTheModesEnableTheBoxes) {
    struct Row {
        const char* name;
        // In the fourth row the name box is on as the page opens, since the naming uses a name,
        // and goes off only when the button for manual saving is clicked.
        int mode, naming, kind;
        bool printer, printerLater;  // the printer at the first show, and when 94 is chosen
        int choose;                  // a type chosen on the page, or 0
        int engine;
        int click;                   // a button clicked, or 0
        bool nameOn, numberOn, kindOn;
        int kindAfter;
        size_t boxes;
    } rows[] = {
        {"a stored printer type without the printer selects nothing", 1, 0, 94, false, false, 0, 0, 0, false, false, true, -1, 0},
        {"the printer's entry chosen while it is there", 1, 0, 1, true, true, 94, 0, 0, false, false, true, 94, 0},
        {"the printer gone when chosen: told, and the type given back", 1, 0, 2, true, false, 94, 0, 0, false, false, true, 2, 1},
        {"manual with one named file: the name box first on, then off", 0, 2, 1, false, false, 0, 0, kSaveManual, false, false, false, 1, 0},
        {"automatic naming by the first line: the number box", 1, 3, 1, false, false, 0, 0, 0, false, true, true, 1, 0},
        {"the other engines lock the page", 1, 2, 1, false, false, 0, 2, 0, false, false, false, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        shownBoxes.clear();
        // No profile is given, as the history plays no part here.
        CPropPageFileSV page(nullptr);
        page.m_nSaveMode = row.mode;
        page.m_nFileNaming = row.naming;
        page.m_nFileKind = row.kind;
        page.m_nEngineMode = row.engine;
        bool printer = row.printer;
        // Refers to the local flag, so a later change of it is seen the next time the page asks.
        // It must be in place before the page is shown, which already asks for it.
        page.pdfPrinterFound = [&printer] { return printer; };
        bool nameOnAtFirst = false;
        onPage(page, true, [&] {
            nameOnAtFirst = nameBox(page)->isEnabled();
            auto* kinds = control<QComboBox>(page, kFileKind);
            if (row.choose != 0) {
                // The list was filled with the printer's entry by the first answer; only now, just
                // before that entry is chosen, may the printer go away.
                printer = row.printerLater;
                for (int i = 0; i < kinds->count(); ++i)
                    if (kinds->itemText(i) == QStringLiteral("PDF pdfFactory")) {
                        kinds->setCurrentIndex(i);
                        // setCurrentIndex does not emit activated, which Qt keeps for choices made
                        // by the user, so the signal is sent by hand.
                        emit kinds->activated(i);
                        break;
                    }
            }
            if (row.click != 0) control<QAbstractButton>(page, row.click)->click();
            EXPECT_EQ(nameBox(page)->isEnabled(), row.nameOn);
            EXPECT_EQ(control<QLineEdit>(page, kAreaNumber)->isEnabled(), row.numberOn);
            EXPECT_EQ(kinds->isEnabled(), row.kindOn);
        });
        // Only this row depends on the change between opening and click.
        if (row.click == kSaveManual) {
            EXPECT_TRUE(nameOnAtFirst);
        }
        EXPECT_EQ(page.m_nFileKind, row.kindAfter);
        EXPECT_EQ(shownBoxes.size(), row.boxes);
    }
}

// Stored service 1 is not among the loaded 2 and 4, so the first loaded one, 2, is taken and the
// folders change with it. With nothing loaded there is one box, and both the service and the input
// folder stay as stored.
TEST_F(SavingPages, TheCloudListHoldsTheLoadedServicesAndTheFoldersFollowTheChoice) {
    struct Row {
        const char* name;
        std::vector<int> loaded;
        int stored;
        const char* choose;  // a service chosen on the page, or nullptr
        int cloudAfter;
        const char* inputAfter;
        size_t boxes;
    } rows[] = {
        {"no plug-in: told, and the folders stay", {}, 2, nullptr, 2, "/kept/in", 1},
        {"a stored service not loaded gives the first", {2, 4}, 1, nullptr, 2, "/clouds/Dropbox/VarnelTest/InImage", 0},
        {"another service chosen", {1, 2, 4}, 2, "SkyDrive", 4, "/clouds/SkyDrive/VarnelTest/InImage", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        shownBoxes.clear();
        CCloudWatch page;
        page.m_loadedServices = row.loaded;
        page.m_nCloudId = row.stored;
        page.m_nFileKind = 7;  // not one the watch writes
        page.m_strInputFolder = "/kept/in";
        page.m_strOutputFolder = "/kept/out";
        page.m_strProgramName = "VarnelTest";
        // The page adds the program's name and the folder to this: "/clouds/SkyDrive/" becomes
        // "/clouds/SkyDrive/VarnelTest/InImage".
        page.serviceFolder = [](const char* name) { return std::string("/clouds/") + name + "/"; };
        QStringList listed;
        onPage(page, true, [&] {
            auto* clouds = control<QComboBox>(page, 1962);
            for (int i = 0; i < clouds->count(); ++i) listed << clouds->itemText(i);
            if (row.choose != nullptr) {
                const int at = clouds->findText(QString::fromUtf8(row.choose));
                clouds->setCurrentIndex(at);
                // As with the file types, the choice has to be announced by hand to count as the
                // user's.
                emit clouds->activated(at);
            }
        });
        EXPECT_EQ(static_cast<size_t>(listed.size()), row.loaded.size());
        EXPECT_EQ(page.m_nCloudId, row.cloudAfter);
        EXPECT_EQ(page.m_strInputFolder, row.inputAfter);
        if (!row.loaded.empty()) {
            // The ending is seven characters long. Without a service the output folder keeps its
            // stored value, so the check is left out there.
            EXPECT_EQ(page.m_strOutputFolder.substr(page.m_strOutputFolder.size() - 7), "/Result");
        }
        // The stored 7 is replaced by 14 in every row, with or without a service.
        EXPECT_EQ(page.m_nFileKind, 14);
        EXPECT_EQ(shownBoxes.size(), row.boxes);
        if (row.boxes > 0) {
            EXPECT_EQ(shownBoxes[0], "監視するクラウドがインストールされていません");
        }
    }
}

TEST_F(SavingPages, ClearingTheLogAsksFirstAndCancelKeepsIt) {
    int cleared = 0;
    CCloudWatch page;
    // Counts its calls; the count must stay 0, as the question comes first and is answered with
    // Cancel.
    page.clearLog = [&cleared] { return ++cleared > 0; };
    page.showLog = [] {};
    bool showOn = false, clearOn = false;
    // The question is answered by its default button, Cancel.
    onPage(page, false, [&] {
        control<QAbstractButton>(page, 1594)->click();
        // Both buttons must still be usable after the refused clearing, as the log is still there.
        showOn = control<QAbstractButton>(page, 1593)->isEnabled();
        clearOn = control<QAbstractButton>(page, 1594)->isEnabled();
    });
    // After the note that no cloud is installed, the question.
    ASSERT_EQ(shownBoxes.size(), 2u);
    EXPECT_EQ(shownBoxes[1], "ログファイルを消去します。よろしいですか？");
    EXPECT_EQ(cleared, 0);
    EXPECT_TRUE(showOn);
    EXPECT_TRUE(clearOn);
}

// The recognition page's ruby strings box: the three strings typed in it
// show at once around the sample word and its reading, each box takes at
// most 255 characters, OK hands the strings to the page and Cancel keeps
// the page's own.
TEST(RubyStringsBox, TypedStringsShowInTheSampleAndOkAloneKeepsThem) {
    constexpr int kRubyStringsButton = 1610;
    constexpr int kLongest = 255;
    // One page serves both rounds, so the second opens with what the first stored: its sample
    // starts as "[認識<にんしき>".
    CPropPageRecg page;
    page.m_strRubyTarget = "《";
    page.m_strRubyStart = "(";
    page.m_strRubyEnd = ")";
    const struct {
        bool ok;
        const char *target, *start, *end;
        const char *shownAtStart, *typedSample;
    } kRounds[] = {
        {true, "[", "<", ">", "《認識(にんしき)", "[認識<にんしき>"},
        {false, "{", "«", "»", "[認識<にんしき>", "{認識«にんしき»"},
    };
    for (const auto& round : kRounds) {
        SCOPED_TRACE(round.ok ? "OK" : "Cancel");
        std::string shownAtStart, sample;
        int kept = 0;
        // The sheet is closed with OK in both rounds; round.ok only picks the button of the
        // strings box.
        onPage(page, true, [&] {
            // The box, once it is up over the sheet.
            QTimer poll;
            // Set before any typing, so that a later tick cannot start over while the box is still
            // up.
            bool acted = false;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                QWidget* dialog = QApplication::activeModalWidget();
                // The sheet is modal too and is what this finds until the box opens, so the title
                // decides.
                if (acted || dialog == nullptr || dialog->windowTitle() != QStringLiteral("ルビ認識挿入文字列設定")) return;
                acted = true;
                // The box's controls by their places: the three boxes from
                // the top down, the sample below every label.
                const auto byTop = [](auto list) {
                    // findChildren does not order by position, hence the sorting by height on the
                    // box.
                    std::sort(list.begin(), list.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
                    return list;
                };
                const QList<QLineEdit*> edits = byTop(dialog->findChildren<QLineEdit*>());
                const QList<QLabel*> labels = byTop(dialog->findChildren<QLabel*>());
                ASSERT_EQ(edits.size(), 3);
                ASSERT_FALSE(labels.isEmpty());
                QLabel* sampleLabel = labels.back();
                shownAtStart = sampleLabel->text().toStdString();
                QLineEdit* longBox = edits[0];
                longBox->selectAll();
                // 265 characters are typed, of which 255 may stay.
                QTest::keyClicks(longBox, QString(kLongest + 10, QLatin1Char('x')));
                kept = static_cast<int>(longBox->text().size());
                for (const auto& [edit, text] :
                     {std::pair{edits[0], round.target}, std::pair{edits[1], round.start}, std::pair{edits[2], round.end}}) {
                    // The typing replaces what is selected, so the long run of x is gone from the
                    // first box before the sample is read.
                    edit->selectAll();
                    QTest::keyClicks(edit, QString::fromUtf8(text));
                }
                // Read before a button is pressed: the sample must follow the typing itself, not
                // OK.
                sample = sampleLabel->text().toStdString();
                QAbstractButton* button = nullptr;
                for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
                    if (b->text() == QString::fromUtf8(round.ok ? "OK" : "キャンセル")) button = b;
                ASSERT_NE(button, nullptr);
                button->click();
            });
            poll.start(10);
            // The click does not return until the box is closed, so the poll that answers it has
            // to be running by now.
            control<QAbstractButton>(page, kRubyStringsButton)->click();
            EXPECT_TRUE(acted) << "the box came up";
        });
        EXPECT_EQ(shownAtStart, round.shownAtStart);
        EXPECT_EQ(sample, round.typedSample);
        EXPECT_EQ(kept, kLongest);
        // The same in both rounds: OK stored these in the first, and Cancel in the second must
        // drop the braces and «» typed there.
        EXPECT_EQ(page.m_strRubyTarget, "[");
        EXPECT_EQ(page.m_strRubyStart, "<");
        EXPECT_EQ(page.m_strRubyEnd, ">");
    }
}

}  // namespace
}  // namespace varnel
