// The colour dialog's sliders and the preview pair's zoom steps: which
// value each slider position gives, OK after any change, and where "+" and
// "-" go from each zoom.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <cstdint>

#include "document/dib_pict.h"
#include "idrava_image.h"
#include "ui/dialogs/colour_correction_dialogs.h"

namespace varnel {
namespace {

// Checks slider arithmetic and zoom steps by direct calls, with no dialog shown and no event loop
// run. For the sliders, page() builds a synthetic DIB, SetImage accepts or refuses it by depth,
// and moveSlider then changes the adjustments that values() returns. The zoom functions are static
// and need no dialog at all. The environment still creates a QApplication, since constructing a
// dialog requires one.
class DialogEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "colour_correction_dialog_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

document::PackedDib page(int width, int height, int depth) {
    document::ScopedPict pict;
    pict.width = width;
    pict.height = height;
    pict.bitsPerPixel = static_cast<std::int16_t>(depth);
    pict.xDpi = pict.yDpi = 200;
    // The size, depth and resolution must be filled in before this call. The loop below depends on
    // it for bits and bytesPerRow, which are not set here.
    EXPECT_EQ(CreateNewImageToCPictInfo(&pict), 1);
    // Fills bytes rather than pixels, so the same loop serves depths of 1, 8 and 24. Values wrap
    // at 256: in row 0, byte 40 gets 280 - 256 = 24.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < pict.bytesPerRow; ++x)
            pict.bits[static_cast<std::size_t>(y) * pict.bytesPerRow + x] = static_cast<std::uint8_t>(x * 7 + y);
    return document::CreateDibFromPict(&pict);
}

// Finds the button by its exact caption and gives null if none matches.
QAbstractButton* okButton(QDialog& dialog) {
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        if (b->text() == QStringLiteral("OK")) return b;
    return nullptr;
}

TEST(ColourDialog, SliderPositionsGiveTheirValues) {
    using Dialog = CDlgModifyManual;
    struct Case {
        const char* name;
        int slider;
        int position;
        // A pointer to member lets each row name the field its slider feeds, so one loop can check
        // them all.
        int document::ColourAdjustments::*value;
        int expected;
    };
    // Positions start at 0 and the neutral point lies inside the range. Hue is position - 180, and
    // a colour is position - 255, so red at 383 gives 128. Contrast is (position - 100) * 10, so
    // 102 gives 20, and brightness and sharpness fit the same scale. Noise is position + 1, which
    // makes 1 its neutral value. Position 900 for blue is held to the end, 255.
    const Case cases[] = {
        {"hue at its left end", Dialog::kHue, 0, &document::ColourAdjustments::hue, -180},
        {"hue back in the middle is no change", Dialog::kHue, 180, &document::ColourAdjustments::hue, 0},
        {"red at its right end", Dialog::kRed, 510, &document::ColourAdjustments::red, 255},
        {"red at 383", Dialog::kRed, 383, &document::ColourAdjustments::red, 128},
        {"contrast two steps up", Dialog::kContrast, 102, &document::ColourAdjustments::contrast, 20},
        {"brightness at its left end", Dialog::kBrightness, 0, &document::ColourAdjustments::brightness, -1000},
        {"sharpness at its right end", Dialog::kSharpness, 200, &document::ColourAdjustments::sharpness, 1000},
        {"noise slider at 1 removes at level 2", Dialog::kNoise, 1, &document::ColourAdjustments::noise, 2},
        {"noise slider at 0 removes nothing", Dialog::kNoise, 0, &document::ColourAdjustments::noise, 1},
        {"beyond the range is its end", Dialog::kBlue, 900, &document::ColourAdjustments::blue, 255},
    };
    std::vector<std::string> messages;
    Dialog dialog(nullptr, [&](const char* text) { messages.emplace_back(text); });
    ASSERT_TRUE(dialog.SetImage(page(40, 30, 24)));
    ASSERT_FALSE(okButton(dialog)->isEnabled()) << "nothing changed yet";
    // All rows share one dialog, so earlier sliders stay where they were moved; each row reads
    // just its own field.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.moveSlider(c.slider, c.position);
        EXPECT_EQ(dialog.values().*c.value, c.expected);
        EXPECT_TRUE(okButton(dialog)->isEnabled()) << "OK after any change, a return to neutral too";
    }
    EXPECT_TRUE(messages.empty());
    // A bilevel page is refused with the dialog's message; an 8-bit one is taken.
    Dialog bilevel(nullptr, [&](const char* text) { messages.emplace_back(text); });
    EXPECT_FALSE(bilevel.SetImage(page(40, 30, 1)));
    // The list was empty before the bilevel page, so this one message is the refusal. The
    // assertion also guards the index below.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], " この画像は256色、フルカラー画像ではないので色合い手動補整を行うことができません。");
    Dialog gray(nullptr, [&](const char* text) { messages.emplace_back(text); });
    EXPECT_TRUE(gray.SetImage(page(40, 30, 8)));
}

TEST(PreviewZoom, PlusAndMinusSteps) {
    // The rows show steps at 0.25, 0.5, 0.75 and 1. From 0.6, "+" goes up to 0.75 and "-" down to
    // 0.5. Below a quarter the only way down is to the fit, and only if the fit is smaller: from
    // 0.25 a fit of 0.2 is taken, one of 0.3 is not.
    struct Case {
        const char* name;
        double zoom;
        double fit;
        double in;   // 0: "+" does nothing
        double out;  // 0: "-" does nothing
    };
    const Case cases[] = {
        {"from the fit below a quarter", 0.2, 0.2, 0.25, 0},
        {"a quarter with a smaller fit goes back to the fit", 0.25, 0.2, 0.5, 0.2},
        {"a quarter with a larger fit stays", 0.25, 0.3, 0.5, 0},
        {"between steps", 0.6, 0.3, 0.75, 0.5},
        {"at full size", 1.0, 0.3, 0, 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zooming in takes no fit argument, as the fit matters only on the way down.
        EXPECT_DOUBLE_EQ(BeforeAfterDialog::zoomInStep(c.zoom), c.in);
        EXPECT_DOUBLE_EQ(BeforeAfterDialog::zoomOutStep(c.zoom, c.fit), c.out);
    }
}

}  // namespace
}  // namespace varnel
