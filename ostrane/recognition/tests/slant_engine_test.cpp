// Slanted text with the real Japanese engine: lines sheared by 5 to 15
// degrees are laid out, read with the oblique retry on, and must read about
// as well as the same lines set upright.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include <QPainter>

#include "binary_page.h"  // for BinaryPage, renderText, ensureGuiApplication
#include "codepage.h"     // for win::sjisToUtf8
#include "fld.h"
#include "fld_line.h"
#include "kerravin.h"
#include "layout_page.h"  // for probe_layout::initLayoutParameters
#include "layout/driver/driver_layout.h"  // for layoutUserFlds
#include "layout/driver/driver_services.h"
#include "layout_result.h"
#include "pemblor.h"
#include "recg.h"
#include "recognition/rdriver.h"
#include "recognition/rdriver_settings.h"  // for SetObliqueRecog
#include "records/layout_lists.h"
#include "records/ruled_line.h"
#include "text_compare.h"  // for editDistance

using namespace ostrane;

namespace {

constexpr int kDpi = 300;
// Straightening by a whole-degree estimate leaves a little shear, which
// costs a character in a hundred now and then (without the retry a 10-degree
// slant costs 9 points, 15 degrees about 47).
constexpr double kToleratedPoints = 2.0;
const char* const kLines[] = {
    "日本語の文字認識は難しい。",
    "今日は晴れて暖かい日です。",
    "東京と大阪の間を新幹線で行く。",
    "春の朝に桜の花が咲きました。",
    "図書館で新しい本を三冊借りた。",
    "会議は午後二時から始まります。",
    "駅の前に大きな公園があります。",
    "山の上から海と町が見えました。",
};

// The rendered line leaning right by degrees (the top row moved furthest),
// on a white margin.
QImage sheared(const QImage& upright, int degrees) {
    const double t = std::tan(degrees * std::numbers::pi / 180.0);
    const int h = upright.height();
    const int extra = static_cast<int>(h * t) + 1;
    QImage out(upright.width() + extra + 40, h + 40, QImage::Format_RGB32);
    out.fill(Qt::white);
    for (int y = 0; y < h; ++y) {
        const int dx = static_cast<int>((h - 1 - y) * t);
        for (int x = 0; x < upright.width(); ++x) out.setPixel(x + dx + 20, y + 20, upright.pixel(x, y));
    }
    return out;
}

// Lays the image out as one text area and reads it; the text in UTF-8.
std::u32string layOutAndRead(const QImage& picture) {
    BinaryPage image(picture, kDpi), lineFree(picture, kDpi);
    image.image()->effectiveDpi = lineFree.image()->effectiveDpi = kDpi;
    LayoutResult result{};
    Fld* area = createFld(&result.inputFlds);
    area->right = picture.width() - 1;
    area->bottom = picture.height() - 1;
    area->attr.areaType = kAreaText;
    area->attr.classCode = kClassText;
    CPICT_INFO reduced{};
    const RuledLineSet noRules{};
    const LayoutImages images{image.image(), lineFree.image(), nullptr, &reduced};
    EXPECT_EQ(layoutUserFlds(result, images, &noRules, kLayoutFull), 1);
    std::free(reduced.bits);
    EXPECT_EQ(recognizeFldTree(result.blockFlds, lineFree.image(), &result, 0, nullptr), 1);
    std::string sjis;
    for (const Fld* f = result.blockFlds ? result.blockFlds->next : nullptr; f && f != result.blockFlds; f = f->next)
        for (const FldLine* l = f->lines ? f->lines->next : nullptr; l && l != f->lines; l = l->next)
            for (const Recg* r = l->chars ? l->chars->next : nullptr; r && r != l->chars; r = r->next) {
                if (r->codes[0] == 0x8140 || r->codes[0] < 0x100) continue;
                sjis += static_cast<char>(r->codes[0] >> 8);
                sjis += static_cast<char>(r->codes[0] & 0xFF);
            }
    freeLayoutResult(result);
    return QString::fromStdString(win::sjisToUtf8(sjis)).toStdU32String();
}

}  // namespace

TEST(SlantWithEngine, SlantedLinesReadAsWellAsUprightOnes) {
    ensureGuiApplication();
    ASSERT_EQ(Rcg_OpenRuntime(nullptr), 1) << "Tesseract's jpn data is missing";
    ASSERT_EQ(setRecogCharKind(0, 0), 1);
    probe_layout::initLayoutParameters();
    SetObliqueRecog(1);
    std::size_t total = 0;
    std::size_t upright = 0;
    for (const char* line : kLines) {
        const RenderedText rendered = renderText(QString::fromUtf8(line), "IPAMincho", 12, kDpi, false);
        const std::u32string truth = QString::fromUtf8(line).toStdU32String();
        total += truth.size();
        upright += editDistance(truth, layOutAndRead(sheared(rendered.image, 0)));
    }
    const double uprightRate = 100.0 * upright / total;
    for (const int degrees : {5, 10, 15}) {
        SCOPED_TRACE(degrees);
        std::size_t errors = 0;
        for (const char* line : kLines) {
            const RenderedText rendered = renderText(QString::fromUtf8(line), "IPAMincho", 12, kDpi, false);
            errors += editDistance(QString::fromUtf8(line).toStdU32String(), layOutAndRead(sheared(rendered.image, degrees)));
        }
        const double rate = 100.0 * errors / total;
        std::printf("slant %2d degrees: %.1f %% character error (upright %.1f %%)\n", degrees, rate, uprightRate);
        EXPECT_LE(rate, uprightRate + kToleratedPoints);
    }
    SetObliqueRecog(0);
    recognitionServices = {};
    Rcg_CloseEngine();
}
