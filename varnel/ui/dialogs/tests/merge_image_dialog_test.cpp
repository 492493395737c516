// The merge dialog on two small page images: its previews follow the side
// and the turns, OK writes the merged file at full size with the margin
// (read back by ImageMagick), Cancel and every failure write nothing and
// lose nothing.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "document/dib_pict.h"  // for ScopedPict
#include "idrava_file.h"
#include "idrava_image.h"
#include "idrava_result.h"
#include "msgbox.h"
#include "tests/command_output.h"
#include "ui/dialogs/merge_image_dialog.h"

namespace varnel {
namespace {

class DialogEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "merge_image_dialog_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

std::vector<std::string> boxes;

QAbstractButton* button(QDialog& dialog, const char* text) {
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        if (b->text() == QString::fromUtf8(text)) return b;
    return nullptr;
}

class MergeDialog : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("varnel_merge_dialog_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // A gray page 200 x 100 (dark on its left half) and a colour page 100 x 150.
        first = write("first.png", 200, 100, 8, [](int x, int, int) { return x < 100 ? 40 : 220; });
        second = write("second.png", 100, 150, 24, [](int, int y, int c) { return c == 2 && y < 75 ? 255 : 128; });
        output = (folder / "merged.png").string();
        boxes.clear();
        win::setMessageBoxHook([](const char*, const char* text, UINT) {
            boxes.push_back(text);
            return true;
        });
    }
    void TearDown() override {
        win::setMessageBoxHook(nullptr);
        std::filesystem::remove_all(folder);
    }
    template <class Level>
    std::string write(const char* name, int width, int height, int depth, Level level) {
        document::ScopedPict picture;
        picture.width = width;
        picture.height = height;
        picture.bitsPerPixel = static_cast<std::int16_t>(depth);
        picture.xDpi = picture.yDpi = 200;
        EXPECT_EQ(CreateNewImageToCPictInfo(&picture), kIdravaOk);
        const int step = depth / 8;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < step; ++c)
                    picture.bits[static_cast<std::size_t>(y) * picture.bytesPerRow + x * step + c] =
                        static_cast<std::uint8_t>(level(x, y, c));
        const std::string path = (folder / name).string();
        EXPECT_EQ(idrava::saveImageAs(picture, path, kSavePng), kIdravaOk);
        return path;
    }
    void prepare(CDlgMergeImage& dialog, int margin) {
        dialog.SetImageFiles(first, second);
        dialog.SetOutputFile(output);
        dialog.SetMargin(margin);
        std::string failed;
        ASSERT_TRUE(dialog.LoadImages(failed)) << failed;
    }
    // Presses the dialog's button once it runs.
    void pressWhenShown(CDlgMergeImage& dialog, const char* text) {
        QTimer::singleShot(0, &dialog, [&dialog, text] {
            QAbstractButton* b = button(dialog, text);
            ASSERT_NE(b, nullptr) << text;
            b->click();
        });
    }
    std::filesystem::path folder;
    std::string first, second, output;
};

TEST_F(MergeDialog, ThePreviewFollowsTheSideAndTheTurns) {
    CDlgMergeImage dialog;
    prepare(dialog, 40);
    // Scaled so that the largest side (200) fills the preview; side by side at first.
    const QSize right = dialog.mergedPreview().size();
    EXPECT_GT(right.width(), right.height());
    EXPECT_EQ(dialog.side(), document::MergeSide::kRight);
    button(dialog, "上(&U)")->click();
    EXPECT_EQ(dialog.side(), document::MergeSide::kAbove);
    const QSize above = dialog.mergedPreview().size();
    EXPECT_LT(above.width(), above.height());
    // The colour image turned a quarter lies on its side: 150 x 100 below
    // 200 x 100, a square.
    button(dialog, "右90度回転(&E)")->click();
    EXPECT_EQ(dialog.secondRotation(), 90);
    const QSize turned = dialog.mergedPreview().size();
    EXPECT_EQ(turned.width(), above.width());
    EXPECT_LT(turned.height(), above.height());
    EXPECT_NEAR(turned.height(), turned.width(), 2);
    for (int i = 0; i < 3; ++i) button(dialog, "右90度回転(&E)")->click();
    EXPECT_EQ(dialog.secondRotation(), 0) << "four quarter turns come back to none";
    button(dialog, "右90度回転(&T)")->click();
    EXPECT_EQ(dialog.firstRotation(), 90);
    EXPECT_EQ(dialog.secondRotation(), 0);
}

TEST_F(MergeDialog, OkWritesTheMergedPageAtFullSizeWithItsMargin) {
    CDlgMergeImage dialog;
    prepare(dialog, 20);
    button(dialog, "下(&B)")->click();
    button(dialog, "右90度回転(&E)")->click();
    pressWhenShown(dialog, "OK");
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.positionCode(), document::kMergedBelow);
    EXPECT_EQ(dialog.secondRotation(), 90);
    // 200 x 100 over the turned 150 x 100, 20 all round; a colour image makes colour.
    // PNG colour type 2: 8-bit red, green and blue.
    EXPECT_EQ(testing::runCommand("identify -format '%w %h %[png:IHDR.color-type-orig] %[png:IHDR.bit-depth-orig]' '" +
                                  output + "'"),
              "240 240 2 8");
    // The first image's dark half sits at the top left inside the margin; the
    // turned colour image's red half is now on its right, centred below.
    EXPECT_EQ(testing::runCommand("convert '" + output + "' -format '%[pixel:p{30,70}]' info:"), "srgb(40,40,40)");
    EXPECT_EQ(testing::runCommand("convert '" + output + "' -format '%[pixel:p{170,170}]' info:"), "srgb(255,128,128)");
    EXPECT_EQ(testing::runCommand("convert '" + output + "' -format '%[pixel:p{50,170}]' info:"), "srgb(128,128,128)");
    EXPECT_EQ(testing::runCommand("convert '" + output + "' -format '%[pixel:p{5,5}]' info:"), "srgb(255,255,255)");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MergeDialog, CancelWritesNothing) {
    CDlgMergeImage dialog;
    prepare(dialog, 20);
    button(dialog, "左(&L)")->click();
    pressWhenShown(dialog, "キャンセル");
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.positionCode(), document::kMergeCancelled);
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(MergeDialog, AFailureIsSaidAndTheDialogStaysOpen) {
    // An image that cannot be read stops the dialog before it opens.
    {
        CDlgMergeImage dialog;
        const std::string missing = (folder / "gone.png").string();
        dialog.SetImageFiles(first, missing);
        std::string failed;
        EXPECT_FALSE(dialog.LoadImages(failed));
        EXPECT_EQ(failed, missing);
    }
    // A file that cannot be written: said, nothing written, the dialog still
    // open for Cancel.
    CDlgMergeImage dialog;
    prepare(dialog, 20);
    const std::string nowhere = (folder / "no folder" / "merged.png").string();
    dialog.SetOutputFile(nowhere);
    QTimer::singleShot(0, &dialog, [&dialog] {
        button(dialog, "OK")->click();
        EXPECT_TRUE(dialog.isVisible());
        button(dialog, "キャンセル")->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("保存できません"), std::string::npos) << boxes[0];
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

}  // namespace
}  // namespace varnel
