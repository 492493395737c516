// The user's pattern dictionary: its stored form as an independent reader
// (Python's olefile, then by byte offset) sees it, the older forms
// converted on opening, damaged files refused and left alone, patterns cut
// from boxes, and the matching that lets a pattern win.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "codepage.h"                // for win::utf8ToSjis
#include "document/compound_file.h"  // for WriteCompoundFile, ReadCompoundStream
#include "recognition/user_patterns.h"

namespace varnel::recognition {
namespace {

using Bits = std::array<std::uint8_t, kPatternBytes>;

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A filled block of w x h pixels at the top left of a pattern.
Bits block(int w, int h) {
    Bits bits{};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bits[static_cast<std::size_t>(y * 8 + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    return bits;
}

class UserPatternsTest : public ::testing::Test {
protected:
    std::string path() const { return dir.filePath(QStringLiteral("USRPAT.upt")).toStdString(); }
    // The dictionary's pattern stream, or empty.
    std::vector<std::uint8_t> patternStream() const {
        document::Bytes bytes;
        document::ReadCompoundStream(path(), kPatternStream, bytes);
        return bytes;
    }
    void writeCurrentForm(const std::vector<std::uint8_t>& patterns) {
        ASSERT_TRUE(document::WriteCompoundFile(path(), {{kLearningStream, {}}, {kPatternStream, patterns}}));
    }
    QTemporaryDir dir;
};

TEST_F(UserPatternsTest, StoredFormReadByOffsetsInPython) {
    UserPatternDictionary dictionary;
    ASSERT_EQ(dictionary.Load(path()), PatternFileResult::kMissing);
    ASSERT_EQ(dictionary.Register(win::utf8ToSjis("鬱"), block(10, 3)), PatternFileResult::kOk);
    ASSERT_EQ(dictionary.Register("A", block(64, 64)), PatternFileResult::kOk);  // single byte: full width
    dictionary.SetEnabled(0, false);
    ASSERT_EQ(dictionary.Save(), PatternFileResult::kOk);
    // No temporary file stays behind the rename.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path().toStdString()),
                            std::filesystem::directory_iterator()),
              1);

    const char* script = R"(
import olefile, struct, sys
ole = olefile.OleFileIO(sys.argv[1])
print(sorted('/'.join(entry) for entry in ole.listdir()))
print(len(ole.openstream('Vnl100 RcgInfo').read()))
data = ole.openstream('Vnl100 Image').read()
count, = struct.unpack_from('<h', data, 0)
print(count, len(data))
for i in range(count):
    base = 2 + i * 518
    number, = struct.unpack_from('<h', data, base)
    char = data[base + 2:base + 4].decode('cp932')
    switch, = struct.unpack_from('<h', data, base + 4)
    bits = data[base + 6:base + 518]
    ink = sum(bin(b).count('1') for b in bits)
    print(number, char, switch, ink, bits[0], bits[8 * 2 + 1])
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), QString::fromStdString(path())});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("['Vnl100 Image', 'Vnl100 RcgInfo']"));
    EXPECT_EQ(lines[1], QStringLiteral("0")) << "a new dictionary has no learning data";
    EXPECT_EQ(lines[2], QStringLiteral("2 1038"));
    // 10 x 3 block: first byte all ink, row 2's second byte 0xC0.
    EXPECT_EQ(lines[3], QString::fromUtf8("1 鬱 0 30 255 192"));
    EXPECT_EQ(lines[4], QString::fromUtf8("2 Ａ 1 4096 255 255"));

    UserPatternDictionary again;
    ASSERT_EQ(again.Load(path()), PatternFileResult::kOk);
    ASSERT_EQ(again.count(), 2);
    EXPECT_FALSE(again.patterns()[0].enabled);
    EXPECT_EQ(again.patterns()[0].bits, block(10, 3));
}

TEST_F(UserPatternsTest, DamagedDictionariesAreRefusedAndLeftAsTheyWere) {
    UserPatternDictionary dictionary;
    dictionary.Load(path());
    ASSERT_EQ(dictionary.Register(win::utf8ToSjis("日"), block(20, 20)), PatternFileResult::kOk);
    ASSERT_EQ(dictionary.Register(win::utf8ToSjis("本"), block(30, 20)), PatternFileResult::kOk);
    const std::vector<std::uint8_t> good = patternStream();
    ASSERT_FALSE(good.empty());

    struct Damage {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> apply;
    };
    const Damage damages[] = {
        {"cut short", [](auto& b) { b.resize(b.size() - 100); }},
        {"empty", [](auto& b) { b.clear(); }},
        {"count raised", [](auto& b) { b[0] = 3; }},
        {"count negative", [](auto& b) { b[1] = 0xFF; }},
        {"switch bit flipped", [](auto& b) { b[2 + 518 + 4] ^= 0x04; }},
        {"lead byte flipped", [](auto& b) { b[2 + 2] ^= 0x80; }},
    };
    for (const Damage& d : damages) {
        std::vector<std::uint8_t> stream = good;
        d.apply(stream);
        writeCurrentForm(stream);
        const std::vector<std::uint8_t> bytes = readFile(path());
        UserPatternDictionary damaged;
        EXPECT_EQ(damaged.Load(path()), PatternFileResult::kDamaged) << d.name;
        EXPECT_TRUE(damaged.damaged()) << d.name;
        // Neither a registration nor a save writes over it.
        EXPECT_EQ(damaged.Register(win::utf8ToSjis("目"), block(5, 5)), PatternFileResult::kDamaged) << d.name;
        EXPECT_EQ(damaged.Save(), PatternFileResult::kDamaged) << d.name;
        EXPECT_EQ(readFile(path()), bytes) << d.name;
    }
    // A file of no known form is refused the same way.
    const std::vector<std::uint8_t> text{'n', 'o', 't', ' ', 'a', ' ', 'd', 'i', 'c'};
    writeFile(path(), text);
    UserPatternDictionary unknown;
    EXPECT_EQ(unknown.Load(path()), PatternFileResult::kDamaged);
    EXPECT_EQ(unknown.Save(), PatternFileResult::kDamaged);
    EXPECT_EQ(readFile(path()), text);
    // Bytes behind the counted records are no damage.
    std::vector<std::uint8_t> longer = good;
    longer.resize(longer.size() + 518, 0xAB);
    writeCurrentForm(longer);
    UserPatternDictionary tail;
    EXPECT_EQ(tail.Load(path()), PatternFileResult::kOk);
    EXPECT_EQ(tail.count(), 2);
}

// The engine's learning data is kept as it was read, byte for byte.
TEST_F(UserPatternsTest, LearningDataSurvivesASave) {
    UserPatternDictionary first;
    first.Load(path());
    ASSERT_EQ(first.Register(win::utf8ToSjis("日"), block(20, 20)), PatternFileResult::kOk);
    const std::vector<std::uint8_t> learned{1, 2, 3, 0, 255};
    ASSERT_TRUE(document::WriteCompoundFile(path(), {{kLearningStream, learned}, {kPatternStream, patternStream()}}));
    UserPatternDictionary dictionary;
    ASSERT_EQ(dictionary.Load(path()), PatternFileResult::kOk);
    ASSERT_EQ(dictionary.Register(win::utf8ToSjis("本"), block(30, 20)), PatternFileResult::kOk);
    document::Bytes kept;
    ASSERT_EQ(document::ReadCompoundStream(path(), kLearningStream, kept), document::CompoundReadResult::kOk);
    EXPECT_EQ(kept, learned);
}

// The older forms of a dictionary of two patterns: the bare pattern stream
// as a plain file, the flat file of the oldest form, and a compound file
// with the older stream names. Opening one converts it: the old file is
// kept as USRPAT.UPB, the current form holds the same patterns.
TEST_F(UserPatternsTest, OlderFormsAreConvertedOnOpening) {
    const std::vector<UserPattern> patterns{{1, 0x93, 0xFA, true, block(20, 20)}, {2, 0x96, 0x7B, false, block(20, 30)}};
    const std::vector<std::uint8_t> bare = EncodeUserPatterns(patterns);
    std::vector<std::uint8_t> flat(20 + 2 + patterns.size() * 726, 0);
    std::copy_n("usrPattenV30", 13, flat.begin());
    flat[20] = static_cast<std::uint8_t>(patterns.size());
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        std::uint8_t* record = flat.data() + 22 + i * 726;
        record[0] = patterns[i].enabled ? 1 : 0;
        record[110] = patterns[i].trail;
        record[111] = patterns[i].lead;
        std::copy(patterns[i].bits.begin(), patterns[i].bits.end(), record + 212);
    }
    struct OldForm {
        const char* name;
        PatternDictionaryVersion version;
        std::function<void(const std::string&)> write;
    };
    const OldForm forms[] = {
        {"bare", kVersionBare, [&](const std::string& p) { writeFile(p, bare); }},
        {"flat", kVersionFlat, [&](const std::string& p) { writeFile(p, flat); }},
        {"version 90", kVersion90,
         [&](const std::string& p) {
             ASSERT_TRUE(document::WriteCompoundFile(p, {{"Vnl90 Index", {0, 0}}, {"Vnl90 Image", bare}}));
         }},
        {"version 30", kVersion30,
         [&](const std::string& p) {
             ASSERT_TRUE(document::WriteCompoundFile(p, {{"Vnl97 Index", {0, 0}}, {"Vnl97 Image", bare}}));
         }},
    };
    const std::string kept = dir.filePath(QStringLiteral("USRPAT.UPB")).toStdString();
    for (const OldForm& form : forms) {
        SCOPED_TRACE(form.name);
        form.write(path());
        const std::vector<std::uint8_t> old = readFile(path());
        ASSERT_EQ(GetDictionaryVersion(path()), form.version);
        UserPatternDictionary dictionary;
        ASSERT_EQ(dictionary.Load(path()), PatternFileResult::kOk);
        EXPECT_EQ(dictionary.loadedVersion(), form.version);
        ASSERT_EQ(dictionary.count(), 2);
        for (std::size_t i = 0; i < patterns.size(); ++i) {
            EXPECT_EQ(dictionary.patterns()[i].lead, patterns[i].lead);
            EXPECT_EQ(dictionary.patterns()[i].trail, patterns[i].trail);
            EXPECT_EQ(dictionary.patterns()[i].enabled, patterns[i].enabled);
            EXPECT_EQ(dictionary.patterns()[i].bits, patterns[i].bits);
        }
        EXPECT_EQ(GetDictionaryVersion(path()), kVersionCurrent);
        EXPECT_EQ(patternStream(), bare);
        EXPECT_EQ(readFile(kept), old);
    }
    // A flat file whose header is another is not converted.
    flat[0] = 'U';
    writeFile(path(), flat);
    std::filesystem::remove(kept);
    UserPatternDictionary other;
    EXPECT_EQ(other.Load(path()), PatternFileResult::kDamaged);
    EXPECT_FALSE(std::filesystem::exists(kept));
}

// A version-90 dictionary opened as the user's: converted when the user
// agrees (with the conversion's progress, pattern by pattern), a new
// "@vnlV11" dictionary beside it when the user declines or nobody is there
// to ask (the older file left as it was), and the dictionary in use kept
// when the user declines where no new one may take its place.
TEST_F(UserPatternsTest, AnOlderDictionaryIsConvertedOnlyWhenTheUserAgrees) {
    struct ScriptedQuestions : PatternOpeningHost {
        bool unattended() const override { return nobodyThere; }
        bool askConversion() override {
            ++asked;
            return agree;
        }
        void tellNewDictionary(const std::string& path) override { told.push_back(path); }
        void conversionProgress(const std::string&, int done, int count) override {
            steps.push_back(std::to_string(done) + "/" + std::to_string(count));
        }
        void conversionEnded() override { ++ended; }
        bool nobodyThere = false, agree = false;
        int asked = 0, ended = 0;
        std::vector<std::string> told, steps;
    };
    struct Row {
        const char* reason;
        bool nobodyThere, agree, newAllowed;
        PatternFileResult result;
        bool converted, newMade;
        int asked;
    };
    const Row rows[] = {
        {"the user agrees", false, true, true, PatternFileResult::kOk, true, false, 1},
        {"the user declines at the first use", false, false, true, PatternFileResult::kOk, false, true, 1},
        {"the user declines in a dialog", false, false, false, PatternFileResult::kDeclined, false, false, 1},
        {"nobody there to ask", true, true, false, PatternFileResult::kOk, false, true, 0},
    };
    const std::vector<UserPattern> patterns{{1, 0x93, 0xFA, true, block(20, 20)}, {2, 0x96, 0x7B, false, block(20, 30)}};
    const std::string fresh = dir.filePath(QStringLiteral("USRPAT@vnlV11.upt")).toStdString();
    const std::string kept = dir.filePath(QStringLiteral("USRPAT.UPB")).toStdString();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        std::filesystem::remove(fresh);
        std::filesystem::remove(kept);
        ASSERT_TRUE(document::WriteCompoundFile(path(), {{"Vnl90 Index", {0, 0}}, {"Vnl90 Image", EncodeUserPatterns(patterns)}}));
        const std::vector<std::uint8_t> older = readFile(path());
        UserPatternDictionary dictionary;
        ASSERT_EQ(dictionary.Load(dir.filePath(QStringLiteral("in-use.upt")).toStdString()), PatternFileResult::kMissing);
        ScriptedQuestions questions;
        questions.nobodyThere = row.nobodyThere;
        questions.agree = row.agree;
        EXPECT_EQ(OpenPatternDictionary(dictionary, path(), row.newAllowed, questions), row.result);
        EXPECT_EQ(questions.asked, row.asked);
        if (row.converted) {
            EXPECT_EQ(dictionary.path(), path());
            EXPECT_EQ(dictionary.count(), 2);
            EXPECT_EQ(GetDictionaryVersion(path()), kVersionCurrent);
            EXPECT_EQ(readFile(kept), older);
            EXPECT_EQ(questions.steps, (std::vector<std::string>{"0/2", "1/2", "2/2"}));
            EXPECT_EQ(questions.ended, 1);
        } else {
            EXPECT_EQ(readFile(path()), older) << "the older file stays as it was";
            EXPECT_FALSE(std::filesystem::exists(kept));
            EXPECT_TRUE(questions.steps.empty());
        }
        if (row.newMade) {
            EXPECT_EQ(dictionary.path(), fresh);
            EXPECT_EQ(dictionary.count(), 0);
            EXPECT_EQ(GetDictionaryVersion(fresh), kVersionCurrent);
            EXPECT_EQ(questions.told, std::vector<std::string>{fresh});
        } else {
            EXPECT_FALSE(std::filesystem::exists(fresh));
            EXPECT_TRUE(questions.told.empty());
        }
        if (row.result == PatternFileResult::kDeclined)
            EXPECT_EQ(dictionary.path(), dir.filePath(QStringLiteral("in-use.upt")).toStdString());
    }
    // A new dictionary made once is used again as it is, with what was learned into it.
    UserPatternDictionary earlier;
    ASSERT_EQ(earlier.Load(fresh), PatternFileResult::kOk);  // made by the last row
    earlier.Add(patterns[0]);
    ASSERT_EQ(earlier.Save(), PatternFileResult::kOk);
    ScriptedQuestions declining;
    UserPatternDictionary again;
    EXPECT_EQ(OpenPatternDictionary(again, path(), true, declining), PatternFileResult::kOk);
    EXPECT_EQ(again.path(), fresh);
    EXPECT_EQ(again.count(), 1);
}

// A dictionary of an older form whose own name is that of a kept copy
// ("*.UPB", as the program names one): converted, its old file is kept
// under another name, never removed.
TEST_F(UserPatternsTest, ADictionaryNamedAsAKeptCopySurvivesItsConversion) {
    const std::string upb = dir.filePath(QStringLiteral("patterns.UPB")).toStdString();
    std::filesystem::copy_file(VARNEL_SOURCE_TREE "/fuzz/hostile/readers-3/patterns_older_form.UPB", upb);
    const std::vector<std::uint8_t> older = readFile(upb);
    ASSERT_EQ(GetDictionaryVersion(upb), kVersion90);
    const std::string kept = dir.filePath(QStringLiteral("patterns_old.UPB")).toStdString();
    EXPECT_EQ(OldDictionaryPath(upb), kept);
    UserPatternDictionary dictionary;
    ASSERT_EQ(dictionary.Load(upb), PatternFileResult::kOk);
    EXPECT_GT(dictionary.count(), 0);
    EXPECT_EQ(GetDictionaryVersion(upb), kVersionCurrent);
    EXPECT_EQ(readFile(kept), older);
}

TEST(OldDictionaryPath, TheKeptCopyIsNeverTheDictionaryItself) {
    EXPECT_EQ(OldDictionaryPath("/home/u/USRPAT.upt"), "/home/u/USRPAT.UPB");
    EXPECT_EQ(OldDictionaryPath("/home/u/USRPAT.UPB"), "/home/u/USRPAT_old.UPB");
    EXPECT_EQ(OldDictionaryPath("/home/u/USRPATUPB"), "/home/u/USRPAT_oldUPB");
    EXPECT_EQ(OldDictionaryPath("/home/u/USRPAT.upb"), "/home/u/USRPAT.UPB");
}

// Paths that name no dictionary file, from a client, the profile or the
// dialog: refused before they are opened (a device would be read without
// end, a pipe would wait for a writer for ever), the dictionary in use kept.
TEST_F(UserPatternsTest, DevicesPipesAndHugeFilesAreRefusedUnopened) {
    constexpr std::uintmax_t kHugeBytes = 64 * 1024 * 1024;
    const std::string pipe = dir.filePath(QStringLiteral("pipe.upt")).toStdString();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = dir.filePath(QStringLiteral("huge.upt")).toStdString();
    writeFile(huge, {});
    std::filesystem::resize_file(huge, kHugeBytes);
    struct NobodyThere : PatternOpeningHost {
        bool unattended() const override { return true; }
        bool askConversion() override { return false; }
        void tellNewDictionary(const std::string&) override {}
        void conversionProgress(const std::string&, int, int) override {}
        void conversionEnded() override {}
    } automation;
    writeCurrentForm(EncodeUserPatterns({{1, 0x93, 0xFA, true, block(20, 20)}}));
    for (const std::string& refused : {std::string("/dev/zero"), pipe, huge, dir.path().toStdString()}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(IsUserPatternPath(refused));
        EXPECT_EQ(GetDictionaryVersion(refused), kVersionUnreadable);
        UserPatternDictionary dictionary;
        ASSERT_EQ(dictionary.Load(path()), PatternFileResult::kOk);
        EXPECT_EQ(dictionary.Load(refused), PatternFileResult::kCannotOpen);
        EXPECT_EQ(OpenPatternDictionary(dictionary, refused, true, automation), PatternFileResult::kCannotOpen);
        EXPECT_EQ(dictionary.path(), path());
        EXPECT_EQ(dictionary.count(), 1);
    }
    EXPECT_TRUE(IsUserPatternPath(dir.filePath(QStringLiteral("not_yet.upt")).toStdString()));
    EXPECT_TRUE(IsUserPatternPath(path()));
}

TEST(NewDictionaryPath, TheMarkGoesBeforeTheExtension) {
    EXPECT_EQ(NewDictionaryPath("/home/u/USRPAT.upt"), "/home/u/USRPAT@vnlV11.upt");
    EXPECT_EQ(NewDictionaryPath("/home/u.v/USRPAT"), "/home/u.v/USRPAT@vnlV11");
    EXPECT_EQ(NewDictionaryPath("/home/u/a.b.upt"), "/home/u/a.b@vnlV11.upt");
}

TEST_F(UserPatternsTest, RegistrationRefusals) {
    UserPatternDictionary dictionary;
    dictionary.Load(path());
    EXPECT_EQ(dictionary.Register(win::utf8ToSjis("日本"), block(5, 5)), PatternFileResult::kBadCharacter);
    EXPECT_EQ(dictionary.Register("", block(5, 5)), PatternFileResult::kBadCharacter);
    EXPECT_EQ(dictionary.Register(std::string("\xEA\xA5", 2), block(5, 5)), PatternFileResult::kBadCharacter);
    EXPECT_EQ(dictionary.Register(win::utf8ToSjis("日"), Bits{}), PatternFileResult::kEmptyPattern);
    // Checked for its lead byte only, as a character the program offered
    // is: two characters and a trail byte alone are still refused.
    EXPECT_EQ(dictionary.Register(win::utf8ToSjis("日本"), block(5, 5), PatternCodeCheck::kLeadByteOnly),
              PatternFileResult::kBadCharacter);
    EXPECT_EQ(dictionary.Register(std::string("\x40\x40", 2), block(5, 5), PatternCodeCheck::kLeadByteOnly),
              PatternFileResult::kBadCharacter);
    EXPECT_FALSE(std::filesystem::exists(path()));
    EXPECT_EQ(dictionary.Register(std::string("\xEA\xA5", 2), block(5, 5), PatternCodeCheck::kLeadByteOnly),
              PatternFileResult::kOk);
    EXPECT_EQ(dictionary.count(), 1);
    for (int i = 0; i < kMaxUserPatterns; ++i) dictionary.Add(UserPattern{0, 0x93, 0xFA, true, block(4, 4)});
    EXPECT_EQ(dictionary.Register(win::utf8ToSjis("日"), block(5, 5)), PatternFileResult::kFull);
}

TEST(CutPattern, SmallBoxesAreCopiedLargeOnesStretchedAndBadBoxesRefused) {
    // A 200 x 100 page (25 bytes a row) with ink in the box (10, 10)-(73, 73).
    constexpr int kWidth = 200, kHeight = 100, kRow = 25;
    std::vector<std::uint8_t> page(kRow * kHeight, 0);
    for (int y = 10; y <= 73; ++y)
        for (int x = 10; x <= 73; ++x) page[static_cast<std::size_t>(y * kRow + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    Bits out{};
    // 64 x 64: copied unscaled, all ink.
    ASSERT_EQ(CutPattern(page.data(), kRow, kWidth, kHeight, RECT{10, 10, 73, 73}, out), PatternFileResult::kOk);
    EXPECT_EQ(out, block(64, 64));
    // 20 x 10 inside the ink: only the top-left corner.
    ASSERT_EQ(CutPattern(page.data(), kRow, kWidth, kHeight, RECT{20, 20, 39, 29}, out), PatternFileResult::kOk);
    EXPECT_EQ(out, block(20, 10));
    // 128 x 64, half of it ink: stretched onto the whole pattern, the ink
    // in its left half.
    ASSERT_EQ(CutPattern(page.data(), kRow, kWidth, kHeight, RECT{10, 10, 137, 73}, out), PatternFileResult::kOk);
    EXPECT_EQ(out, block(32, 64));
    EXPECT_EQ(CutPattern(page.data(), kRow, kWidth, kHeight, RECT{100, 10, 120, 30}, out), PatternFileResult::kEmptyPattern);
    EXPECT_EQ(CutPattern(page.data(), kRow, kWidth, kHeight, RECT{190, 10, 210, 30}, out), PatternFileResult::kOutsidePage);
    EXPECT_EQ(CutPattern(page.data(), kRow, kWidth, kHeight, RECT{-1, 10, 20, 30}, out), PatternFileResult::kOutsidePage);
}

TEST(UserPatternMatch, TheNearestSwitchedOnPatternWithinTheShapeLimit) {
    UserPatternDictionary dictionary;
    dictionary.Add(UserPattern{0, 0x93, 0xFA, true, block(20, 20)});   // 日
    dictionary.Add(UserPattern{0, 0x96, 0x7B, true, block(20, 30)});   // 本
    dictionary.Add(UserPattern{0, 0x96, 0xDA, false, block(30, 30)});  // 目, switched off
    EXPECT_EQ(dictionary.Match(block(20, 20)), 0x93FA);
    EXPECT_EQ(dictionary.Match(block(20, 29)), 0x967B);  // one row short of 本
    EXPECT_EQ(dictionary.Match(block(30, 30)), 0);       // only the switched-off one is near
    EXPECT_EQ(dictionary.Match(block(5, 5)), 0);
    EXPECT_EQ(dictionary.Match(Bits{}), 0);
}

}  // namespace
}  // namespace varnel::recognition
