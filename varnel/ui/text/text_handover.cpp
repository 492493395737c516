/*
 * Builds the contents of a hand-over file from Shift-JIS text and writes it out. The three
 * builders share no state and only return strings; a caller passes one of those results to
 * writeHandOverFile.
 */
#include "ui/text/text_handover.h"

#include <cstdio>
#include <span>

#include "document/stored_bytes.h"  // for saveWholeFile

namespace varnel::text {

namespace {

// Font 0 is "ＭＳ 明朝" in Shift-JIS, written as escapes.
constexpr char kRtfHead[] =
    "{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0\\froman\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9"
    "{\\*\\falt \\'96\\'be\\'92\\'a9};}{\\f1\\froman\\fcharset0 Times New Roman;}{\\f2\\froman\\fcharset0 Arial;}}"
    "\n\\sectd\\sbkpage\\cols1\\colsx1\\pard{\\f0\\fs21 ";
constexpr char kRtfTail[] = "\\par}\\sect}\n";

}  // namespace

std::string htmlHandOver(std::string_view sjis) {
    return "<HTML><BODY><PRE>\r\n" + std::string(sjis) + "</PRE></BODY></HTML>\r\n";
}

std::string rtfHandOver(std::string_view sjis) {
    std::string out = kRtfHead;
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        // Only a complete CR LF pair becomes a paragraph; a lone CR or LF is escaped like other
        // bytes.
        if (sjis[i] == '\r' && i + 1 < sjis.size() && sjis[i + 1] == '\n') {
            out += "\\par ";
            ++i;
            continue;
        }
        // Room for four characters and the terminator: byte 0x82 becomes \'82. Without the
        // unsigned cast a byte from 0x80 up could be sign-extended and print as ffffff82.
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\'%02x", static_cast<unsigned char>(sjis[i]));
        out += escape;
    }
    return out + kRtfTail;
}

std::string textHandOver(std::string_view sjis, bool joinLines, bool hyphenJoin) {
    std::string out;
    out.reserve(sjis.size());
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        const bool lineBreak = sjis[i] == '\r' && i + 1 < sjis.size() && sjis[i + 1] == '\n';
        if (lineBreak) {
            // Shift-JIS trail bytes start at 0x40, so a '-' or ',' found here is a whole character
            // and not the second half of one.
            const bool afterJoiner = !out.empty() && (out.back() == '-' || out.back() == ',');
            if (joinLines || (hyphenJoin && afterJoiner)) {
                ++i;
                continue;
            }
        }
        out += sjis[i];
    }
    return out;
}

bool writeHandOverFile(const std::string& path, std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return document::saveWholeFile(path, std::span(data, bytes.size())) == document::FileResult::kOk;
}

}  // namespace varnel::text
