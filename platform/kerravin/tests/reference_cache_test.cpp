// Reference shapes kept on disk: a stored set comes back whole, and a file
// that is cut short or belongs to other fonts, sizes or characters is never
// taken for the shapes asked for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "code_table.h"  // for characterSet
#include "font_glyphs.h"  // for findFont
#include "glyph_classifier.h"
#include "reference_cache.h"

using namespace engine;

namespace {

// Runs load, store and whole classifier builds against a private cache folder and compares results
// exactly. The fixture points XDG_CACHE_HOME at that folder before a test body touches the cache,
// and tests then reach behind the cache's back: they find a file by its leading magic, rewrite or
// cut it with the helpers, and load again. Low-level tests use made-up shapes and a font path that
// need not exist, while the classifier tests need installed fonts and skip without them. The table
// of damages is shared by the tests of shapes, of tables and of the classifier's index.
class ReferenceCache : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running at the same time out of each
        // other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("reference_cache_test." + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        // Copied into a string because the pointer from getenv may no longer hold once setenv
        // changes the variable.
        if (const char* previous = std::getenv("XDG_CACHE_HOME")) previous_ = previous;
        ::setenv("XDG_CACHE_HOME", folder_.c_str(), 1);
    }
    void TearDown() override {
        // An empty previous_ stands for a variable that was not set, so it is removed again rather
        // than set to nothing.
        if (previous_.empty())
            ::unsetenv("XDG_CACHE_HOME");
        else
            ::setenv("XDG_CACHE_HOME", previous_.c_str(), 1);
        // Every test of the fixture thus starts with nothing stored, which the checks for a first
        // miss rely on.
        std::filesystem::remove_all(folder_);
    }
    // A stored file of shapes (beside it may lie an index's tables).
    std::filesystem::path storedFile() const { return fileStartingWith("VREFSHP2"); }

    // The stored file whose first bytes are magic.
    std::filesystem::path fileStartingWith(const std::string& magic) const {
        // The iterator throws when the folder does not exist, so something must have been stored
        // before this is called. Directory order is unspecified: with two files of one magic
        // either may be returned, so callers look while just one is there.
        for (const auto& entry : std::filesystem::directory_iterator(folder_ / "varnel" / "reference-shapes")) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string start(magic.size(), '\0');
            // The read fails for a file shorter than the magic, which is then passed over like one
            // of another kind.
            if (in.read(start.data(), static_cast<std::streamsize>(start.size())) && start == magic) return entry.path();
        }
        // An empty path means no such file; callers assert on it before they open or damage
        // anything.
        return {};
    }

    std::filesystem::path folder_;
    std::string previous_;
};

std::string contentsOf(const std::filesystem::path& file) {
    // Binary, so that the bytes compare exactly. A file that cannot be opened gives an empty
    // string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeContents(const std::filesystem::path& file, const std::string& contents) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before the next load opens the file.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

// Ways a stored file is damaged: each must be noticed, not trusted.
struct Damage {
    // Shown as the trace of a failing check, to tell which damage went unnoticed.
    const char* what;
    // Takes its own copy of the contents, so each damage starts from the whole file and they never
    // add up.
    std::string (*apply)(std::string contents);
};
// The offsets follow the stored layout: 8 bytes of magic, 4 of key length, the key from byte 12,
// then 16 bytes of contents length and checksum, then padding up to the contents. Byte 20 is the
// key's ninth, so keys used here need at least 9 bytes, and a file needs at least 100 for the
// change counted from its end. Flipping a bit, rather than writing a fixed value, makes sure the
// byte really differs.
const Damage kDamages[] = {
    {"cut short by one byte", [](std::string c) { return c.substr(0, c.size() - 1); }},
    {"cut in half", [](std::string c) { return c.substr(0, c.size() / 2); }},
    {"empty", [](std::string) { return std::string(); }},
    {"one byte more", [](std::string c) { return c + '\0'; }},
    {"wrong magic", [](std::string c) { c[3] ^= 1; return c; }},
    {"wrong key", [](std::string c) { c[20] ^= 1; return c; }},
    {"wrong size", [](std::string c) {  // the size after the key's length and the key
         std::uint32_t keyLength = 0;
         std::memcpy(&keyLength, c.data() + 8, sizeof keyLength);
         c[12 + keyLength] ^= 1;
         return c;
     }},
    {"one byte of the contents changed", [](std::string c) { c[c.size() - 100] ^= 0x40; return c; }},
    {"one byte of the padding before the contents changed", [](std::string c) {
         std::uint32_t keyLength = 0;
         std::memcpy(&keyLength, c.data() + 8, sizeof keyLength);
         c[12 + keyLength + 16] ^= 1;  // after the key, the contents' length and checksum
         return c;
     }},
};

// A character as a page shows it: at another size, and in IPAGothic when
// that is installed.
GlyphFeature pageFeature(char32_t character) {
    // Drawn at 40 where the references are built at 48, so the glyph does not simply equal its
    // reference and the distances compared are worth comparing.
    const auto renderer = GlyphRenderer::open(findFont("IPAGothic").path.empty() ? findFont("IPAMincho") : findFont("IPAGothic"), 40);
    // Without a renderer the feature is a default one; callers check for the font first.
    if (!renderer) return {};
    const InkImage glyph = renderer->render(character);
    return extractFeature(glyph, inkBounds(glyph), 40);
}

// Both classifiers read the glyph alike: the same codes at the same distances.
void expectSameReadings(const GlyphClassifier& expected, const GlyphClassifier& actual, const GlyphFeature& glyph) {
    // Five nearest, with an empty filter that lets every code through.
    const auto wanted = expected.classify(glyph, 5, {});
    const auto read = actual.classify(glyph, 5, {});
    // Guards the indexing below. A failed assertion leaves only this helper, not the test that
    // called it.
    ASSERT_EQ(read.size(), wanted.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].code, wanted[i].code);
        // Compared without tolerance: stored shapes must give the very same floats as rendered
        // ones.
        EXPECT_EQ(read[i].distance, wanted[i].distance);
    }
}

// Three shapes that all differ, so that swapped or shifted entries show up. For i = 2 the code is
// 0x88A1, fine[2] is 0.5, coarse[4] is 0.25 and relHeight is 0.2.
ReferenceShapes sampleShapes() {
    std::vector<std::uint16_t> codes;
    std::vector<GlyphFeature> features;
    for (std::size_t i = 0; i < 3; ++i) {
        GlyphFeature feature;
        feature.fine[i] = 0.5f;
        feature.coarse[2 * i] = 0.25f;
        feature.relWidth = 0.9f;
        feature.relHeight = 0.1f * static_cast<float>(i);
        codes.push_back(static_cast<std::uint16_t>(0x889F + i));
        features.push_back(feature);
    }
    return ReferenceShapes::of(std::move(codes), std::move(features));
}

void expectSameShapes(const ReferenceShapes& loaded, const ReferenceShapes& shapes) {
    // Codes and features are checked for length separately, as the loop indexes both.
    ASSERT_EQ(loaded.size(), shapes.size());
    ASSERT_EQ(loaded.features.size(), shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        EXPECT_EQ(loaded.codes[i], shapes.codes[i]);
        EXPECT_EQ(loaded.features[i].fine, shapes.features[i].fine);
        EXPECT_EQ(loaded.features[i].coarse, shapes.features[i].coarse);
        EXPECT_EQ(loaded.features[i].relWidth, shapes.features[i].relWidth);
        EXPECT_EQ(loaded.features[i].relHeight, shapes.features[i].relHeight);
    }
}

}  // namespace

TEST_F(ReferenceCache, StoredShapesComeBackWhole) {
    const std::string key = referenceKey("/no/such/font.ttf", 0, 48, {0x889F, 0x88A0, 0x88A1}, {});
    // A miss before storing shows that the later hit comes from this test's own store.
    EXPECT_FALSE(loadReferenceShapes(key));
    const ReferenceShapes shapes = sampleShapes();
    storeReferenceShapes(key, shapes);
    const auto loaded = loadReferenceShapes(key);
    ASSERT_TRUE(loaded);
    expectSameShapes(*loaded, shapes);
    // Used where they lie, aligned as the scans read them.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(loaded->features.data()) % kStoredAlignment, 0u);
}

TEST_F(ReferenceCache, LoadedShapesOutliveTheirFile) {
    const std::string key = referenceKey("/no/such/font.ttf", 0, 48, {0x889F, 0x88A0, 0x88A1}, {});
    const ReferenceShapes shapes = sampleShapes();
    storeReferenceShapes(key, shapes);
    const auto loaded = loadReferenceShapes(key);
    ASSERT_TRUE(loaded);
    // Stored again (a file replaced whole), then removed: what was loaded
    // stays as it was.
    storeReferenceShapes(key, shapes);
    // With the file gone the shapes are compared once more, and the last load must miss, so it
    // cannot be answered from memory.
    std::filesystem::remove(storedFile());
    expectSameShapes(*loaded, shapes);
    EXPECT_FALSE(loadReferenceShapes(key));
}

TEST_F(ReferenceCache, DamagedStoredShapesAreNotTaken) {
    const std::string key = referenceKey("/no/such/font.ttf", 0, 48, {0x889F, 0x88A0, 0x88A1}, {});
    storeReferenceShapes(key, sampleShapes());
    // Looked up once, before any damage: with a wrong magic the file could no longer be found this
    // way.
    const std::filesystem::path file = storedFile();
    ASSERT_FALSE(file.empty());
    const std::string whole = contentsOf(file);
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.what);
        writeContents(file, damage.apply(whole));
        EXPECT_FALSE(loadReferenceShapes(key));
    }
    // The original bytes load again, so the refusals above came from the damage and not from a key
    // that stopped working.
    writeContents(file, whole);
    EXPECT_TRUE(loadReferenceShapes(key));
}

TEST_F(ReferenceCache, KeysPartEverythingTheShapesDependOn) {
    GlyphFeature otherFingerprint;
    otherFingerprint.fine[0] = 1;
    const std::string key = referenceKey("/no/such/font.ttf", 0, 48, {0x889F}, {});
    // Each key differs from the first in exactly one argument, so a key that left one out would
    // fail in its own comparison.
    const std::string others[] = {
        referenceKey("/no/such/other.ttf", 0, 48, {0x889F}, {}),
        referenceKey("/no/such/font.ttf", 1, 48, {0x889F}, {}),
        referenceKey("/no/such/font.ttf", 0, 32, {0x889F}, {}),
        referenceKey("/no/such/font.ttf", 0, 48, {0x88A0}, {}),
        referenceKey("/no/such/font.ttf", 0, 48, {0x889F}, otherFingerprint),
    };
    for (const std::string& other : others) EXPECT_NE(other, key);
}

TEST_F(ReferenceCache, FilesCutShortOrOfAnotherKeyAreNotTaken) {
    const std::string key = referenceKey("/no/such/font.ttf", 0, 48, {0x889F}, {});
    const std::string other = referenceKey("/no/such/font.ttf", 0, 64, {0x889F}, {});
    storeReferenceShapes(other, sampleShapes());
    // Only the other key's file exists yet, so the lookup by magic can't pick the wrong one.
    const std::filesystem::path otherFile = storedFile();
    ASSERT_FALSE(otherFile.empty());
    storeReferenceShapes(key, sampleShapes());
    ASSERT_TRUE(loadReferenceShapes(key));

    // Another key's file under this key's name (a hash collision).
    std::filesystem::path file;
    // Two files lie in the folder now; the one that is not the other key's must be this key's.
    for (const auto& entry : std::filesystem::directory_iterator(otherFile.parent_path()))
        if (entry.path() != otherFile) file = entry.path();
    // The copy is a complete, undamaged file, so only the key written inside it can give it away.
    std::filesystem::copy_file(otherFile, file, std::filesystem::copy_options::overwrite_existing);
    EXPECT_FALSE(loadReferenceShapes(key));

    // A file cut short, at any length.
    storeReferenceShapes(key, sampleShapes());
    const auto whole = std::filesystem::file_size(file);
    // Ten bytes end inside the key length, which fills bytes 8 to 11; zero leaves no magic at all.
    for (const auto length : {whole - 1, whole / 2, std::uintmax_t{10}, std::uintmax_t{0}}) {
        SCOPED_TRACE(length);
        // Stored afresh each round, so every cut is made from a whole file.
        storeReferenceShapes(key, sampleShapes());
        std::filesystem::resize_file(file, length);
        EXPECT_FALSE(loadReferenceShapes(key));
    }
}

TEST_F(ReferenceCache, ClassifierReadsTheSameFromStoredShapes) {
    if (findFont("IPAMincho").path.empty()) GTEST_SKIP() << "IPAMincho is not installed";
    const std::vector<CodedCharacter> all = characterSet(Script::Japanese);
    const std::vector<CodedCharacter> some(all.begin() + 300, all.begin() + 400);
    const auto rendered = GlyphClassifier::build(some, {"IPAMincho"}, 48);
    ASSERT_TRUE(rendered);
    // Shows that the first build stored its shapes; otherwise the second might just render again
    // and agree for that reason.
    ASSERT_FALSE(storedFile().empty());
    const auto stored = GlyphClassifier::build(some, {"IPAMincho"}, 48);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->referenceCount(), rendered->referenceCount());

    // A glyph of the set, read by both.
    const GlyphFeature feature = pageFeature(some[17].character);
    expectSameReadings(*rendered, *stored, feature);
    EXPECT_EQ(stored->classify(feature, 5, {}).front().code, some[17].code);

    // Stored shapes that are cut short are rendered again and stored whole.
    const auto whole = std::filesystem::file_size(storedFile());
    std::filesystem::resize_file(storedFile(), whole / 3);
    const auto again = GlyphClassifier::build(some, {"IPAMincho"}, 48);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->referenceCount(), rendered->referenceCount());
    // Back at full length: the build did not merely work around the cut file but replaced it.
    EXPECT_EQ(std::filesystem::file_size(storedFile()), whole);
}

TEST_F(ReferenceCache, ClassifierOfSeveralFontsReadsTheSameFromStoredShapes) {
    if (findFont("IPAMincho").path.empty() || findFont("IPAGothic").path.empty())
        GTEST_SKIP() << "IPAMincho and IPAGothic are not both installed";
    const std::vector<CodedCharacter> all = characterSet(Script::Japanese);
    const std::vector<CodedCharacter> some(all.begin() + 500, all.begin() + 560);
    const std::vector<std::string> fonts = {"IPAMincho", "IPAGothic"};
    const auto rendered = GlyphClassifier::build(some, fonts, 48);
    const auto stored = GlyphClassifier::build(some, fonts, 48);
    ASSERT_TRUE(rendered && stored);
    EXPECT_EQ(stored->fontCount(), 2);
    EXPECT_EQ(stored->referenceCount(), rendered->referenceCount());
    // More references than characters means the second font added shapes too. Exactly twice as
    // many is not demanded.
    EXPECT_GT(stored->referenceCount(), some.size());  // both fonts' shapes

    for (const std::size_t c : {std::size_t{3}, std::size_t{41}}) {
        SCOPED_TRACE(c);
        const GlyphFeature feature = pageFeature(some[c].character);
        expectSameReadings(*rendered, *stored, feature);
        EXPECT_EQ(stored->classify(feature, 5, {}).front().code, some[c].code);
        EXPECT_EQ(stored->relativeHeight(some[c].code), rendered->relativeHeight(some[c].code));
        // Codes without shapes have height 0, so two classifiers that both lacked the code would
        // pass the equality above.
        EXPECT_GT(stored->relativeHeight(some[c].code), 0);
    }
}

TEST_F(ReferenceCache, StoredTablesComeBackWholeOrNotAtAll) {
    const std::string key = "tables of some shapes";
    std::vector<char> tables(1000);
    // The cast wraps, so i = 37 gives 259 and is kept as 3. The pattern repeats only after 256
    // bytes, which lets shifted contents show.
    for (std::size_t i = 0; i < tables.size(); ++i) tables[i] = static_cast<char>(i * 7);
    EXPECT_FALSE(loadBuiltTables(key));
    storeBuiltTables(key, tables);
    const auto loaded = loadBuiltTables(key);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(std::ranges::equal(loaded->bytes, tables));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(loaded->bytes.data()) % kStoredAlignment, 0u);
    EXPECT_FALSE(loadBuiltTables("tables of other shapes"));

    const std::filesystem::path file = fileStartingWith("VREFTBL2");
    ASSERT_FALSE(file.empty());
    const std::string whole = contentsOf(file);
    // This key has 21 characters and fills bytes 12 to 32. The damaged size byte is then 33, and
    // the padding byte 12 + 21 + 16 = 49.
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.what);
        writeContents(file, damage.apply(whole));
        EXPECT_FALSE(loadBuiltTables(key));
    }
}

TEST_F(ReferenceCache, DamagedStoredIndexIsBuiltAgainAndReadsTheSame) {
    if (findFont("IPAMincho").path.empty()) GTEST_SKIP() << "IPAMincho is not installed";
    const std::vector<CodedCharacter> all = characterSet(Script::Japanese);
    const std::vector<CodedCharacter> some(all.begin() + 700, all.begin() + 900);
    const auto built = GlyphClassifier::build(some, {"IPAMincho"}, 48);
    ASSERT_TRUE(built);
    const std::filesystem::path file = fileStartingWith("VREFTBL2");
    ASSERT_FALSE(file.empty());
    const std::string whole = contentsOf(file);

    std::vector<GlyphFeature> glyphs;
    // Every 23rd of 200 characters, from 0 to 184, gives nine glyphs, drawn once and read by each
    // classifier.
    for (std::size_t c = 0; c < some.size(); c += 23) glyphs.push_back(pageFeature(some[c].character));
    const auto expectSameReadingsOfAll = [&](const GlyphClassifier& classifier) {
        for (const GlyphFeature& glyph : glyphs) expectSameReadings(*built, classifier, glyph);
    };
    {
        SCOPED_TRACE("whole");
        // The undamaged file goes first, so a difference here points to the stored index itself
        // and not to rebuilding it.
        const auto stored = GlyphClassifier::build(some, {"IPAMincho"}, 48);
        ASSERT_TRUE(stored);
        expectSameReadingsOfAll(*stored);
    }
    // The tables of a wrong count: the count is part of both the key and
    // the tables, so tables of another set of shapes are never taken.
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.what);
        // Only the index's tables are damaged; the file of shapes stays as the first build left
        // it.
        writeContents(file, damage.apply(whole));
        const auto rebuilt = GlyphClassifier::build(some, {"IPAMincho"}, 48);
        ASSERT_TRUE(rebuilt);
        expectSameReadingsOfAll(*rebuilt);
        // Equal byte for byte, so building the index from the same shapes must always give the
        // same tables.
        EXPECT_EQ(contentsOf(file), whole);  // stored whole again
    }
}
