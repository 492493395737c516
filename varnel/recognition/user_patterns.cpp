#include "recognition/user_patterns.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <bit>
#include <filesystem>

#include "base/file_helpers.h"  // for IsSjisLeadByte
#include "codepage.h"           // for win::sjisToUtf8, win::utf8ToSjis

namespace varnel::recognition {

namespace {

constexpr int kCountBytes = 2;
constexpr int kRowBytes = kPatternSide / 8;
// Two shapes count as the same character when the pixels that differ are
// at most this share of the pixels inked in either (a rescan of the same
// print differs by a few edge pixels, two different characters of one
// size by far more).
constexpr int kSameShapePercent = 12;
// The highest double-byte code a pattern may stand for (the user-defined
// area and beyond are not characters of the engines).
constexpr std::uint16_t kLastPatternCode = 0xEAA4;

std::int16_t readI16(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }
void writeI16(std::uint8_t* p, int value) {
    p[0] = static_cast<std::uint8_t>(value & 0xFF);
    p[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

bool inked(const std::uint8_t* bits, int bytesPerRow, int x, int y) {
    return (bits[static_cast<std::ptrdiff_t>(y) * bytesPerRow + x / 8] & (0x80 >> (x % 8))) != 0;
}

// The full-width form of a printable single-byte character, or empty.
std::string fullWidth(char c) {
    if (c == ' ') return win::utf8ToSjis("\u3000");
    if (c < '!' || c > '~') return {};
    const char32_t wide = static_cast<char32_t>(c) + 0xFEE0;
    return win::utf8ToSjis(QString::fromUcs4(&wide, 1).toStdString());
}

}  // namespace

const char* patternFileMessage(PatternFileResult result) {
    switch (result) {
    case PatternFileResult::kOk:
    case PatternFileResult::kMissing: return "";
    case PatternFileResult::kCannotOpen: return "ファイルが書き込めません。";
    case PatternFileResult::kDamaged: return "文字パターン辞書が壊れています。辞書は変更しません。";
    case PatternFileResult::kFull: return "学習文字登録数がいっぱいです。ファイルを変更してください。";
    case PatternFileResult::kEmptyPattern: return "文字の範囲に画像がありません。学習できません。";
    case PatternFileResult::kOutsidePage: return "文字の範囲が画像の外にあります。学習できません。";
    case PatternFileResult::kBadCharacter: return "文字コードが正しくありません。";
    }
    return "";
}

PatternFileResult CutPattern(const std::uint8_t* bits, int bytesPerRow, int width, int height, const RECT& box,
                             std::array<std::uint8_t, kPatternBytes>& out) {
    out.fill(0);
    if (box.left < 0 || box.top < 0 || box.right >= width || box.bottom >= height || bits == nullptr)
        return PatternFileResult::kOutsidePage;
    if (box.right < box.left || box.bottom < box.top) return PatternFileResult::kEmptyPattern;
    const int w = box.right - box.left + 1;
    const int h = box.bottom - box.top + 1;
    const bool stretch = w > kPatternSide || h > kPatternSide;
    const int outW = stretch ? kPatternSide : w;
    const int outH = stretch ? kPatternSide : h;
    bool any = false;
    for (int y = 0; y < outH; ++y) {
        const int sy = box.top + (stretch ? y * h / kPatternSide : y);
        for (int x = 0; x < outW; ++x) {
            const int sx = box.left + (stretch ? x * w / kPatternSide : x);
            if (!inked(bits, bytesPerRow, sx, sy)) continue;
            out[static_cast<std::size_t>(y * kRowBytes + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            any = true;
        }
    }
    return any ? PatternFileResult::kOk : PatternFileResult::kEmptyPattern;
}

std::vector<std::uint8_t> EncodeUserPatterns(const std::vector<UserPattern>& patterns) {
    std::vector<std::uint8_t> bytes(kCountBytes + patterns.size() * kPatternRecordBytes);
    writeI16(bytes.data(), static_cast<int>(patterns.size()));
    std::uint8_t* p = bytes.data() + kCountBytes;
    for (const UserPattern& pattern : patterns) {
        writeI16(p, pattern.number);
        p[2] = pattern.lead;
        p[3] = pattern.trail;
        writeI16(p + 4, pattern.enabled ? 1 : 0);
        std::copy(pattern.bits.begin(), pattern.bits.end(), p + 6);
        p += kPatternRecordBytes;
    }
    return bytes;
}

bool DecodeUserPatterns(const std::vector<std::uint8_t>& bytes, std::vector<UserPattern>& out) {
    if (bytes.size() < kCountBytes) return false;
    const int count = readI16(bytes.data());
    // The bytes behind the counted records mean nothing; fewer bytes than
    // the count needs is a cut file.
    if (count < 0 || count > kMaxUserPatterns ||
        bytes.size() < kCountBytes + static_cast<std::size_t>(count) * kPatternRecordBytes)
        return false;
    std::vector<UserPattern> patterns(static_cast<std::size_t>(count));
    const std::uint8_t* p = bytes.data() + kCountBytes;
    for (UserPattern& pattern : patterns) {
        const std::int16_t enabled = readI16(p + 4);
        if ((enabled != 0 && enabled != 1) || !IsSjisLeadByte(p[2]) || p[3] < 0x40 || p[3] == 0x7F) return false;
        pattern.number = readI16(p);
        pattern.lead = p[2];
        pattern.trail = p[3];
        pattern.enabled = enabled == 1;
        std::copy_n(p + 6, kPatternBytes, pattern.bits.begin());
        p += kPatternRecordBytes;
    }
    out = std::move(patterns);
    return true;
}

PatternFileResult UserPatternDictionary::Load(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        damaged_ = false;
        path_ = path;
        patterns_.clear();
        return PatternFileResult::kMissing;
    }
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return PatternFileResult::kCannotOpen;
    const QByteArray data = file.readAll();
    std::vector<UserPattern> patterns;
    if (!DecodeUserPatterns(std::vector<std::uint8_t>(data.begin(), data.end()), patterns)) {
        // The damaged file stays as it is: nothing is saved over it.
        path_ = path;
        patterns_.clear();
        damaged_ = true;
        return PatternFileResult::kDamaged;
    }
    damaged_ = false;
    path_ = path;
    patterns_ = std::move(patterns);
    return PatternFileResult::kOk;
}

PatternFileResult UserPatternDictionary::Save() const {
    return damaged_ ? PatternFileResult::kDamaged : SaveAs(path_);
}

PatternFileResult UserPatternDictionary::SaveAs(const std::string& path) const {
    if (path.empty()) return PatternFileResult::kCannotOpen;
    const std::vector<std::uint8_t> bytes = EncodeUserPatterns(patterns_);
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) return PatternFileResult::kCannotOpen;
    if (file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.commit())
        return PatternFileResult::kCannotOpen;
    return PatternFileResult::kOk;
}

PatternFileResult UserPatternDictionary::Register(const std::string& sjisCharacter,
                                                  const std::array<std::uint8_t, kPatternBytes>& bits) {
    if (damaged_) return PatternFileResult::kDamaged;
    if (count() >= kMaxUserPatterns) return PatternFileResult::kFull;
    std::string character = sjisCharacter;
    if (character.size() == 1) character = fullWidth(character[0]);
    if (character.size() != 2 || !IsSjisLeadByte(static_cast<std::uint8_t>(character[0])))
        return PatternFileResult::kBadCharacter;
    const auto lead = static_cast<std::uint8_t>(character[0]);
    const auto trail = static_cast<std::uint8_t>(character[1]);
    if ((lead << 8 | trail) > kLastPatternCode || trail < 0x40 || trail == 0x7F) return PatternFileResult::kBadCharacter;
    if (std::all_of(bits.begin(), bits.end(), [](std::uint8_t b) { return b == 0; }))
        return PatternFileResult::kEmptyPattern;
    UserPattern pattern;
    pattern.lead = lead;
    pattern.trail = trail;
    pattern.bits = bits;
    Add(pattern);
    const PatternFileResult saved = Save();
    if (saved != PatternFileResult::kOk) patterns_.pop_back();
    return saved;
}

void UserPatternDictionary::Add(const UserPattern& pattern) {
    std::int16_t highest = 0;
    for (const UserPattern& p : patterns_) highest = std::max(highest, p.number);
    patterns_.push_back(pattern);
    patterns_.back().number = static_cast<std::int16_t>(highest + 1);
}

void UserPatternDictionary::Remove(int index) {
    if (index < 0 || index >= count()) return;
    patterns_.erase(patterns_.begin() + index);
}

void UserPatternDictionary::SetEnabled(int index, bool enabled) {
    if (index < 0 || index >= count()) return;
    patterns_[static_cast<std::size_t>(index)].enabled = enabled;
}

std::uint16_t UserPatternDictionary::Match(const std::array<std::uint8_t, kPatternBytes>& bits) const {
    std::uint16_t best = 0;
    // Differing pixels x 100 against the inked pixels, the lowest found.
    long bestScore = 0;
    for (const UserPattern& p : patterns_) {
        if (!p.enabled) continue;
        long differing = 0;
        long union_ = 0;
        for (int i = 0; i < kPatternBytes; ++i) {
            const auto a = bits[static_cast<std::size_t>(i)];
            const auto b = p.bits[static_cast<std::size_t>(i)];
            differing += std::popcount(static_cast<unsigned>(a ^ b));
            union_ += std::popcount(static_cast<unsigned>(a | b));
        }
        if (union_ == 0 || differing * 100 > union_ * kSameShapePercent) continue;
        const long score = differing * 100 * 1000 / union_;
        if (best == 0 || score < bestScore) {
            best = static_cast<std::uint16_t>(p.lead << 8 | p.trail);
            bestScore = score;
        }
    }
    return best;
}

}  // namespace varnel::recognition
