// Box readings: the short list of the shape classifier is the nearest
// references whatever the code filter, and readings answered from the memo
// are those the shapes give, never another box's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "char_reader.h"  // for readCharacter, ReadingMemo
#include "code_table.h"   // for characterSet
#include "font_glyphs.h"  // for findFont, GlyphRenderer

using namespace engine;

namespace {

constexpr int kReferenceSize = 48;
constexpr int kGlyphSize = 40;

class ShapeReading : public ::testing::Test {
protected:
    void SetUp() override {
        if (findFont("IPAMincho").path.empty()) GTEST_SKIP() << "IPAMincho is not installed";
        // Reference shapes are stored in a folder of the test's own.
        folder_ = std::filesystem::temp_directory_path() / ("shape_reading_test." + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        if (const char* previous = std::getenv("XDG_CACHE_HOME")) previous_ = previous;
        ::setenv("XDG_CACHE_HOME", folder_.c_str(), 1);
        const std::vector<CodedCharacter> all = characterSet(Script::Japanese);
        characters_.assign(all.begin() + 300, all.begin() + 500);
        classifier_ = GlyphClassifier::build(characters_, {"IPAMincho"}, kReferenceSize);
        ASSERT_TRUE(classifier_);
        renderer_ = GlyphRenderer::open(findFont("IPAMincho"), kGlyphSize);
        ASSERT_TRUE(renderer_);
    }
    void TearDown() override {
        if (previous_.empty())
            ::unsetenv("XDG_CACHE_HOME");
        else
            ::setenv("XDG_CACHE_HOME", previous_.c_str(), 1);
        std::filesystem::remove_all(folder_);
    }

    // A page holding two characters side by side with white around them.
    InkImage twoCharacters(char32_t first, char32_t second) const {
        const InkImage a = renderer_->render(first), b = renderer_->render(second);
        InkImage page(a.width + b.width + 60, std::max(a.height, b.height) + 40);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.ink(x, y)) page.setInk(x + 20, y + 20);
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                if (b.ink(x, y)) page.setInk(x + a.width + 40, y + 20);
        return page;
    }

    std::filesystem::path folder_;
    std::string previous_;
    std::vector<CodedCharacter> characters_;
    std::unique_ptr<GlyphClassifier> classifier_;
    std::unique_ptr<GlyphRenderer> renderer_;
};

void expectSameReading(const CharReading& actual, const CharReading& expected) {
    EXPECT_EQ(actual.box, expected.box);
    EXPECT_EQ(actual.ink, expected.ink);
    ASSERT_EQ(actual.candidates.size(), expected.candidates.size());
    for (std::size_t i = 0; i < actual.candidates.size(); ++i) {
        EXPECT_EQ(actual.candidates[i].code, expected.candidates[i].code);
        EXPECT_EQ(actual.candidates[i].score, expected.candidates[i].score);
    }
}

TEST_F(ShapeReading, ShortListHoldsOnlyAllowedCodesEvenWhenFewerThanItsLength) {
    const InkImage glyph = renderer_->render(characters_[17].character);
    const GlyphFeature feature = extractFeature(glyph, inkBounds(glyph), kGlyphSize);
    const std::set<std::uint16_t> allowed{characters_[3].code, characters_[17].code, characters_[150].code};
    const auto matches = classifier_->classify(feature, 10, [&](std::uint16_t code) { return allowed.count(code) > 0; });
    ASSERT_EQ(matches.size(), allowed.size());
    EXPECT_EQ(matches.front().code, characters_[17].code);
    for (const ShapeMatch& match : matches) EXPECT_TRUE(allowed.count(match.code)) << match.code;
    EXPECT_TRUE(std::is_sorted(matches.begin(), matches.end(),
                               [](const ShapeMatch& a, const ShapeMatch& b) { return a.distance < b.distance; }));
    // Unrestricted, the nearest is the same and comes at the same distance.
    const auto all = classifier_->classify(feature, 10, {});
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().code, matches.front().code);
    EXPECT_EQ(all.front().distance, matches.front().distance);
}

TEST_F(ShapeReading, ARestrictedReadingIsThatOfTheAllowedCodesAlone) {
    // A filter reads as if the classifier held the codes it lets through
    // and no others, whether it lets few through (their references alone
    // compared) or many (looked for among all): candidates, order and
    // distances alike.
    const std::vector<CodedCharacter> all = characterSet(Script::Japanese);
    const std::vector<CodedCharacter> characters(all.begin(), all.begin() + 1400);
    const auto classifier = GlyphClassifier::build(characters, {"IPAMincho"}, kReferenceSize);
    ASSERT_TRUE(classifier);
    struct Case {
        const char* what;
        bool (*allows)(std::size_t index);  // of characters
    };
    const Case cases[] = {{"a few", [](std::size_t i) { return i % 7 == 3; }},
                          {"all but a few", [](std::size_t i) { return i % 7 != 3; }},
                          {"fewer than the short list", [](std::size_t i) { return i % 97 == 5; }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CodedCharacter> allowedCharacters;
        std::set<std::uint16_t> allowedCodes;
        for (std::size_t i = 0; i < characters.size(); ++i)
            if (c.allows(i)) {
                allowedCharacters.push_back(characters[i]);
                allowedCodes.insert(characters[i].code);
            }
        const auto alone = GlyphClassifier::build(allowedCharacters, {"IPAMincho"}, kReferenceSize);
        ASSERT_TRUE(alone);
        const CodeFilter allowed = [&](std::uint16_t code) { return allowedCodes.count(code) > 0; };
        for (std::size_t k = 0; k < characters.size(); k += 101) {
            SCOPED_TRACE(k);
            const InkImage glyph = renderer_->render(characters[k].character);
            const GlyphFeature feature = extractFeature(glyph, inkBounds(glyph), kGlyphSize);
            const auto expected = alone->classify(feature, 10, {}), actual = classifier->classify(feature, 10, allowed);
            ASSERT_EQ(actual.size(), expected.size());
            for (std::size_t i = 0; i < actual.size(); ++i) {
                EXPECT_EQ(actual[i].code, expected[i].code) << i;
                EXPECT_EQ(actual[i].distance, expected[i].distance) << i;
            }
        }
    }
}

TEST_F(ShapeReading, CandidatesNameEachCodeOnceNearestFirst) {
    // With two fonts every code has two references: a code is answered
    // once, at its nearer one, and fewer candidates are the first of more.
    if (findFont("IPAGothic").path.empty()) GTEST_SKIP() << "IPAGothic is not installed";
    const auto twoFonts = GlyphClassifier::build(characters_, {"IPAMincho", "IPAGothic"}, kReferenceSize);
    ASSERT_TRUE(twoFonts);
    ASSERT_EQ(twoFonts->fontCount(), 2);
    for (const int c : {17, 40, 151}) {
        SCOPED_TRACE(c);
        const InkImage glyph = renderer_->render(characters_[c].character);
        const GlyphFeature feature = extractFeature(glyph, inkBounds(glyph), kGlyphSize);
        const auto matches = twoFonts->classify(feature, 10, {});
        ASSERT_EQ(matches.size(), 10u);
        EXPECT_EQ(matches.front().code, characters_[c].code);
        std::set<std::uint16_t> codes;
        for (const ShapeMatch& match : matches) EXPECT_TRUE(codes.insert(match.code).second) << match.code;
        EXPECT_TRUE(std::is_sorted(matches.begin(), matches.end(), [](const ShapeMatch& a, const ShapeMatch& b) {
            return a.distance != b.distance ? a.distance < b.distance : a.code < b.code;
        }));
        // The glyph's own code at its nearer font's shape: not farther than
        // the shape of the font it was drawn in.
        const auto minchoOnly = classifier_->classify(feature, 1, {});
        ASSERT_EQ(minchoOnly.size(), 1u);
        EXPECT_LE(matches.front().distance, minchoOnly.front().distance);
        const auto fewer = twoFonts->classify(feature, 3, {});
        ASSERT_EQ(fewer.size(), 3u);
        for (std::size_t i = 0; i < fewer.size(); ++i) {
            EXPECT_EQ(fewer[i].code, matches[i].code);
            EXPECT_EQ(fewer[i].distance, matches[i].distance);
        }
        EXPECT_TRUE(twoFonts->classify(feature, 0, {}).empty());
    }
}

TEST_F(ShapeReading, MemoAnswersWhatTheShapesReadForEveryBoxOfTheSameInk) {
    const char32_t first = characters_[17].character, second = characters_[40].character;
    const InkImage page = twoCharacters(first, second);
    const BoxRect firstInk = inkBounds(page, {0, 0, page.width / 2, page.height - 1});
    const BoxRect secondInk = inkBounds(page, {page.width / 2 + 1, 0, page.width - 1, page.height - 1});
    ReadingMemo memo;
    struct Case {
        const char* what;
        BoxRect box;
        float em;
    };
    const Case cases[] = {
        {"first, tight", firstInk, kGlyphSize},
        {"first, wide margins", {firstInk.left - 15, firstInk.top - 15, firstInk.right + 10, firstInk.bottom + 12}, kGlyphSize},
        {"first, other size", firstInk, kGlyphSize * 1.5f},
        {"second, tight", secondInk, kGlyphSize},
        {"second, with a margin", {secondInk.left - 3, secondInk.top, secondInk.right + 3, secondInk.bottom}, kGlyphSize},
        {"first again, tight", firstInk, kGlyphSize},
        {"blank", {0, 0, 10, 10}, kGlyphSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectSameReading(memo.read(*classifier_, page, c.box, c.em, {}), readCharacter(*classifier_, page, c.box, c.em, {}));
    }
    const CharReading firstReading = memo.read(*classifier_, page, firstInk, kGlyphSize, {});
    const CharReading secondReading = memo.read(*classifier_, page, secondInk, kGlyphSize, {});
    ASSERT_FALSE(firstReading.candidates.empty());
    ASSERT_FALSE(secondReading.candidates.empty());
    EXPECT_EQ(firstReading.candidates.front().code, characters_[17].code);
    EXPECT_EQ(secondReading.candidates.front().code, characters_[40].code);

    // A restricted reading is the shapes' own, not the unrestricted one kept.
    const std::uint16_t only = characters_[40].code;
    const CodeFilter onlySecond = [only](std::uint16_t code) { return code == only; };
    const CharReading restricted = memo.read(*classifier_, page, firstInk, kGlyphSize, onlySecond);
    expectSameReading(restricted, readCharacter(*classifier_, page, firstInk, kGlyphSize, onlySecond));
    ASSERT_EQ(restricted.candidates.size(), 1u);
    EXPECT_EQ(restricted.candidates.front().code, only);
}

TEST_F(ShapeReading, MemoKeepsInksOfOneExtentApartByEveryPixel) {
    // A frame of ink and the same frame with one more pixel inside have one
    // extent: the memo keeps a reading for each, whether the pixel lies in
    // a row's whole bytes or in its last, part-filled one, and answers the
    // frame read again in a wider box from the reading it keeps.
    struct Case {
        const char* what;
        int width;
        int extraX;  // the extra pixel's column, in the frame
    };
    const Case cases[] = {
        {"eight wide, inside the byte", 8, 5},
        {"eleven wide, in the whole byte", 11, 2},
        {"eleven wide, in the part-filled byte", 11, 9},
        {"sixteen wide, first of the second byte", 16, 8},
        {"sixteen wide, last of the first byte", 16, 7},
        {"twenty wide, last inside pixel", 20, 18},
    };
    constexpr int kHeight = 9, kExtraY = 4, kMargin = 6;
    ReadingMemo memo;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InkImage frame(c.width + 2 * kMargin, kHeight + 2 * kMargin), marked = frame;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < c.width; ++x)
                if (y == 0 || y == kHeight - 1 || x == 0 || x == c.width - 1) {
                    frame.setInk(x + kMargin, y + kMargin);
                    marked.setInk(x + kMargin, y + kMargin);
                }
        marked.setInk(c.extraX + kMargin, kExtraY + kMargin);
        const BoxRect tight{kMargin, kMargin, kMargin + c.width - 1, kMargin + kHeight - 1};
        const BoxRect wide{0, 0, frame.width - 1, frame.height - 1};
        ASSERT_EQ(inkBounds(marked, wide), tight);
        expectSameReading(memo.read(*classifier_, frame, tight, kGlyphSize, {}),
                          readCharacter(*classifier_, frame, tight, kGlyphSize, {}));
        const std::size_t withFrame = memo.size();  // an earlier case may have read this frame
        expectSameReading(memo.read(*classifier_, marked, tight, kGlyphSize, {}),
                          readCharacter(*classifier_, marked, tight, kGlyphSize, {}));
        EXPECT_EQ(memo.size(), withFrame + 1);
        expectSameReading(memo.read(*classifier_, frame, wide, kGlyphSize, {}),
                          readCharacter(*classifier_, frame, wide, kGlyphSize, {}));
        EXPECT_EQ(memo.size(), withFrame + 1);
    }
}

TEST_F(ShapeReading, InkSpreadIntoTheStrokesReadsAsItsCharacter) {
    // Old print and blurred coarse scans thicken the strokes: every
    // character's ink grown by a pixel all round (at 40 pixels a character).
    auto thickened = [](const InkImage& glyph) {
        InkImage grown(glyph.width + 2, glyph.height + 2);
        for (int y = 0; y < glyph.height; ++y)
            for (int x = 0; x < glyph.width; ++x)
                if (glyph.ink(x, y))
                    for (int dy = 0; dy <= 2; ++dy)
                        for (int dx = 0; dx <= 2; ++dx) grown.setInk(x + dx, y + dy);
        return grown;
    };
    int right = 0;
    for (const CodedCharacter& character : characters_) {
        const InkImage glyph = thickened(renderer_->render(character.character));
        const auto matches = classifier_->classify(extractFeature(glyph, inkBounds(glyph), kGlyphSize), 1, {});
        if (!matches.empty() && matches.front().code == character.code) ++right;
    }
    // As drawn alone the shapes read 87.5 % of them first, with spread strokes 93 %.
    EXPECT_GE(right * 100, 90 * static_cast<int>(characters_.size()));

    // The spread renderer draws the strokes wider than the font does.
    const auto spread = GlyphRenderer::open(findFont("IPAMincho"), kGlyphSize, Strokes::Spread);
    ASSERT_TRUE(spread);
    auto inkOf = [](const InkImage& glyph) {
        int count = 0;
        for (int y = 0; y < glyph.height; ++y)
            for (int x = 0; x < glyph.width; ++x) count += glyph.ink(x, y) ? 1 : 0;
        return count;
    };
    EXPECT_GT(inkOf(spread->render(U'氣')), inkOf(renderer_->render(U'氣')) * 5 / 4);
}

TEST_F(ShapeReading, CodeSizesAreThoseOfTheFirstFontsShapes) {
    // Sizes come from a code's first reference, the first font's shape;
    // codes without shapes have none. Every code is asked, not a sample:
    // the lookup must find the first, the last and each between.
    const auto reference = GlyphRenderer::open(findFont("IPAMincho"), kReferenceSize);
    ASSERT_TRUE(reference);
    for (const CodedCharacter& character : characters_) {
        SCOPED_TRACE(character.code);
        const InkImage glyph = reference->render(character.character);
        const BoxRect ink = inkBounds(glyph);
        const float width = ink.isEmpty() ? 0 : ink.width() / static_cast<float>(kReferenceSize);
        const float height = ink.isEmpty() ? 0 : ink.height() / static_cast<float>(kReferenceSize);
        EXPECT_EQ(classifier_->relativeWidth(character.code), width);
        EXPECT_EQ(classifier_->relativeHeight(character.code), height);
    }
    std::set<std::uint16_t> codes;
    for (const CodedCharacter& character : characters_) codes.insert(character.code);
    for (const std::uint16_t other : {std::uint16_t{0}, std::uint16_t(*codes.begin() - 1), std::uint16_t(*codes.rbegin() + 1),
                                      std::uint16_t{0xFFFF}})
        if (!codes.count(other)) {
            EXPECT_EQ(classifier_->relativeHeight(other), 0) << other;
        }
}

}  // namespace
