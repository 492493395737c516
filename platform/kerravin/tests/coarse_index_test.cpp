// The pre-selection leaves references out by a lower bound of their distance;
// what it keeps must be exactly what comparing every reference keeps:
// the same references in the same order, ties and code filters included,
// and so must a comparison of only the references a filter allows.
// The fine distances of the short list, worked out side by side, must be
// those worked out one by one, and a glyph's features the same whatever
// was extracted before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include "code_table.h"    // for characterSet
#include "coarse_index.h"   // for CoarseIndex, coarseDistance
#include "font_glyphs.h"    // for findFont, GlyphRenderer
#include "glyph_feature.h"  // for fineDistance, fineDistances

using namespace engine;

namespace {

constexpr std::size_t kShortList = 64;

// The wanted smallest (distance, index) pairs of the allowed references,
// from every reference's distance.
std::vector<CoarseNeighbour> everyDistance(const std::vector<float>& table, const float* glyph, std::size_t wanted,
                                           const ReferenceFilter& allowed) {
    std::vector<CoarseNeighbour> all;
    for (std::size_t r = 0; r < table.size() / kCoarseSize; ++r)
        if (!allowed || allowed(static_cast<std::uint32_t>(r)))
            all.emplace_back(coarseDistance(glyph, table.data() + r * kCoarseSize), static_cast<std::uint32_t>(r));
    std::sort(all.begin(), all.end());
    all.resize(std::min(all.size(), wanted));
    return all;
}

// The references filter allows, listed.
std::vector<std::uint32_t> listed(std::size_t count, const ReferenceFilter& allowed) {
    std::vector<std::uint32_t> references;
    for (std::uint32_t r = 0; r < count; ++r)
        if (!allowed || allowed(r)) references.push_back(r);
    return references;
}

// A feature as extraction makes them: non-negative, unit length.
std::array<float, kCoarseSize> randomFeature(std::mt19937& random, float sparsity) {
    std::uniform_real_distribution<float> value(0, 1);
    std::array<float, kCoarseSize> feature{};
    float sum = 0;
    for (float& f : feature) {
        f = value(random) < sparsity ? 0 : value(random);
        sum += f * f;
    }
    if (sum > 0)
        for (float& f : feature) f /= std::sqrt(sum);
    return feature;
}

std::array<float, kCoarseSize> glyphFeature(const GlyphRenderer& renderer, char32_t character) {
    const InkImage glyph = renderer.render(character);
    return extractFeature(glyph, inkBounds(glyph), static_cast<float>(renderer.pixelSize())).coarse;
}

void append(std::vector<float>& table, const std::array<float, kCoarseSize>& feature) {
    table.insert(table.end(), feature.begin(), feature.end());
}

void expectSameAsEveryDistance(const std::vector<float>& table, const std::vector<std::array<float, kCoarseSize>>& glyphs) {
    const CoarseIndex index(table);
    const auto everyThird = [](std::uint32_t r) { return r % 3 == 0; };
    const auto fewOnly = [](std::uint32_t r) { return r % 997 == 5; };
    struct Filter {
        const char* what;
        ReferenceFilter allowed;
    };
    const Filter filters[] = {{"all", {}}, {"every third", everyThird}, {"fewer than the list", fewOnly}};
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        for (const Filter& filter : filters) {
            SCOPED_TRACE(testing::Message() << "glyph " << g << ", " << filter.what);
            const auto expected = everyDistance(table, glyphs[g].data(), kShortList, filter.allowed);
            const auto actual = index.nearest(glyphs[g].data(), kShortList, filter.allowed);
            ASSERT_EQ(actual, expected);
            // The allowed references listed and compared in full keep the same.
            ASSERT_EQ(index.nearestAmong(glyphs[g].data(), listed(index.size(), filter.allowed), kShortList), expected);
        }
    }
}

TEST(CoarseIndex, KeepsWhatComparingEveryReferenceKeepsForRandomShapes) {
    std::mt19937 random(7);
    std::vector<float> table;
    // Sparse and dense features, some twice (ties go by index), and a count
    // that leaves a block part empty.
    for (int r = 0; r < 3001; ++r) append(table, randomFeature(random, r % 2 ? 0.8f : 0.3f));
    for (int r = 0; r < 200; ++r) table.insert(table.end(), table.begin() + r * 7 * kCoarseSize, table.begin() + (r * 7 + 1) * kCoarseSize);
    std::vector<std::array<float, kCoarseSize>> glyphs;
    for (int g = 0; g < 20; ++g) glyphs.push_back(randomFeature(random, g % 2 ? 0.8f : 0.3f));
    glyphs.push_back({});  // no strokes at all
    for (int r : {0, 7, 1500, 3000})
        std::copy_n(table.begin() + r * kCoarseSize, kCoarseSize, glyphs.emplace_back().begin());
    expectSameAsEveryDistance(table, glyphs);
}

TEST(CoarseIndex, KeepsWhatComparingEveryReferenceKeepsForRenderedCharacters) {
    const FontFile font = findFont("IPAMincho");
    if (font.path.empty()) GTEST_SKIP() << "IPAMincho is not installed";
    const auto references = GlyphRenderer::open(font, 48), glyphs = GlyphRenderer::open(font, 27);
    ASSERT_TRUE(references && glyphs);
    const std::vector<CodedCharacter> characters = characterSet(Script::Japanese);
    std::vector<float> table;
    for (std::size_t c = 0; c < characters.size(); c += 3) append(table, glyphFeature(*references, characters[c].character));
    // Read at another size: near their references, not equal to them.
    std::vector<std::array<float, kCoarseSize>> read;
    for (std::size_t c = 0; c < characters.size(); c += characters.size() / 40)
        read.push_back(glyphFeature(*glyphs, characters[c].character));
    expectSameAsEveryDistance(table, read);
}

TEST(CoarseIndex, KeepsWhatComparingEveryReferenceKeepsWithinALevelOfEachOther) {
    // References are first compared by their values rounded to levels (a
    // level: the largest value over 127). Shapes that lie a fraction of a
    // level apart but on either side of the halves between levels round a
    // level apart in every value, shapes some levels and a fraction apart
    // a level more: there the bound is tightest. Glyph values above every
    // reference's are clipped to the top level.
    constexpr float kLevel = 1.0f / 127;
    std::mt19937 random(19);
    std::uniform_real_distribution<float> fraction(0.01f, 0.2f);
    std::array<float, kCoarseSize> halves{};
    halves[0] = 1;  // the largest value
    for (int i = 1; i < kCoarseSize; ++i) halves[i] = (i % 5 + 2.5f) * kLevel;
    // Off the halves by levels and a fraction of a level, up or down.
    auto offHalves = [&](float levels, float side) {
        auto near = halves;
        for (int i = 1; i < kCoarseSize; ++i) near[i] += side * (levels + fraction(random)) * kLevel;
        return near;
    };
    std::vector<float> table;
    for (int r = 0; r < 300; ++r) append(table, offHalves(0, 1));
    for (int r = 0; r < 300; ++r) append(table, randomFeature(random, 0.5f));
    std::vector<std::array<float, kCoarseSize>> glyphs;
    for (int g = 0; g < 6; ++g) glyphs.push_back(offHalves(g / 2, g % 2 ? -1 : 1));
    auto above = halves;
    for (float& value : above) value *= 1.7f;
    glyphs.push_back(above);
    expectSameAsEveryDistance(table, glyphs);
}

TEST(CoarseIndex, SmallTablesAndShortLists) {
    std::mt19937 random(11);
    for (std::size_t count : {1u, 5u, 8u, 9u, 70u}) {
        SCOPED_TRACE(count);
        std::vector<float> table;
        for (std::size_t r = 0; r < count; ++r) append(table, randomFeature(random, 0.5f));
        const CoarseIndex index(table);
        const auto glyph = randomFeature(random, 0.5f);
        for (std::size_t wanted : {0u, 1u, 64u}) {
            EXPECT_EQ(index.nearest(glyph.data(), wanted), everyDistance(table, glyph.data(), wanted, {}));
            EXPECT_EQ(index.nearestAmong(glyph.data(), listed(count, {}), wanted), everyDistance(table, glyph.data(), wanted, {}));
        }
    }
    EXPECT_TRUE(CoarseIndex(std::vector<float>{}).nearest(randomFeature(random, 0.5f).data(), 64).empty());
}

TEST(CoarseIndex, ReadsCoarseValuesWhereTheyLieInsideLargerRecords) {
    // The classifier hands over its full features: each coarse part lies
    // among other values, which must not enter the index.
    std::mt19937 random(13);
    constexpr std::size_t kCount = 1001, kStride = kCoarseSize + 5;
    std::vector<float> table, records(kCount * kStride, 99.0f);
    for (std::size_t r = 0; r < kCount; ++r) {
        const auto feature = randomFeature(random, r % 2 ? 0.8f : 0.3f);
        append(table, feature);
        std::copy(feature.begin(), feature.end(), records.begin() + static_cast<std::ptrdiff_t>(r * kStride + 3));
    }
    const CoarseIndex contiguous(table), strided(records.data() + 3, kCount, kStride);
    ASSERT_EQ(strided.size(), kCount);
    for (int g = 0; g < 10; ++g) {
        SCOPED_TRACE(g);
        const auto glyph = randomFeature(random, g % 2 ? 0.8f : 0.3f);
        const auto expected = everyDistance(table, glyph.data(), kShortList, {});
        EXPECT_EQ(contiguous.nearest(glyph.data(), kShortList), expected);
        EXPECT_EQ(strided.nearest(glyph.data(), kShortList), expected);
    }
}

TEST(CoarseIndex, TakesOnlyTablesBuiltForTheSameCount) {
    std::mt19937 random(17);
    std::vector<float> table;
    for (int r = 0; r < 300; ++r) append(table, randomFeature(random, 0.5f));
    const std::size_t count = table.size() / kCoarseSize;
    const auto held = [](std::vector<char> bytes) { return std::make_shared<const std::vector<char>>(std::move(bytes)); };
    const auto fromTables = [&](std::size_t references, const std::shared_ptr<const std::vector<char>>& tables) {
        return CoarseIndex::fromTables(references, *tables, tables);
    };
    std::optional<CoarseIndex> stored;
    {
        const CoarseIndex built(table);
        const std::span<const char> tables = built.tables();
        const std::vector<char> bytes(tables.begin(), tables.end());
        stored = fromTables(count, held(bytes));
        ASSERT_TRUE(stored);
        for (int g = 0; g < 10; ++g) {
            const auto glyph = randomFeature(random, 0.5f);
            EXPECT_EQ(stored->nearest(glyph.data(), kShortList), built.nearest(glyph.data(), kShortList));
            // The listed references are found where the stored tables hold them.
            const std::vector<std::uint32_t> someReferences = listed(count, [](std::uint32_t r) { return r % 7 == 2; });
            EXPECT_EQ(stored->nearestAmong(glyph.data(), someReferences, kShortList),
                      built.nearestAmong(glyph.data(), someReferences, kShortList));
        }

        // Tables that are not such tables: other counts, cut short or longer.
        EXPECT_FALSE(fromTables(count - 1, held(bytes)));
        EXPECT_FALSE(fromTables(count - 8, held(bytes)));
        EXPECT_FALSE(fromTables(0, held(bytes)));
        EXPECT_FALSE(fromTables(count, held({bytes.begin(), bytes.end() - 1})));
        EXPECT_FALSE(fromTables(count, held({bytes.begin(), bytes.begin() + 20})));
        std::vector<char> longer = bytes;
        longer.push_back(0);
        EXPECT_FALSE(fromTables(count, held(longer)));
    }
    // The index read from tables holds them, and reads its values from
    // them: the built index and the values it was built from may go.
    const std::vector<float> values = table;
    table.assign(table.size(), 0.0f);
    for (std::size_t r = 0; r < count; r += 37) {
        const std::vector<CoarseNeighbour> itself = {{0.0f, static_cast<std::uint32_t>(r)}};
        EXPECT_EQ(stored->nearest(values.data() + r * kCoarseSize, 1), itself);
    }
}

TEST(FineDistances, AreEachReferencesOwnFineDistance) {
    std::mt19937 random(13);
    std::uniform_real_distribution<float> value(0, 1);
    std::vector<GlyphFeature> references(40);
    for (GlyphFeature& reference : references)
        for (float& f : reference.fine) f = value(random) < 0.6f ? 0 : value(random);
    GlyphFeature glyph;
    for (float& f : glyph.fine) f = value(random);
    // Counts around the side-by-side widths, references met twice.
    for (std::size_t count : {0u, 1u, 7u, 8u, 9u, 16u, 17u, 64u}) {
        SCOPED_TRACE(count);
        std::vector<std::uint32_t> indices(count);
        for (std::uint32_t& index : indices) index = random() % references.size();
        std::vector<float> distances(count, -1);
        fineDistances(glyph, references.data(), indices.data(), count, distances.data());
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(distances[i], fineDistance(glyph, references[indices[i]])) << i;
    }
}

TEST(GlyphFeature, IsTheSameInEveryBitWhateverWasExtractedBefore) {
    // Extraction keeps what it worked out for earlier glyphs of its thread:
    // a glyph's feature must not depend on them.
    const FontFile font = findFont("IPAMincho");
    if (font.path.empty()) GTEST_SKIP() << "IPAMincho is not installed";
    const std::vector<CodedCharacter> characters = characterSet(Script::Japanese);
    std::vector<InkImage> glyphs;
    for (const int size : {19, 33, 52}) {
        const auto renderer = GlyphRenderer::open(font, size);
        ASSERT_TRUE(renderer);
        for (std::size_t c = 0; c < characters.size(); c += characters.size() / 60) glyphs.push_back(renderer->render(characters[c].character));
    }
    const auto featuresOf = [&](bool backwards) {
        std::vector<GlyphFeature> features(glyphs.size());
        for (std::size_t k = 0; k < glyphs.size(); ++k) {
            const std::size_t g = backwards ? glyphs.size() - 1 - k : k;
            features[g] = extractFeature(glyphs[g], inkBounds(glyphs[g]), 40);
        }
        return features;
    };
    std::vector<GlyphFeature> fresh;
    std::thread([&] { fresh = featuresOf(false); }).join();
    const std::vector<GlyphFeature> again = featuresOf(false), backwards = featuresOf(true);
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(std::memcmp(&again[g], &fresh[g], sizeof(GlyphFeature)), 0);
        EXPECT_EQ(std::memcmp(&backwards[g], &fresh[g], sizeof(GlyphFeature)), 0);
    }
}

// The features as the plainest code works them out: every sub-sample read
// from the image, each sample's Sobel gradient and atan2 one at a time,
// every zone's window asked for every sample, in row order.
GlyphFeature plainFeature(const InkImage& image, const BoxRect& ink, float emSize) {
    constexpr int kGrid = 32, kSuper = 3, kStep = kGrid / kFineZones;
    constexpr float kPi = 3.14159265f;
    std::vector<float> picture((kGrid + 2) * (kGrid + 2), 0.0f);
    const float side = static_cast<float>(std::max(ink.width(), ink.height()));
    const float originX = ink.left - (side - ink.width()) / 2.0f, originY = ink.top - (side - ink.height()) / 2.0f;
    const float step = side / (kGrid * kSuper);
    for (int v = 0; v < kGrid; ++v)
        for (int u = 0; u < kGrid; ++u) {
            int count = 0;
            for (int j = 0; j < kSuper; ++j)
                for (int i = 0; i < kSuper; ++i) {
                    const int y = static_cast<int>(std::floor(originY + (v * kSuper + j + 0.5f) * step));
                    const int x = static_cast<int>(std::floor(originX + (u * kSuper + i + 0.5f) * step));
                    if (y >= ink.top && y <= ink.bottom && x >= ink.left && x <= ink.right && image.ink(x, y)) ++count;
                }
            picture[(v + 1) * (kGrid + 2) + u + 1] = static_cast<float>(count) / (kSuper * kSuper);
        }
    const auto at = [&](int x, int y) { return picture[y * (kGrid + 2) + x]; };
    std::array<float, kFineSize> fine{};
    for (int sy = 0; sy < kGrid; ++sy)
        for (int sx = 0; sx < kGrid; ++sx) {
            const int x = sx + 1, y = sy + 1;
            const float gx = ((at(x + 1, y - 1) + 2 * at(x + 1, y)) + at(x + 1, y + 1)) -
                             ((at(x - 1, y - 1) + 2 * at(x - 1, y)) + at(x - 1, y + 1));
            const float gy = ((at(x - 1, y + 1) + 2 * at(x, y + 1)) + at(x + 1, y + 1)) -
                             ((at(x - 1, y - 1) + 2 * at(x, y - 1)) + at(x + 1, y - 1));
            const float magnitude = std::sqrt(gx * gx + gy * gy);
            if (magnitude < 1e-3f) continue;
            float angle = std::atan2(gy, gx);
            if (angle < 0) angle += kPi;
            const float slot = angle / (kPi / kOrientations);
            const int low = static_cast<int>(slot) % kOrientations, high = (low + 1) % kOrientations;
            const float share = slot - std::floor(slot);
            const auto holds = [](int zone, int s) { return s >= zone * kStep - kStep / 2 && s < zone * kStep + kStep + kStep / 2; };
            for (int zy = 0; zy < kFineZones; ++zy)
                for (int zx = 0; zx < kFineZones; ++zx)
                    if (holds(zy, sy) && holds(zx, sx)) {
                        fine[(zy * kFineZones + zx) * kOrientations + low] += magnitude * (1 - share);
                        fine[(zy * kFineZones + zx) * kOrientations + high] += magnitude * share;
                    }
        }
    GlyphFeature feature;
    for (int zy = 0; zy < kFineZones; ++zy)
        for (int zx = 0; zx < kFineZones; ++zx)
            for (int o = 0; o < kOrientations; ++o)
                feature.coarse[((zy / 2) * kCoarseZones + zx / 2) * kOrientations + o] += fine[(zy * kFineZones + zx) * kOrientations + o];
    feature.fine = fine;
    const auto rootAndNormalise = [](auto& values) {
        float sum = 0;
        for (float& value : values) {
            value = std::sqrt(value);
            sum += value * value;
        }
        if (sum <= 0) return;
        const float scale = 1.0f / std::sqrt(sum);
        for (float& value : values) value *= scale;
    };
    rootAndNormalise(feature.fine);
    rootAndNormalise(feature.coarse);
    feature.relWidth = ink.width() / emSize;
    feature.relHeight = ink.height() / emSize;
    return feature;
}

// A glyph placed at (left, top) of a larger picture with stray ink around
// it, which its ink box leaves out.
InkImage placed(const InkImage& glyph, int left, int top) {
    InkImage image(glyph.width + left + 5, glyph.height + top + 3);
    for (int y = 0; y < image.height; y += 2) image.setInk(0, y);
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            if (glyph.ink(x, y)) image.setInk(left + x, top + y);
    return image;
}

// The glyph's ink box alone, its last pixel the picture's last byte.
InkImage tight(const InkImage& glyph) {
    const BoxRect ink = inkBounds(glyph);
    InkImage image(ink.width(), ink.height());
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (glyph.ink(ink.left + x, ink.top + y)) image.setInk(x, y);
    return image;
}

}  // namespace

TEST(GlyphFeature, IsWhatThePlainestExtractionWorksOut) {
    // Sizes below the sampling grid, about it and well above it; fonts of
    // thin and of even strokes; boxes at odd places of larger pictures.
    struct Case {
        const char* font;
        int size, left, top;
    };
    const Case cases[] = {{"IPAMincho", 11, 3, 0}, {"IPAMincho", 27, 1, 7}, {"IPAMincho", 48, 13, 2},
                          {"IPAGothic", 19, 0, 0}, {"IPAGothic", 70, 5, 9}};
    const std::vector<CodedCharacter> characters = characterSet(Script::Japanese);
    int compared = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.font << " at " << c.size);
        const FontFile font = findFont(c.font);
        if (font.path.empty()) continue;
        const auto renderer = GlyphRenderer::open(font, c.size);
        ASSERT_TRUE(renderer);
        for (std::size_t k = 0; k < characters.size(); k += 37) {
            const InkImage glyph = renderer->render(characters[k].character);
            const InkImage image = placed(glyph, c.left, c.top);
            BoxRect ink = inkBounds(image, {1, 0, image.width - 1, image.height - 1});
            if (ink.isEmpty()) continue;
            SCOPED_TRACE(k);
            const GlyphFeature expected = plainFeature(image, ink, 40), actual = extractFeature(image, ink, 40);
            ASSERT_EQ(std::memcmp(&actual, &expected, sizeof(GlyphFeature)), 0);
            // Ink up to the picture's last byte: rows near the end are read
            // without looking past it.
            const InkImage alone = tight(glyph);
            const BoxRect whole{0, 0, alone.width - 1, alone.height - 1};
            const GlyphFeature expectedAlone = plainFeature(alone, whole, 40), actualAlone = extractFeature(alone, whole, 40);
            ASSERT_EQ(std::memcmp(&actualAlone, &expectedAlone, sizeof(GlyphFeature)), 0);
            ++compared;
        }
    }
    if (compared == 0) GTEST_SKIP() << "no Japanese font is installed";
}
