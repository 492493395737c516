// The user's pattern dictionary: character shapes the user taught, each a
// 64 x 64 one-bit pattern with the character it stands for and an on/off
// switch. The file is a compound file of two streams: the engine's learning
// data (kept as it is) and the patterns. Pattern stream (little-endian): i16
// pattern count at offset 0, then that many 518-byte records from offset 2
// (record i at 2 + i x 518): i16 pattern number, the character's Shift-JIS
// lead and trail byte, i16 switch (1 on, 0 off), then 64 rows of 8 bytes,
// most significant bit leftmost, set bit ink. The file is replaced whole
// through a temporary file and a rename, so a failed write leaves the
// previous dictionary as it was; a file that does not hold this form is
// refused and never overwritten. Dictionaries of the older forms (older
// stream names, the flat file, the bare pattern stream) are converted when
// opened; the old file is kept under the extension "UPB".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "windef.h"  // for RECT

namespace varnel::recognition {

inline constexpr int kPatternSide = 64;
inline constexpr int kPatternBytes = kPatternSide * kPatternSide / 8;
inline constexpr int kPatternRecordBytes = 6 + kPatternBytes;
// Registration stops at this many patterns.
inline constexpr int kMaxUserPatterns = 1000;

struct UserPattern {
    std::int16_t number = 0;
    std::uint8_t lead = 0;   // Shift-JIS lead byte
    std::uint8_t trail = 0;  // Shift-JIS trail byte
    bool enabled = true;
    std::array<std::uint8_t, kPatternBytes> bits{};
};

// How closely a character's code is checked before its pattern is
// registered.
enum class PatternCodeCheck { kTypedCharacter, kLeadByteOnly };

// The character a pattern is registered for: a printable single-byte
// character becomes its full-width form (empty for any other single byte);
// anything else stays as it is.
std::string PatternCharacter(const std::string& sjisCharacter);

enum class PatternFileResult {
    kOk,
    kMissing,       // no file at the path (an empty dictionary)
    kCannotOpen,    // the file cannot be read or written
    kDamaged,       // the file does not hold the stored form
    kFull,          // kMaxUserPatterns patterns already
    kEmptyPattern,  // the box holds no ink
    kOutsidePage,   // the box reaches beyond the page
    kBadCharacter,  // not one double-byte Shift-JIS character
    kDeclined,      // the user kept the dictionary in use rather than convert an older one
};

// The stream names of the current form.
inline constexpr char kLearningStream[] = "Vnl100 RcgInfo";
inline constexpr char kPatternStream[] = "Vnl100 Image";

// The form of a dictionary file.
enum PatternDictionaryVersion : int {
    kVersionUnreadable = -1,  // no known form
    kVersionMissing = 1,      // no file
    kVersionBare = 10,        // the pattern stream alone, as a plain file
    kVersionFlat = 20,        // the flat file of the oldest form
    kVersion30 = 30,
    kVersion40 = 40,
    kVersion60 = 60,
    kVersion70 = 70,
    kVersion80 = 80,
    kVersion90 = 90,
    kVersionCurrent = 100,
};
// The form of the file at path; kVersionUnreadable without opening it for a
// path IsUserPatternPath refuses.
PatternDictionaryVersion GetDictionaryVersion(const std::string& path);
// Whether a path may name a pattern dictionary, wherever it comes from (the
// profile, the dictionary dialog, an automation client): a regular file of
// a dictionary's size, or nothing yet (an empty dictionary). A device, a
// pipe or a huge file is refused before it is opened.
bool IsUserPatternPath(const std::string& path);
// Where a converted dictionary's old file is kept: the path with its last
// three characters replaced by "UPB"; for a path that already ends in
// "UPB", "_old" goes before that ending ("a.UPB" gives "a_old.UPB"), so
// that the kept copy is never the dictionary itself.
std::string OldDictionaryPath(const std::string& path);

// The dictionary made instead of converting an older one: "@vnlV11" before
// the extension (USRPAT.upt gives USRPAT@vnlV11.upt), in the same folder.
std::string NewDictionaryPath(const std::string& path);
// Whether a file of this form is converted only when the user agrees: the
// older compound forms (the flat and bare files are converted as they come).
bool IsOlderCompoundForm(PatternDictionaryVersion version);

// The conversion of an older dictionary, told before its first pattern
// (done 0) and after each one.
using ConversionProgress = std::function<void(int done, int count)>;

// The message the user is shown for a result (UTF-8).
const char* patternFileMessage(PatternFileResult result);

// The pattern of a character box of a 1-bit image (rows of bytesPerRow
// bytes, set bit ink; box inclusive): a box of at most 64 x 64 pixels is
// copied unscaled to the top-left corner, a larger one is stretched onto
// the whole pattern.
PatternFileResult CutPattern(const std::uint8_t* bits, int bytesPerRow, int width, int height, const RECT& box,
                             std::array<std::uint8_t, kPatternBytes>& out);

class UserPatternDictionary {
public:
    // Reads the dictionary at path: kMissing gives an empty one that the
    // first save creates; a damaged file gives an empty dictionary that
    // refuses every save (kDamaged) so the file is left as it was; a file
    // that cannot be read changes nothing. An older form is converted: its
    // file moves to OldDictionaryPath and the current form takes its place.
    PatternFileResult Load(const std::string& path, const ConversionProgress& progress = {});
    // Writes the patterns to the dictionary's path (temporary file, rename).
    PatternFileResult Save() const;
    PatternFileResult SaveAs(const std::string& path) const;

    // A new pattern for a double-byte character (a single-byte one is
    // turned into its full-width form); appended and saved. A character
    // typed in the registration dialog is held to the codes the engine
    // learns (kTypedCharacter); one the program already knows, registered
    // without the dialog, is only checked for its lead byte.
    PatternFileResult Register(const std::string& sjisCharacter, const std::array<std::uint8_t, kPatternBytes>& bits,
                               PatternCodeCheck check = PatternCodeCheck::kTypedCharacter);
    // A pattern taken from another dictionary, numbered after the others.
    void Add(const UserPattern& pattern);
    void Remove(int index);
    void SetEnabled(int index, bool enabled);

    // The character of the switched-on pattern nearest to bits when it is
    // near enough to count as the same shape; 0 when none is.
    std::uint16_t Match(const std::array<std::uint8_t, kPatternBytes>& bits) const;

    const std::string& path() const { return path_; }
    bool damaged() const { return damaged_; }
    // The form the last Load found the file in.
    PatternDictionaryVersion loadedVersion() const { return loadedVersion_; }
    const std::vector<UserPattern>& patterns() const { return patterns_; }
    int count() const { return static_cast<int>(patterns_.size()); }

private:
    std::string path_;
    std::vector<UserPattern> patterns_;
    std::vector<std::uint8_t> learningData_;  // the engine's, written back as read
    bool damaged_ = false;
    PatternDictionaryVersion loadedVersion_ = kVersionMissing;
};

// What opening a dictionary of an older compound form asks of the user.
class PatternOpeningHost {
public:
    virtual ~PatternOpeningHost() = default;
    // Nobody to ask (the automation interface drives the program).
    virtual bool unattended() const = 0;
    // "この学習ファイルは旧バージョン…": true to convert.
    virtual bool askConversion() = 0;
    // "学習辞書として%sを作成して使用します。"
    virtual void tellNewDictionary(const std::string& path) = 0;
    // The conversion's progress box, and its end.
    virtual void conversionProgress(const std::string& path, int done, int count) = 0;
    virtual void conversionEnded() = 0;
};

// Makes the dictionary at path the one in use. One of an older compound
// form is converted when the user agrees; otherwise (and without asking when
// nobody is there) the new dictionary of NewDictionaryPath is used instead,
// an existing one of that name kept as it is, while the older file stays
// as it was. Where no new dictionary may take its place (newAllowed false),
// the user's refusal gives kDeclined and the dictionary in use stays.
PatternFileResult OpenPatternDictionary(UserPatternDictionary& dictionary, const std::string& path, bool newAllowed,
                                        PatternOpeningHost& host);

// The stored form of patterns, and patterns from stored bytes (false when
// the bytes do not hold the form).
std::vector<std::uint8_t> EncodeUserPatterns(const std::vector<UserPattern>& patterns);
bool DecodeUserPatterns(const std::vector<std::uint8_t>& bytes, std::vector<UserPattern>& out);

}  // namespace varnel::recognition
