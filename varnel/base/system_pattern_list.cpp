#include "base/system_pattern_list.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

#include "base/file_helpers.h"  // for IsRegularFileOfAtMost
#include "base/folders.h"       // for PrependProgramFolder
#include "codepage.h"      // for win::sjisToUtf8

namespace varnel {

namespace {

constexpr char kListFileName[] = "AppData/SysPat.lst";

// White space as the C library's isspace names it in the "C" locale (the
// line ends never reach here).
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// The number at the start of text as atol reads it: leading white space,
// an optional sign, then digits up to the first other character; a value
// beyond the record's 32 bits stops at its limit.
std::int32_t leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), kLimit);
    if (negative) return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::string SystemPatternListPath() { return PrependProgramFolder(kListFileName); }

int ReadSystemPatternList(const std::string& path, std::vector<SystemPattern>& records) {
    records.clear();
    if (!IsRegularFileOfAtMost(path, kSystemPatternListMaxBytes)) return -1;
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        const std::string_view line = std::string_view(text).substr(start, end - start);
        start = end + 1;
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos) continue;
        std::string_view name = line.substr(comma + 1);
        while (!name.empty() && isBlank(name.front())) name.remove_prefix(1);
        records.push_back(SystemPattern{leadingNumber(line.substr(0, comma)), false, win::sjisToUtf8(name)});
    }
    return static_cast<int>(records.size());
}

void MarkChosenSystemPatterns(std::vector<SystemPattern>& records, const std::vector<long>& chosenNumbers) {
    for (SystemPattern& record : records)
        record.chosen = std::find(chosenNumbers.begin(), chosenNumbers.end(), record.number) != chosenNumbers.end();
}

std::vector<long> ChosenSystemPatternNumbers(const std::vector<SystemPattern>& records) {
    std::vector<long> numbers;
    for (const SystemPattern& record : records)
        if (record.chosen) numbers.push_back(record.number);
    return numbers;
}

}  // namespace varnel
