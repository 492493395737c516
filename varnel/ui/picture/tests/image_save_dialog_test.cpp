// The picture window's save dialogs driven as a user meets them: the rows
// and their image format codes, the row chosen first, the current-image /
// all-images choice, and which save the window asks of the document.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "ui/picture/image_save_dialogs.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_view.h"
#include "ui/picture/tests/picture_fixture.h"

namespace varnel::picture {
namespace {

using namespace testing;

// Rows of the page-image save dialog: text and image format code, in order.
struct Row {
    // The test compares this text plus " (" with the start of the dialog's filter, so the text
    // must hold the whole label and nothing after it.
    const char* text;
    int code;
};
// Position matters as much as code: chooseRow takes a row's index here as the index into the
// dialog's name filters. The codes do not run in order. Code 13 is the sixth row and code 10 (PDF)
// is at index 11, so a code must never be used as an index.
constexpr Row kRows[] = {
    {"BMP", 1},           {"TIFF(非圧縮)", 2},  {"TIFF(Huffman圧縮)", 3},         {"TIFF(CCITT G3FAX)", 4},
    {"TIFF(CCITT G4FAX)", 5}, {"TIFF(LZW圧縮)", 13}, {"TIFF(ﾏﾙﾁﾍﾟｰｼﾞ非圧縮)", 6}, {"TIFF(ﾏﾙﾁﾍﾟｰｼﾞHuffman圧縮)", 7},
    {"TIFF(ﾏﾙﾁﾍﾟｰｼﾞCCITT G3FAX)", 8}, {"TIFF(ﾏﾙﾁﾍﾟｰｼﾞCCITT G4FAX)", 9}, {"TIFF(ﾏﾙﾁﾍﾟｰｼﾞLZW圧縮)", 14},
    {"PDF", 10},          {"PNG", 12},          {"JPEG", 11},
};

TEST(PageImageSaveDialog, RowsStandForTheirFormatCodesAndTheRememberedCodeChoosesTheFirstRow) {
    CDrawFileSaveDlg dialog("bmp", "Untitled", "/tmp", 1, nullptr);
    const QStringList filters = dialog.dialog()->nameFilters();
    // An assertion that stops the test, because the loop below indexes filters by the positions of
    // kRows.
    ASSERT_EQ(filters.size(), static_cast<qsizetype>(std::size(kRows)));
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        SCOPED_TRACE(kRows[i].text);
        EXPECT_TRUE(filters[static_cast<qsizetype>(i)].startsWith(QString::fromUtf8(kRows[i].text) + " ("));
        // The remembered code opens the dialog on its own row.
        CDrawFileSaveDlg opened("bmp", "Untitled", "/tmp", kRows[i].code, nullptr);
        EXPECT_EQ(opened.dialog()->selectedNameFilter(), filters[static_cast<qsizetype>(i)]);
        EXPECT_EQ(opened.GetSelectedImageFormat(), kRows[i].code);
    }
    // 0 and 15 lie just outside the codes 1 to 14 that kRows uses, and -1 covers a negative value.
    for (int unknown : {0, 15, -1}) {
        SCOPED_TRACE(unknown);
        CDrawFileSaveDlg opened("bmp", "Untitled", "/tmp", unknown, nullptr);
        EXPECT_EQ(opened.GetSelectedImageFormat(), 1) << "an unknown code opens on the first row";
    }
}

// Records which save the window asked for.
class SaveHost : public ScriptedHost {
public:
    std::string savedImagesFolder() const override { return folder; }
    void storeSavedImagesFolder(const std::string& f) override { storedFolder = f; }
    int lastImageFormat() const override { return lastFormat; }
    void setLastImageFormat(int code) override { lastFormat = code; }
    int currentPageId() const override { return currentPage; }
    int saveCurrentImage(const std::string& path, int code) override { return record("current", path, code); }
    int savePageImages(const std::string& path, int code) override { return record("all", path, code); }
    // This call carries no format code, so 10, the code of the PDF row, is recorded to let the
    // tests compare host.code in the same way for every format.
    int savePagesAsPdf(const std::string& path, bool currentOnly) override {
        return record(currentOnly ? "pdf current" : "pdf all", path, 10);
    }
    int saveImageRegion(const std::string& path, int code, const RECT& rect, int divisor) override {
        // The rectangle and divisor are kept apart from record, which only takes what all the
        // saves have in common.
        region = rect;
        this->divisor = divisor;
        return record("region", path, code);
    }

    std::string folder, storedFolder;
    // Page 3 stands for a current image that exists; a case sets 0 to have none.
    int lastFormat = 1, currentPage = 3;
    // An empty call means that no save was asked for, which the cancel and No tests check.
    std::string call, path;
    int code = 0, divisor = 0;
    RECT region{};

private:
    // Keeps the last save only, overwriting the one before, and answers 1 where the base
    // ScriptedHost answers 0.
    int record(const char* what, const std::string& p, int c) {
        call = what, path = p, code = c;
        return 1;
    }
};

// Runs act on the modal file dialog once it is up.
void onDialog(const std::function<void(QFileDialog&)>& act) {
    // Must be queued before the command that opens the dialog: that command blocks in the dialog's
    // own event loop, and the zero timer fires inside it. The lambda copies act, but whatever act
    // captures by reference must live until the command returns.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // A failure here leaves only this lambda, so act does not run and the test body carries
        // on.
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

// Finds a button by object name: "20702" is all images and "20703" the current image. The callers
// use the result without a null check.
QRadioButton* radio(QFileDialog& dialog, const char* id) { return dialog.findChild<QRadioButton*>(id); }

void typeName(QFileDialog& dialog, const QString& name) {
    // fileNameEdit is the object name inside Qt's own file dialog, so this needs the Qt dialog and
    // not the platform's native one.
    dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
}

void chooseRow(QFileDialog& dialog, int code) {
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        if (kRows[i].code == code) {
            const QString filter = dialog.nameFilters()[static_cast<qsizetype>(i)];
            dialog.selectNameFilter(filter);
            // selectNameFilter does not emit filterSelected, which Qt sends only when a user picks
            // a row. Without this line, code connected to the signal would not hear of the change.
            emit dialog.filterSelected(filter);
        }
}

class SaveCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.folder = scratch.path().toStdString();
        panel = std::make_unique<PictureFramePanel>(host, engine);
        panel->resize(500, 400);
        panel->show();
        dib = makeDib(200, 100, 1, 300);
        // The view gets a pointer to the fixture's dib, not a temporary, so the image lasts as
        // long as the test.
        panel->view().SetImage(&dib, 200, 100);
        QApplication::processEvents();
    }
    void TearDown() override {
        // Members are destroyed in reverse order, so dib would go before the panel whose view was
        // given its address. Resetting the panel here ends it while dib, engine and host still
        // exist.
        panel.reset();
    }
    std::string file(const char* name) const { return host.folder + "/" + name; }

    QTemporaryDir scratch;
    SaveHost host;
    RecordingEngine engine;
    std::unique_ptr<PictureFramePanel> panel;
    document::PackedDib dib;
};

// The chosen row and radio button decide the save; multi-page formats and a
// hidden current image leave only "all images".
TEST_F(SaveCommandTest, TheScopeAndTheFormatChooseTheSave) {
    struct Case {
        const char* name;
        int code;
        const char* radioToClick;  // null: keep the initial choice
        int currentPage;
        // Expected state of the "20702" and "20703" buttons after the row is chosen.
        bool scopeEnabled, currentEnabled;
        const char* call;
    } cases[] = {
        {"current image as BMP", 1, nullptr, 3, true, true, "current"},
        {"all images as PNG, numbered", 12, "20702", 3, true, true, "all"},
        {"multi-page TIFF holds every page", 9, nullptr, 3, false, false, "all"},
        {"PDF of the current page", 10, nullptr, 3, true, true, "pdf current"},
        {"PDF of every page", 10, "20702", 3, true, true, "pdf all"},
        {"no current image: all images only", 11, nullptr, 0, true, false, "all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.currentPage = c.currentPage;
        // Several cases expect the same call, such as the two "all" cases in a row; a value left
        // from the case before would hide a save that never happened.
        host.call.clear();
        bool seen = false;
        onDialog([&](QFileDialog& dialog) {
            chooseRow(dialog, c.code);
            EXPECT_EQ(radio(dialog, "20702")->isEnabled(), c.scopeEnabled);
            EXPECT_EQ(radio(dialog, "20703")->isEnabled(), c.currentEnabled);
            // Checks the initial choice, so it has to come before the click below.
            if (c.currentPage <= 0) EXPECT_TRUE(radio(dialog, "20702")->isChecked());
            if (c.radioToClick != nullptr) radio(dialog, c.radioToClick)->click();
            typeName(dialog, "scan");
            seen = true;
            // accept is protected in QFileDialog but public in QDialog. The call is virtual, so
            // QFileDialog's own version still runs.
            static_cast<QDialog&>(dialog).accept();
        });
        panel->OnCommand(kCmdSaveAsButton);
        EXPECT_TRUE(seen);
        EXPECT_EQ(host.call, c.call);
        EXPECT_EQ(host.code, c.code);
        // The name was typed without an extension, so the row supplies it: code 9 gives scan.tif.
        // Saving all images as PNG still hands over plain scan.png, with no number in it.
        EXPECT_EQ(host.path, file("scan") + std::string(1, '.') +
                                 (c.code == 1 ? "bmp" : c.code == 12 ? "png" : c.code == 10 ? "pdf" : c.code == 11 ? "jpg" : "tif"));
        EXPECT_EQ(host.lastFormat, c.code) << "the format is remembered";
        EXPECT_EQ(host.storedFolder, host.folder) << "the folder is remembered";
    }
}

TEST_F(SaveCommandTest, CancelSavesNothingAndRemembersNothing) {
    // 5 differs from both the default 1 and the chosen 12, so any write to the remembered format
    // would show.
    host.lastFormat = 5;
    onDialog([](QFileDialog& dialog) {
        chooseRow(dialog, 12);
        typeName(dialog, "scan");
        dialog.reject();
    });
    panel->OnCommand(kCmdSaveAsButton);
    EXPECT_EQ(host.call, "");
    EXPECT_EQ(host.lastFormat, 5);
    EXPECT_EQ(host.storedFolder, "");
}

// A multi-page file would replace a file of its name unasked: the dialog
// asks, and No keeps the file and saves nothing.
TEST_F(SaveCommandTest, AMultiPageFileAsksBeforeReplacingAFile) {
    QFile existing(QString::fromStdString(file("book.tif")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    bool asked = false;
    onDialog([&](QFileDialog& dialog) {
        chooseRow(dialog, 14);
        typeName(dialog, "book.tif");
        // Queued before accept, which blocks in the message box's event loop; the timer fires
        // there and answers the question.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            asked = true;
            box->button(QMessageBox::No)->click();
        });
        static_cast<QDialog&>(dialog).accept();
        ASSERT_TRUE(dialog.isVisible()) << "No keeps the dialog open";
        // The dialog is still open after No, and the command would not return until it is closed.
        dialog.reject();
    });
    panel->OnCommand(kCmdSaveAsButton);
    EXPECT_TRUE(asked);
    EXPECT_EQ(host.call, "");
}

TEST_F(SaveCommandTest, ATypedExtensionFollowsTheRow) {
    onDialog([](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText("scan.bmp");
        // JPEG turns scan.bmp into scan.jpg, then the multi-page TIFF row turns that into
        // scan.tif, so the second change starts from an extension the dialog wrote itself.
        chooseRow(dialog, 11);
        EXPECT_EQ(name->text(), "scan.jpg");
        chooseRow(dialog, 7);
        EXPECT_EQ(name->text(), "scan.tif");
        name->setText("plain");
        chooseRow(dialog, 10);
        EXPECT_EQ(name->text(), "plain") << "a name without extension stays";
        dialog.reject();
    });
    panel->OnCommand(kCmdSaveAsButton);
}

TEST_F(SaveCommandTest, TheEditSelectionIsSavedAtTheChosenReduction) {
    panel->OnCommand(kCmdImageEditMode);
    EXPECT_FALSE(panel->commandState(kCmdSaveEditSelection).enabled) << "no selection yet";
    panel->view().ChangeZoom(1);
    panel->view().ScrollClamped(0, 0);
    drag(panel->view(), QPoint(10, 10), QPoint(50, 30));
    // Read from the view before saving, so the test compares the saved region with the selection
    // itself and not with the mouse points.
    const RECT selection = panel->view().GetEditSelectionRect();
    ASSERT_TRUE(panel->commandState(kCmdSaveEditSelection).enabled);
    onDialog([](QFileDialog& dialog) {
        EXPECT_EQ(dialog.nameFilters().size(), 8);
        EXPECT_TRUE(dialog.selectedNameFilter().startsWith("BMP"));
        auto* reduction = dialog.findChild<QComboBox*>(QStringLiteral("20708"));
        ASSERT_NE(reduction, nullptr);
        EXPECT_EQ(reduction->count(), 8);
        reduction->setCurrentIndex(3);  // "1/4"
        // This dialog has eight rows, so the positions in kRows do not apply and chooseRow cannot
        // be used: PNG is at index 6 here but 12 there.
        const QString png = dialog.nameFilters()[6];
        dialog.selectNameFilter(png);
        emit dialog.filterSelected(png);
        typeName(dialog, "part");
        static_cast<QDialog&>(dialog).accept();
    });
    panel->OnCommand(kCmdSaveEditSelection);
    EXPECT_EQ(host.call, "region");
    EXPECT_EQ(host.code, 12);
    // The host receives the divisor 4 itself, not the combo index 3.
    EXPECT_EQ(host.divisor, 4);
    EXPECT_EQ(host.path, file("part.png"));
    EXPECT_EQ(host.region, selection);
}

}  // namespace
}  // namespace varnel::picture
