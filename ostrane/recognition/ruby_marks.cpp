#include "recognition/ruby_marks.h"

#include "codepage.h"                  // for IsDBCSLeadByte
#include "recognition/recog_output.h"  // for recogOutput: the ruby marks

namespace ostrane {

namespace {

constexpr std::size_t kMaxMarkCodes = 2047;

}  // namespace

std::vector<std::uint16_t> sjisToCodes(const char* text) {
    std::vector<std::uint16_t> codes;
    if (text == nullptr) return codes;
    for (const char* p = text; *p != '\0' && codes.size() < kMaxMarkCodes; ++p) {
        const auto lead = static_cast<std::uint8_t>(*p);
        // Half-width katakana have the top bit set but are one byte long.
        if (IsDBCSLeadByte(lead) && p[1] != '\0') {
            codes.push_back(static_cast<std::uint16_t>(lead << 8 | static_cast<std::uint8_t>(p[1])));
            ++p;
        } else {
            codes.push_back(lead);
        }
    }
    return codes;
}

RubyMarks loadRubyMarks() {
    const RecogOutput& output = recogOutput();
    return {sjisToCodes(output.rubyTargets), sjisToCodes(output.rubyStartMark), sjisToCodes(output.rubyEndMark)};
}

}  // namespace ostrane
