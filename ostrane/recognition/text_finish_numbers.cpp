// Separators inside numbers of number-only lines: a separator before a group
// of three digits is a thousands comma, one before a shorter or longer last
// group a decimal point.
#include <cstdint>
#include <vector>

#include "fld.h"
#include "fld_line.h"
#include "recg.h"
#include "recognition/candidate.h"  // for classifyDigitPunct, promoteCandidate
#include "recognition/text_finish.h"

namespace ostrane {

namespace {

constexpr std::uint16_t kFullwidthComma = 0x8143;
constexpr std::uint16_t kFullwidthFullStop = 0x8144;
constexpr int kDigitClass = 1, kSeparatorClass = 2;
constexpr int kThousandsGroup = 3;
// From this many irregular groups on, the run is not a number to correct.
constexpr int kIrregularLimit = 3;
// Signs that may stand in a number-only line: + - ¥ $ % # & * and the arrows.
constexpr std::uint16_t kNumberSigns[] = {0x817B, 0x817C, 0x818F, 0x8190, 0x8192, 0x8193, 0x8197,
                                          0x81A2, 0x81A3, 0x81A4, 0x81A5, 0x81AA, 0x81AB};

bool isNumberSign(std::uint16_t code) {
    for (std::uint16_t sign : kNumberSigns)
        if (sign == code) return true;
    return false;
}

bool isNumberOnlyLine(const FldLine& line) {
    for (const Recg* r = line.chars->next; r != line.chars; r = r->next)
        if (classifyDigitPunct(r) == 0 && !isNumberSign(r->codes[0])) return false;
    return true;
}

void normaliseNumberRun(const std::vector<Recg*>& run) {
    if (run.size() <= 2) return;
    std::vector<std::size_t> separators;
    for (std::size_t i = 0; i < run.size(); ++i)
        if (classifyDigitPunct(run[i]) == kSeparatorClass) separators.push_back(i);
    if (separators.empty()) return;
    // Group lengths: the characters after each separator up to the next one.
    std::vector<std::size_t> groups;
    for (std::size_t k = 0; k < separators.size(); ++k) {
        const std::size_t end = k + 1 < separators.size() ? separators[k + 1] : run.size();
        groups.push_back(end - separators[k] - 1);
    }
    int irregular = 0;
    for (std::size_t length : groups) irregular += length != kThousandsGroup ? 1 : 0;
    if (irregular >= kIrregularLimit) return;
    for (std::size_t k = 0; k < separators.size(); ++k) {
        const bool last = k + 1 == separators.size();
        if (groups[k] == kThousandsGroup)
            promoteCandidate(run[separators[k]], kFullwidthComma);
        else if (last && groups[k] > 0)
            promoteCandidate(run[separators[k]], kFullwidthFullStop);
    }
}

void fixLine(const FldLine& line) {
    const Recg* head = line.chars;
    Recg* r = head->next;
    while (r != head) {
        if (classifyDigitPunct(r) != kDigitClass) {
            r = r->next;
            continue;
        }
        std::vector<Recg*> run;
        for (; r != head && classifyDigitPunct(r) != 0; r = r->next) run.push_back(r);
        normaliseNumberRun(run);
    }
}

}  // namespace

int fixNumberSeparators(Fld* field) {
    if (field == nullptr || field->lines == nullptr) return 1;
    for (FldLine* line = field->lines->next; line != field->lines; line = line->next) {
        if (line->chars == nullptr || line->chars->next == line->chars) break;
        if (isNumberOnlyLine(*line)) fixLine(*line);
    }
    return 1;
}

}  // namespace ostrane
