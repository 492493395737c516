// The open dialog for page images as the user meets it: a typed name takes
// the chosen row's extension, a missing file keeps the dialog open with a
// message naming it, several files go through at once, the folder button
// leaves it, and the preview follows the selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "base/file_helpers.h"  // for kInputPcx
#include "msgbox.h"
#include "ui/dialogs/image_open_dialog.h"

namespace varnel {
namespace {

class DialogEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "image_open_dialog_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

std::vector<std::string> boxes;

// Runs the dialog; answer works on it once it shows.
int runDialog(CFileOpenDlgEx& dialog, const std::function<void(QFileDialog&)>& answer) {
    QTimer::singleShot(0, [&] {
        QFileDialog* shown = dialog.dialog();
        QTRY_VERIFY_WITH_TIMEOUT(shown->isVisible(), 10000);
        answer(*shown);
    });
    return dialog.DoModal();
}

void typeName(QFileDialog& dialog, const QString& name) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, name);
    if (QWidget* popup = QApplication::activePopupWidget()) popup->hide();  // the completer
    QTest::keyClick(edit, Qt::Key_Return);  // clicks the default button once the event loop runs
}

class ImageOpenDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        boxes.clear();
        win::setMessageBoxHook([](const char*, const char* text, UINT) {
            boxes.push_back(text);
            return true;
        });
    }
    void TearDown() override { win::setMessageBoxHook(nullptr); }
    std::string file(const char* name) {
        const QString path = folder.filePath(QString::fromUtf8(name));
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        if (!image.save(path)) {  // a kind Qt does not write: an empty file of that name
            QFile plain(path);
            EXPECT_TRUE(plain.open(QIODevice::WriteOnly));
        }
        return path.toStdString();
    }
    QTemporaryDir folder;
};

TEST(ImageOpenNames, TypedNamesTakeTheRowsExtension) {
    const struct {
        const char* typed;
        int row;
        const char* looked;
    } rows[] = {
        {"scan", 2, "scan.jpg"},          // JPEG row
        {"page.GIF", 5, "page.GIF.bmp"},  // all images: a name of another kind gets .bmp
        {"page.TIFF", 0, "page.TIFF"},    // our extensions stand, in any case
        {"book.pdf", 0, "book.pdf"},
        {"dir.v2/scan", 1, "dir.v2/scan.tif"},  // a dot in the folder is no extension
        {"x", 4, "x.pdf"},
        {"x", 17, "x.bmp"},               // an unknown row
        {"fax.DCX", 5, "fax.DCX"},        // PCX and DCX names stand too
        {"fax", 6, "fax.pcx"},            // the PCX row
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        EXPECT_EQ(ImageOpenNameForRow(row.typed, row.row), row.looked);
    }
    EXPECT_EQ(imageOpenRows().size(), 7U);
    EXPECT_EQ(imageOpenRows()[5].inputKind, kInputAllImages);
    EXPECT_EQ(imageOpenRows()[6].inputKind, kInputPcx);
}

TEST_F(ImageOpenDialogTest, TypedNameFindsTheFileOfTheRowOrSaysItIsMissing) {
    const std::string jpeg = file("scan.jpg");
    constexpr int kJpegKind = 11;
    CFileOpenDlgEx dialog("画像ファイルを開く", folder.path().toStdString(), kJpegKind, false, true, nullptr);
    ASSERT_EQ(runDialog(dialog,
                        [&](QFileDialog& shown) {
                            typeName(shown, QStringLiteral("missing"));
                            // Still open, with a message naming the full path.
                            QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), 1U, 10000);
                            EXPECT_NE(boxes[0].find(folder.filePath("missing.jpg").toStdString()), std::string::npos)
                                << boxes[0];
                            EXPECT_TRUE(shown.isVisible());
                            typeName(shown, QStringLiteral("scan"));
                        }),
              IDOK);
    EXPECT_EQ(dialog.GetPathNames(), std::vector<std::string>{jpeg});
    EXPECT_EQ(dialog.GetSelectedInputKind(), kJpegKind);
    EXPECT_EQ(dialog.m_bMultiSelection, 0);
}

TEST_F(ImageOpenDialogTest, SeveralFilesGoThroughAtOnce) {
    const std::string a = file("a.png"), b = file("b.png");
    CFileOpenDlgEx dialog("画像ファイルを開く", folder.path().toStdString(), 12, false, true, nullptr);
    ASSERT_EQ(runDialog(dialog,
                        [&](QFileDialog& shown) {
                            // The lists put several chosen names in quotes into the name field.
                            auto* edit = shown.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                            ASSERT_NE(edit, nullptr);
                            edit->setText(QStringLiteral("\"a.png\" \"b.png\""));
                            QTest::keyClick(edit, Qt::Key_Return);
                        }),
              IDOK);
    EXPECT_EQ(dialog.GetPathNames(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(dialog.m_bMultiSelection, 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ImageOpenDialogTest, FolderButtonLeavesTheDialogAskingForAFolder) {
    CFileOpenDlgEx dialog("画像ファイルを開く", folder.path().toStdString(), 0, false, true, nullptr);
    ASSERT_EQ(runDialog(dialog,
                        [](QFileDialog& shown) {
                            auto* button = shown.findChild<QPushButton*>(QStringLiteral("1630"));
                            ASSERT_NE(button, nullptr);
                            QTest::mouseClick(button, Qt::LeftButton);
                        }),
              IDCANCEL);
    EXPECT_EQ(dialog.m_bFolderRequested, 1);
    // An unknown kind opens on the first row.
    EXPECT_EQ(dialog.GetSelectedInputKind(), 1);
}

TEST_F(ImageOpenDialogTest, PreviewFollowsTheSelectionAndIsOffForPdf) {
    file("page.png");
    file("book.pdf");
    CFileOpenDlgEx dialog("画像ファイルを開く", folder.path().toStdString(), kInputAllImages, false, true, nullptr);
    dialog.m_bShowPreview = 1;
    runDialog(dialog, [&](QFileDialog& shown) {
        auto* preview = shown.findChild<QLabel*>(QStringLiteral("20691"));
        auto* showPreview = shown.findChild<QCheckBox*>(QStringLiteral("20690"));
        ASSERT_NE(preview, nullptr);
        ASSERT_NE(showPreview, nullptr);
        auto* name = shown.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        showPreview->setChecked(true);
        const auto choose = [&](const char* file) {
            name->clear();
            QTest::keyClicks(name, QString::fromUtf8(file));
        };
        choose("page.png");
        EXPECT_FALSE(preview->pixmap().isNull());
        choose("book.pdf");
        EXPECT_TRUE(preview->pixmap().isNull());
        EXPECT_FALSE(showPreview->isEnabled());
        choose("page.png");
        EXPECT_TRUE(showPreview->isEnabled());
        EXPECT_FALSE(preview->pixmap().isNull());
        showPreview->setChecked(false);
        EXPECT_TRUE(preview->pixmap().isNull());
        shown.reject();
    });
}

TEST(ImageOpenNames, ThePreviewFileHasAWInItsExtension) {
    const struct {
        const char* image;
        const char* preview;
    } rows[] = {
        {"/a/page.png", "/a/page.wng"}, {"/a/scan.TIF", "/a/scan.wIF"}, {"/a.b/page", ""},
        {"/a/page.", ""},               {"page", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(PreviewFileName(row.image), row.preview) << row.image;
}

// A preview file beside the image is shown while it is at least as new as
// the image; an older one is passed over for the image itself.
TEST_F(ImageOpenDialogTest, AStoredPreviewIsShownOnlyWhileItIsNotOlderThanTheImage) {
    const QString page = folder.filePath(QStringLiteral("page.png"));
    const QString stored = folder.filePath(QStringLiteral("page.wng"));
    QImage white(200, 100, QImage::Format_RGB32), red(40, 20, QImage::Format_RGB32);
    white.fill(Qt::white);
    red.fill(Qt::red);
    ASSERT_TRUE(white.save(page, "PNG"));
    ASSERT_TRUE(red.save(stored, "PNG"));
    const auto setTime = [](const QString& path, const QDateTime& when) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    };
    const QDateTime now = QDateTime::currentDateTime();
    CFileOpenDlgEx dialog("画像ファイルを開く", folder.path().toStdString(), kInputAllImages, false, true, nullptr);
    // The dialog closes also when a check fails.
    const auto check = [&](QFileDialog& shown) {
        auto* preview = shown.findChild<QLabel*>(QStringLiteral("20691"));
        auto* name = shown.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* showPreview = shown.findChild<QCheckBox*>(QStringLiteral("20690"));
        ASSERT_NE(preview, nullptr);
        ASSERT_NE(name, nullptr);
        ASSERT_NE(showPreview, nullptr);
        showPreview->setChecked(true);
        const auto shownPicture = [&] {
            typeName(shown, QStringLiteral("page.png"));
            return preview->pixmap().toImage();
        };
        setTime(page, now.addSecs(-60));
        setTime(stored, now);
        QImage picture = shownPicture();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), red.size()) << "the stored preview";
        EXPECT_EQ(QColor(picture.pixel(5, 5)), QColor(Qt::red));
        setTime(page, now.addSecs(60));
        picture = shownPicture();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(QColor(picture.pixel(5, 5)), QColor(Qt::white)) << "the image, the stored preview being older";
    };
    runDialog(dialog, [&](QFileDialog& shown) {
        check(shown);
        shown.reject();
    });
}

}  // namespace
}  // namespace varnel
