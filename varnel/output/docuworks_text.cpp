#include "output/docuworks_text.h"

#include <climits>
#include <cstdint>

#include "document/page_results.h"    // for ReadStoredCharacters
#include "document/stored_bytes.h"    // for readWholeFile
#include "document/text_page_file.h"  // for decodeTextPage
#include "output/code_page_edge.h"    // for EncodeWhole
#include "output/rtf_runs.h"          // for isControl, rectOf, lastRectOf, growBox

namespace varnel::writers {

namespace {

// A line whose rectangle cannot be found gets this one.
constexpr TextRect kUnknownLine{0, 0, 1, 1};
// The stored text is Shift-JIS; a character it cannot hold is written as
// this mark, one per UTF-16 unit, so that the line keeps its length in
// characters.
constexpr char kUnheldCharacter = '?';

void appendShiftJis(std::string& out, const std::u16string& text) {
    std::string bytes;
    if (EncodeWhole(text, "CP932", bytes)) out += bytes;
    else out.append(text.size(), kUnheldCharacter);
}

}  // namespace

int COcrResultParserForXDW::MakeOcrText(const std::string& textPath) {
    document::Bytes bytes;
    document::TextPageContent page;
    if (document::readWholeFile(textPath, bytes) != document::FileResult::kOk ||
        document::decodeTextPage(bytes, page) != document::TextPageError::kNone || page.records.empty())
        return 0;
    rtf::RtfPageText text;
    text.records = page.records;
    text.rects = page.rects;
    // The characters as the page result reads them (each in its set); the
    // Shift-JIS this format stores is made from them.
    const std::vector<std::u16string> unicode =
        document::ReadStoredCharacters(page.header, page.records, page.rects, {}).texts;
    const int rectCount = static_cast<int>(page.rects.size());
    std::string out;
    std::vector<TextRect> lines;
    int characters = 0, placed = 0;
    TextRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    const auto step = [&](const TextChar& r) {
        ++characters;
        if (const TextRect* rect = rtf::rectOf(text, r)) {
            rtf::growBox(box, *rect);
            ++placed;
        }
    };
    for (std::size_t i = 0; i < page.records.size(); ++i) {
        const TextChar& r = page.records[i];
        if (rtf::isControl(r, kTextLineBoundary)) {
            if (characters > 0) {
                out += "\r\n";
                if (placed == 0) {
                    // Characters typed in the text view: the line's first and
                    // last rectangles as its boundary names them.
                    const int first = static_cast<std::uint16_t>(r.rectIndex);
                    const int last = static_cast<std::uint16_t>(rtf::lastRectOf(r));
                    const bool known = first != 0 && first < rectCount && last != 0 && last < rectCount;
                    box = known ? TextRect{page.rects[static_cast<std::size_t>(first)].left,
                                           page.rects[static_cast<std::size_t>(first)].top,
                                           page.rects[static_cast<std::size_t>(last)].right,
                                           page.rects[static_cast<std::size_t>(last)].bottom}
                                : kUnknownLine;
                }
                if (box.right == box.left) ++box.right;
                if (box.bottom == box.top) ++box.bottom;
                lines.push_back(box);
            }
            characters = placed = 0;
            box = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
            continue;
        }
        if (rtf::isControl(r, kTextAreaEnd) || rtf::isControl(r, kTextTab) || rtf::isControl(r, kTextLineFeed) ||
            rtf::isControl(r, kTextEnd))
            continue;
        appendShiftJis(out, unicode[i]);
        step(r);
    }
    if (out.empty()) return 0;
    ocrText_ = std::move(out);
    lineRects_ = std::move(lines);
    return static_cast<int>(ocrText_.size());
}

void COcrResultParserForXDW::OffsetRects(int dx, int dy) {
    for (TextRect& r : lineRects_) r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace varnel::writers
