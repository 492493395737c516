// The camera model, the corner search and the straightening of photographed
// pages, on pictures drawn here: a light page as a convex quadrilateral on a
// dark desk, with dark marks at known places of the page.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bezzolt.h"
#include "camera_geometry.h"
#include "idrava_image.h"
#include "quorvane.h"

namespace {

using quorvane::Point;
using quorvane::Quad;

constexpr std::uint8_t kDesk = 60;
constexpr std::uint8_t kPaper = 235;
constexpr std::uint8_t kInk = 20;

struct Picture {
    CPICT_INFO info{};
    Picture(int width, int height, int depth) {
        InitCPictInfo(&info);
        info.width = width;
        info.height = height;
        info.bitsPerPixel = static_cast<std::int16_t>(depth);
        info.xDpi = info.yDpi = 300;
        EXPECT_EQ(CreateNewImageToCPictInfo(&info), 1);
    }
    ~Picture() { ClearCPictInfo(&info); }
    std::uint8_t* at(int x, int y) {
        return info.bits + static_cast<std::size_t>(y) * info.bytesPerRow + x * (info.bitsPerPixel / 8);
    }
    void set(int x, int y, std::uint8_t v) {
        for (int c = 0; c < info.bitsPerPixel / 8; ++c) at(x, y)[c] = v;
    }
};

// Inside the convex quadrilateral (corners clockwise on screen).
bool inside(const Quad& q, double x, double y) {
    for (int i = 0; i < 4; ++i) {
        const Point a = q[i], b = q[(i + 1) % 4];
        if ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) < 0) return false;
    }
    return true;
}

// Where the line through a and b crosses the line through c and d.
Point lineIntersection(Point a, Point b, Point c, Point d) {
    const double d1x = b.x - a.x, d1y = b.y - a.y, d2x = d.x - c.x, d2y = d.y - c.y;
    const double t = ((c.x - a.x) * d2y - (c.y - a.y) * d2x) / (d1x * d2y - d1y * d2x);
    return {a.x + t * d1x, a.y + t * d1y};
}

// Draws the page: paper inside q, desk outside, and a square mark of side
// `mark` pixels centred at the quad's diagonal crossing (the page's centre
// under any perspective).
void drawPage(Picture& picture, const Quad& q, int mark) {
    const Point centre = lineIntersection(q[0], q[2], q[1], q[3]);
    for (int y = 0; y < picture.info.height; ++y)
        for (int x = 0; x < picture.info.width; ++x) {
            std::uint8_t v = inside(q, x + 0.5, y + 0.5) ? kPaper : kDesk;
            if (std::abs(x + 0.5 - centre.x) < mark / 2.0 && std::abs(y + 0.5 - centre.y) < mark / 2.0) v = kInk;
            picture.set(x, y, v);
        }
}

double diagonal(const CPICT_INFO& image) { return std::hypot(image.width, image.height); }

TEST(CameraGeometry, HomographyTakesTheFourPointsWhereAsked) {
    const Quad rectangle{{{0, 0}, {400, 0}, {400, 300}, {0, 300}}};
    const Quad quads[] = {
        {{{30, 40}, {380, 20}, {420, 310}, {10, 280}}},  // a page seen at an angle
        {{{0, 0}, {400, 0}, {400, 300}, {0, 300}}},      // the identity
        {{{100, 50}, {300, 50}, {390, 250}, {10, 250}}},  // a trapezium, strong perspective
    };
    for (const Quad& q : quads) {
        const auto h = quorvane::fitHomography(rectangle, q);
        ASSERT_TRUE(h.has_value());
        for (int i = 0; i < 4; ++i) {
            const Point p = h->map(rectangle[i]);
            EXPECT_NEAR(p.x, q[i].x, 1e-6);
            EXPECT_NEAR(p.y, q[i].y, 1e-6);
        }
        // Straight lines stay straight: the middle of an edge of the
        // rectangle lands on the matching edge of the quadrilateral.
        const Point mid = h->map({200, 0});
        const double cross = (q[1].x - q[0].x) * (mid.y - q[0].y) - (q[1].y - q[0].y) * (mid.x - q[0].x);
        EXPECT_NEAR(cross, 0.0, 1e-6);
    }
    const Quad collinear{{{0, 0}, {100, 0}, {200, 0}, {0, 100}}};
    EXPECT_FALSE(quorvane::fitHomography(rectangle, collinear).has_value());
}

TEST(CameraGeometry, RadialModelUndoesItself) {
    for (double k : {-0.1, -0.05, 0.0, 0.1}) {
        const auto lens = quorvane::RadialModel::forImage(2000, 1500, k);
        for (Point p : {Point{0, 0}, Point{1999, 10}, Point{1000, 750}, Point{300, 1400}}) {
            const Point back = lens.distort(lens.undistort(p));
            EXPECT_NEAR(back.x, p.x, 1e-6) << k;
            EXPECT_NEAR(back.y, p.y, 1e-6) << k;
        }
    }
    // Barrel: a corner of the picture is seen nearer the centre.
    const auto barrel = quorvane::RadialModel::forImage(2000, 1500, -0.1);
    EXPECT_GT(barrel.distort({0, 0}).x, 0.0);
}

// The corners found lie within 1 % of the picture's diagonal of the drawn
// ones, for gray and colour pictures.
TEST(QuorvaneCorners, FoundWithinAHundredthOfTheDiagonal) {
    const Quad quads[] = {
        {{{120, 90}, {1010, 140}, {960, 1290}, {80, 1200}}},
        {{{300, 60}, {900, 60}, {1150, 1350}, {50, 1350}}},
    };
    for (int depth : {8, 24}) {
        for (const Quad& q : quads) {
            Picture picture(1200, 1400, depth);
            drawPage(picture, q, 40);
            int x[4], y[4];
            ASSERT_EQ(searchTransformCoordinatesSmart(&picture.info, x, y, 0.0, 0), 1);
            for (int i = 0; i < 4; ++i)
                EXPECT_LT(std::hypot(x[i] - q[i].x, y[i] - q[i].y), 0.01 * diagonal(picture.info))
                    << "depth " << depth << " corner " << i;
        }
    }
}

// A picture that is all paper has no page to find: the corners are the
// picture's own and nothing is changed by the automatic correction.
TEST(QuorvaneCorners, NoSurroundNoPage) {
    Picture picture(300, 200, 8);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) picture.set(x, y, (x / 20 + y / 20) % 5 == 0 ? kInk : kPaper);
    int x[4], y[4];
    EXPECT_EQ(searchTransformCoordinatesSmart(&picture.info, x, y, 0.0, 0), 0);
    EXPECT_EQ(x[2], 300);
    EXPECT_EQ(y[2], 200);
    EXPECT_EQ(AutoDistortionCorrection(&picture.info), 0);
    EXPECT_EQ(picture.info.width, 300);
}

TEST(QuorvaneCorners, BadArguments) {
    Picture binary(64, 64, 1);
    int x[4], y[4];
    EXPECT_EQ(searchTransformCoordinatesSmart(&binary.info, x, y, 0.0, 0), -1);
    EXPECT_EQ(searchTransformCoordinatesSmart(nullptr, x, y, 0.0, 0), -1);
    EXPECT_EQ(AutoDistortionCorrection(&binary.info), -132);
}

// Straightening with the crop: the page fills the new image, with the mark
// at its centre and the page's proportions.
TEST(QuorvaneStraighten, CropPutsThePageCentreInTheMiddle) {
    const Quad q{{{150, 100}, {1000, 160}, {940, 1300}, {90, 1180}}};
    Picture picture(1200, 1400, 24);
    drawPage(picture, q, 60);
    const int x[4] = {150, 1000, 940, 90}, y[4] = {100, 160, 1300, 1180};
    CPICT_INFO target{};
    ASSERT_EQ(perspectiveDistortionCorrectionAndCrop(&picture.info, &target, x, y, 5, 0), 1);
    EXPECT_EQ(target.bitsPerPixel, 24);
    EXPECT_EQ(target.xDpi, 300);
    // The mark's centre of gravity, and the page's rim.
    double sx = 0, sy = 0, n = 0;
    int desk = 0;
    for (int yy = 0; yy < target.height; ++yy)
        for (int xx = 0; xx < target.width; ++xx) {
            const std::uint8_t v = target.bits[static_cast<std::size_t>(yy) * target.bytesPerRow + 3 * xx];
            if (v < 40) {
                sx += xx;
                sy += yy;
                ++n;
            }
            const bool rim = xx == 0 || yy == 0 || xx == target.width - 1 || yy == target.height - 1;
            if (rim && v < kPaper - 5) ++desk;
        }
    ASSERT_GT(n, 0);
    EXPECT_NEAR(sx / n, target.width / 2.0, 3.0);
    EXPECT_NEAR(sy / n, target.height / 2.0, 3.0);
    EXPECT_EQ(desk, 0) << "the crop inside the page shows no desk at its rim";
    ClearCPictInfo(&target);

    // Without the crop the whole picture is kept round the page.
    ASSERT_EQ(perspectiveDistortionCorrection(&picture.info, &target, x, y), 1);
    EXPECT_GT(target.width, 850);
    EXPECT_LE(target.width, 2400);
    ClearCPictInfo(&target);

    // Three corners in a line cannot be straightened; the target stays empty.
    const int lx[4] = {0, 500, 1000, 0}, ly[4] = {0, 0, 0, 500};
    EXPECT_EQ(perspectiveDistortionCorrectionAndCrop(&picture.info, &target, lx, ly, 0, 0), 0);
    EXPECT_EQ(target.bits, nullptr);
}

// Barrel correction of strength s undoes a lens of coefficient -0.02 s: a
// point drawn where that lens puts it comes back to its undistorted place.
TEST(BarrelCorrection, UndoesTheLensOfItsStrength) {
    struct Row {
        double strength;
        Point undistorted;
    };
    const Row rows[] = {{10, {80, 70}}, {5, {500, 90}}, {-5, {100, 560}}, {0, {300, 300}}};
    for (const Row& row : rows) {
        Picture picture(640, 640, 8);
        const auto lens = quorvane::RadialModel::forImage(640, 640, -0.02 * row.strength);
        const Point seen = lens.distort(row.undistorted);
        for (int y = 0; y < 640; ++y)
            for (int x = 0; x < 640; ++x)
                picture.set(x, y, std::hypot(x + 0.5 - seen.x, y + 0.5 - seen.y) < 6 ? kInk : kPaper);
        const int region[4] = {0, 0, 640, 640};
        CPICT_INFO target{};
        ASSERT_EQ(BarrelDistortionCorrection(&picture.info, &target, row.strength, region), 1);
        ASSERT_EQ(target.width, 640);
        double sx = 0, sy = 0, n = 0;
        for (int y = 0; y < 640; ++y)
            for (int x = 0; x < 640; ++x)
                if (target.bits[static_cast<std::size_t>(y) * target.bytesPerRow + x] < 128) {
                    sx += x + 0.5;
                    sy += y + 0.5;
                    ++n;
                }
        ASSERT_GT(n, 0);
        EXPECT_NEAR(sx / n, row.undistorted.x, 1.0) << row.strength;
        EXPECT_NEAR(sy / n, row.undistorted.y, 1.0) << row.strength;
        ClearCPictInfo(&target);
    }
    Picture picture(64, 64, 8);
    CPICT_INFO target{};
    const int region[4] = {0, 0, 64, 64}, empty[4] = {10, 10, 10, 40};
    EXPECT_EQ(BarrelDistortionCorrection(&picture.info, &target, 11, region), 0);
    EXPECT_EQ(BarrelDistortionCorrection(&picture.info, &target, 3, empty), 0);
}

}  // namespace
