// Recognised text to UTF-16 and back through iconv, in the code page of a
// character set, one character at a time as the text view edits them.
#include <iconv.h>

#include <algorithm>
#include <map>
#include <string>

#include "document/page_results.h"  // for CodePageForCharset
#include "document/text_records.h"

namespace varnel::document {

namespace {

// Converts recognised text to UTF-16 and back one character or unit at a time, so a failed
// conversion costs a single "?" and leaves its neighbours intact. The conversion functions take an
// iconv descriptor from a per-thread cache and pass it to run, which resets it before each use.
// The two functions that read records first clip the asked range, then settle control records
// themselves, so that only the remaining records reach appendWide.
constexpr char kUtf16[] = "UTF-16LE";
constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kReplacement = u'?';

// Open conversions by direction and code page, kept for the thread.
class Converters {
public:
    ~Converters() {
        for (auto& [key, cd] : open_) iconv_close(cd);
    }
    iconv_t get(const char* to, const char* from) {
        // The key holds both names, so the two directions of one code page get separate
        // descriptors. A failed open is stored as well and not tried again; run turns it away.
        const std::string key = std::string(to) + "<" + from;
        auto it = open_.find(key);
        if (it == open_.end()) it = open_.emplace(key, iconv_open(to, from)).first;
        return it->second;
    }

private:
    std::map<std::string, iconv_t> open_;
};

// A descriptor carries conversion state, so each thread has its own set and no lock is needed.
thread_local Converters converters;

// On entry outBytes is the room in out, on return the bytes written. It succeeds only when the
// whole input was consumed.
bool run(iconv_t cd, const char* in, std::size_t inBytes, char* out, std::size_t& outBytes) {
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // Returns the descriptor to its initial state, since an earlier failed character may have left
    // it part way.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    auto* source = const_cast<char*>(in);
    char* target = out;
    std::size_t room = outBytes;
    const bool done = iconv(cd, &source, &inBytes, &target, &room) != static_cast<std::size_t>(-1) && inBytes == 0;
    outBytes -= room;
    return done;
}

// One character's bytes to UTF-16 units; "?" when the code page has none.
void appendWide(std::u16string& out, const TextChar& r, int charset) {
    // A single-byte record puts its code first, and inBytes of 1 keeps the second byte from being
    // read.
    const char bytes[2] = {static_cast<char>(r.leadByte != 0 ? r.leadByte : r.codeByte), static_cast<char>(r.codeByte)};
    const std::size_t inBytes = r.leadByte != 0 ? 2 : 1;
    char16_t units[4];
    std::size_t outBytes = sizeof units;
    if (!run(converters.get(kUtf16, CodePageForCharset(charset)), bytes, inBytes, reinterpret_cast<char*>(units),
             outBytes) ||
        outBytes == 0) {
        out += kReplacement;
        return;
    }
    out.append(units, outBytes / sizeof(char16_t));
}

bool isControl(const TextChar& r, std::uint8_t code) { return r.leadByte == 0 && r.codeByte == code; }

// With 5 records, -2..10 becomes 0..4; an empty span makes last -1 and so gives an empty result.
std::span<const TextChar> clip(std::span<const TextChar> records, int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(records.size()) - 1);
    if (last < first) return {};
    return records.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1));
}

}  // namespace

int WideToTextRecords(std::u16string_view text, std::vector<TextChar>& out, int charset) {
    out.clear();
    const iconv_t cd = converters.get(CodePageForCharset(charset), kUtf16);
    // Half of a surrogate pair cannot convert alone, so a character outside the basic plane gives
    // two "?" records.
    for (char16_t unit : text) {
        if (unit == kByteOrderMark) continue;
        TextChar r{};
        char bytes[4];
        std::size_t outBytes = sizeof bytes;
        if (!run(cd, reinterpret_cast<const char*>(&unit), sizeof unit, bytes, outBytes) || outBytes == 0 ||
            outBytes > 2) {
            r.codeByte = '?';
        } else if (outBytes == 2) {
            r.leadByte = static_cast<std::uint8_t>(bytes[0]);
            r.codeByte = static_cast<std::uint8_t>(bytes[1]);
        } else {
            r.codeByte = bytes[0] == '\r' ? std::uint8_t{kTextLineFeed} : static_cast<std::uint8_t>(bytes[0]);
        }
        out.push_back(r);
    }
    return static_cast<int>(out.size());
}

int ConvertBlockToWide(std::span<const TextChar> records, int first, int last, std::u16string& out, int charset) {
    out.clear();
    for (const TextChar& r : clip(records, first, last)) {
        if (isControl(r, kTextAreaEnd)) break;
        if (isControl(r, kTextLineBoundary) || isControl(r, kTextTab) || isControl(r, kTextLineFeed)) continue;
        appendWide(out, r, charset);
    }
    // Counts UTF-16 units, which can differ from the number of records converted.
    return static_cast<int>(out.size());
}

int ConvertTextRecordsToWide(std::span<const TextChar> records, int first, int last, std::u16string& out,
                             int charset, bool noLineFeed, bool lineMarkAsBreak) {
    out.clear();
    const auto text = clip(records, first, last);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const TextChar& r = text[i];
        if (isControl(r, kTextEnd)) break;
        if (isControl(r, kTextAreaEnd)) continue;
        if (isControl(r, kTextLineFeed)) {
            out += u'\r';
            if (!noLineFeed) out += u'\n';
            continue;
        }
        if (isControl(r, kTextLineBoundary)) {
            const bool lastRecord = i + 1 == text.size();
            // The look-ahead stays inside the clipped range: a mark on its last record gives no
            // break, even if more records follow in the full span.
            if (lineMarkAsBreak && !lastRecord && !isControl(text[i + 1], kTextAreaEnd)) out += u'\r';
            continue;
        }
        // Letters of the other engines on a Japanese page are Western single bytes.
        const bool western = r.leadByte == 0 && r.rectIndex < 0 && charset == kCharsetJapanese;
        // Chosen per record, so one range can mix both code pages.
        appendWide(out, r, western ? kCharsetWestern : charset);
    }
    return static_cast<int>(out.size());
}

}  // namespace varnel::document
