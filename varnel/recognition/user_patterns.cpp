#include "recognition/user_patterns.h"

#include <QFile>
#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "base/file_helpers.h"        // for IsSjisLeadByte
#include "codepage.h"                 // for win::sjisToUtf8, win::utf8ToSjis
#include "document/compound_file.h"   // for WriteCompoundFile, ReadCompoundStream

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

// The older compound forms: the index stream that tells the version and
// the pattern stream of the same layout as the current one, newest first.
struct OlderForm {
    PatternDictionaryVersion version;
    const char* indexStream;
    const char* patternStream;
};
constexpr OlderForm kOlderForms[] = {
    {kVersion90, "Vnl90 Index", "Vnl90 Image"}, {kVersion80, "Vnl80 Index", "Vnl80 Image"},
    {kVersion70, "Vnl70 Index", "Vnl70 Image"}, {kVersion60, "Vnl60 Index", "Vnl60 Image"},
    {kVersion40, "Green Index", "Green Image"}, {kVersion30, "Vnl97 Index", "Vnl97 Image"},
};

// The flat file of the oldest form: a 20-byte header text, an i16 count,
// then 726-byte records (switch at 0, the character's trail and lead byte
// at 110 and 111, the pattern at 212).
constexpr char kFlatHeader[] = "usrPattenV30";
constexpr std::size_t kFlatHeaderBytes = 20;
constexpr std::size_t kFlatRecordBytes = 726;
constexpr std::size_t kFlatCharacterOffset = 110;
constexpr std::size_t kFlatPatternOffset = 212;

// The most bytes of a dictionary file: kMaxUserPatterns patterns take under
// a megabyte in any form, and the engine's learning data kept beside them
// is of the same order; a larger file is no dictionary.
constexpr std::uintmax_t kMostDictionaryBytes = 16 * 1024 * 1024;

// The whole file, read only when it may be a dictionary; ok false when it
// cannot be read or has grown past the limit since it was looked at.
std::vector<std::uint8_t> readWholeFile(const std::string& path, bool& ok) {
    QFile file(QString::fromStdString(path));
    ok = IsUserPatternPath(path) && file.open(QIODevice::ReadOnly);
    if (!ok) return {};
    const QByteArray data = file.read(static_cast<qint64>(kMostDictionaryBytes) + 1);
    ok = data.size() <= static_cast<qint64>(kMostDictionaryBytes);
    if (!ok) return {};
    return {data.begin(), data.end()};
}

bool isFlatFile(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < kFlatHeaderBytes + kCountBytes) return false;
    const auto* header = reinterpret_cast<const char*>(bytes.data());
    return std::memchr(header, '\0', kFlatHeaderBytes) != nullptr && std::strcmp(header, kFlatHeader) == 0;
}

// The patterns of a flat file; false when it is cut, holds no pattern or a
// pattern without ink.
bool decodeFlatFile(const std::vector<std::uint8_t>& bytes, std::vector<UserPattern>& out) {
    if (!isFlatFile(bytes)) return false;
    const int count = readI16(bytes.data() + kFlatHeaderBytes);
    if (count < 1 || count > kMaxUserPatterns ||
        bytes.size() < kFlatHeaderBytes + kCountBytes + static_cast<std::size_t>(count) * kFlatRecordBytes)
        return false;
    std::vector<UserPattern> patterns(static_cast<std::size_t>(count));
    const std::uint8_t* p = bytes.data() + kFlatHeaderBytes + kCountBytes;
    std::int16_t number = 0;
    for (UserPattern& pattern : patterns) {
        pattern.number = ++number;
        pattern.enabled = readI16(p) != 0;
        pattern.lead = p[kFlatCharacterOffset + 1];
        pattern.trail = p[kFlatCharacterOffset];
        std::copy_n(p + kFlatPatternOffset, kPatternBytes, pattern.bits.begin());
        if (std::all_of(pattern.bits.begin(), pattern.bits.end(), [](std::uint8_t b) { return b == 0; }))
            return false;
        p += kFlatRecordBytes;
    }
    out = std::move(patterns);
    return true;
}

bool hasStream(const std::string& path, const char* name) {
    document::Bytes ignored;
    return document::ReadCompoundStream(path, name, ignored) == document::CompoundReadResult::kOk;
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

std::string PatternCharacter(const std::string& sjisCharacter) {
    return sjisCharacter.size() == 1 ? fullWidth(sjisCharacter[0]) : sjisCharacter;
}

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
    case PatternFileResult::kDeclined: return "";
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

namespace {

// The patterns of an older form taken into the current form one by one, as
// they are (numbers and switches kept), telling the progress as it goes.
std::vector<UserPattern> convertOlderPatterns(const std::vector<UserPattern>& older, const ConversionProgress& progress) {
    const int count = static_cast<int>(older.size());
    std::vector<UserPattern> converted;
    converted.reserve(older.size());
    if (progress) progress(0, count);
    for (const UserPattern& pattern : older) {
        converted.push_back(pattern);
        if (progress) progress(static_cast<int>(converted.size()), count);
    }
    return converted;
}

}  // namespace

bool IsUserPatternPath(const std::string& path) {
    if (path.empty()) return false;
    std::error_code error;
    if (std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found) return true;
    return IsRegularFileOfAtMost(path, kMostDictionaryBytes);
}

PatternDictionaryVersion GetDictionaryVersion(const std::string& path) {
    if (path.empty()) return kVersionUnreadable;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return kVersionMissing;
    // A device, a pipe or a huge file is never opened: reading one could
    // wait for ever or take all memory.
    if (!IsUserPatternPath(path)) return kVersionUnreadable;
    if (!document::IsCompoundFile(path)) {
        bool read = false;
        const std::vector<std::uint8_t> bytes = readWholeFile(path, read);
        std::vector<UserPattern> ignored;
        if (read && isFlatFile(bytes)) return kVersionFlat;
        if (read && DecodeUserPatterns(bytes, ignored)) return kVersionBare;
        return kVersionUnreadable;
    }
    if (hasStream(path, kLearningStream)) return kVersionCurrent;
    for (const OlderForm& form : kOlderForms)
        if (hasStream(path, form.indexStream)) return form.version;
    return kVersionUnreadable;
}

std::string OldDictionaryPath(const std::string& path) {
    constexpr std::size_t kExtensionCharacters = 3;
    constexpr char kKeptExtension[] = "UPB";
    if (path.size() < kExtensionCharacters) return path + kKeptExtension;
    std::string stem = path.substr(0, path.size() - kExtensionCharacters);
    if (!path.ends_with(kKeptExtension)) return stem + kKeptExtension;
    // The dictionary has the kept copy's name itself: the copy gets "_old"
    // before the extension, so that keeping it never removes the dictionary.
    const bool dotted = stem.ends_with('.');
    if (dotted) stem.pop_back();
    return stem + "_old" + (dotted ? "." : "") + kKeptExtension;
}

std::string NewDictionaryPath(const std::string& path) {
    constexpr char kNewDictionaryMark[] = "@vnlV11";
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + kNewDictionaryMark;
    return path.substr(0, dot) + kNewDictionaryMark + path.substr(dot);
}

bool IsOlderCompoundForm(PatternDictionaryVersion version) {
    return std::any_of(std::begin(kOlderForms), std::end(kOlderForms),
                       [version](const OlderForm& form) { return form.version == version; });
}

PatternFileResult OpenPatternDictionary(UserPatternDictionary& dictionary, const std::string& path, bool newAllowed,
                                        PatternOpeningHost& host) {
    if (!IsOlderCompoundForm(GetDictionaryVersion(path))) return dictionary.Load(path);
    if (!host.unattended() && host.askConversion()) {
        const PatternFileResult converted =
            dictionary.Load(path, [&](int done, int count) { host.conversionProgress(path, done, count); });
        host.conversionEnded();
        return converted;
    }
    if (!newAllowed && !host.unattended()) return PatternFileResult::kDeclined;
    const std::string fresh = NewDictionaryPath(path);
    host.tellNewDictionary(fresh);
    const PatternFileResult read = dictionary.Load(fresh);
    return read == PatternFileResult::kMissing ? dictionary.Save() : read;
}

PatternFileResult UserPatternDictionary::Load(const std::string& path, const ConversionProgress& progress) {
    const PatternDictionaryVersion version = GetDictionaryVersion(path);
    std::vector<UserPattern> patterns;
    std::vector<std::uint8_t> learningData;
    bool readable = true;
    bool decoded = false;
    switch (version) {
    case kVersionMissing:
        damaged_ = false;
        path_ = path;
        patterns_.clear();
        learningData_.clear();
        loadedVersion_ = version;
        return PatternFileResult::kMissing;
    case kVersionCurrent: {
        document::Bytes stream;
        readable = document::ReadCompoundStream(path, kLearningStream, learningData) != document::CompoundReadResult::kCannotOpen;
        const auto read = document::ReadCompoundStream(path, kPatternStream, stream);
        readable = readable && read != document::CompoundReadResult::kCannotOpen;
        decoded = read == document::CompoundReadResult::kOk && DecodeUserPatterns(stream, patterns);
        break;
    }
    case kVersionBare:
    case kVersionFlat: {
        const std::vector<std::uint8_t> bytes = readWholeFile(path, readable);
        decoded = version == kVersionFlat ? decodeFlatFile(bytes, patterns) : DecodeUserPatterns(bytes, patterns);
        break;
    }
    case kVersionUnreadable:
        readable = IsUserPatternPath(path) && QFile(QString::fromStdString(path)).open(QIODevice::ReadOnly);
        break;
    default:
        for (const OlderForm& form : kOlderForms) {
            if (form.version != version) continue;
            document::Bytes stream;
            decoded = document::ReadCompoundStream(path, form.patternStream, stream) == document::CompoundReadResult::kOk &&
                      DecodeUserPatterns(stream, patterns);
        }
        if (decoded) patterns = convertOlderPatterns(patterns, progress);
        break;
    }
    if (!readable) return PatternFileResult::kCannotOpen;
    path_ = path;
    loadedVersion_ = version;
    if (!decoded) {
        // The damaged file stays as it is: nothing is saved over it.
        patterns_.clear();
        learningData_.clear();
        damaged_ = true;
        return PatternFileResult::kDamaged;
    }
    damaged_ = false;
    patterns_ = std::move(patterns);
    learningData_ = std::move(learningData);
    if (version == kVersionCurrent) return PatternFileResult::kOk;

    // An older form: its file is kept aside and the current form written
    // in its place; a failed write puts the old file back.
    const std::string kept = OldDictionaryPath(path);
    std::error_code error;
    // Another name of the dictionary itself (a link) is never cleared for the copy.
    if (std::filesystem::equivalent(path, kept, error)) return PatternFileResult::kCannotOpen;
    std::filesystem::remove(kept, error);
    std::filesystem::rename(path, kept, error);
    if (error) return PatternFileResult::kCannotOpen;
    if (const PatternFileResult saved = SaveAs(path); saved != PatternFileResult::kOk) {
        std::filesystem::rename(kept, path, error);
        return saved;
    }
    return PatternFileResult::kOk;
}

PatternFileResult UserPatternDictionary::Save() const {
    return damaged_ ? PatternFileResult::kDamaged : SaveAs(path_);
}

PatternFileResult UserPatternDictionary::SaveAs(const std::string& path) const {
    if (path.empty()) return PatternFileResult::kCannotOpen;
    const std::vector<document::CompoundStream> streams{{kLearningStream, learningData_},
                                                        {kPatternStream, EncodeUserPatterns(patterns_)}};
    return document::WriteCompoundFile(path, streams) ? PatternFileResult::kOk : PatternFileResult::kCannotOpen;
}

PatternFileResult UserPatternDictionary::Register(const std::string& sjisCharacter,
                                                  const std::array<std::uint8_t, kPatternBytes>& bits,
                                                  PatternCodeCheck check) {
    if (damaged_) return PatternFileResult::kDamaged;
    if (count() >= kMaxUserPatterns) return PatternFileResult::kFull;
    const std::string character = PatternCharacter(sjisCharacter);
    if (character.size() != 2 || !IsSjisLeadByte(static_cast<std::uint8_t>(character[0])))
        return PatternFileResult::kBadCharacter;
    const auto lead = static_cast<std::uint8_t>(character[0]);
    const auto trail = static_cast<std::uint8_t>(character[1]);
    if (check == PatternCodeCheck::kTypedCharacter &&
        ((lead << 8 | trail) > kLastPatternCode || trail < 0x40 || trail == 0x7F))
        return PatternFileResult::kBadCharacter;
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
