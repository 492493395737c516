// The system pattern list: the extended pattern dictionaries shipped with
// the program, in the file "AppData/SysPat.lst" beside it. Each line holds
// a number, a comma and a name (Shift-JIS); the settings keep the numbers
// the user has chosen among them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnel {

struct SystemPattern {
    std::int32_t number = 0;
    bool chosen = false;
    std::string name;  // UTF-8
};

// The list file is a few lines naming dictionaries: a larger file is not a
// list (a stray file) and is refused rather than read into the dialog.
inline constexpr std::uintmax_t kSystemPatternListMaxBytes = 1'048'576;

// "AppData/SysPat.lst" in the program folder; empty when the program folder
// cannot be named.
std::string SystemPatternListPath();

// Reads the records of the list file in file order: every CR and every LF
// ends a line, a line without a comma is skipped, the number is the decimal
// value of the text before the first comma (as atol reads it, 0 when it is
// no number), the name the text after it without its leading white space;
// no record is chosen. The number of records, or -1 when the file cannot be
// opened, is not a regular file or is larger than kSystemPatternListMaxBytes.
int ReadSystemPatternList(const std::string& path, std::vector<SystemPattern>& records);

// Marks as chosen exactly the records whose number is in chosenNumbers.
void MarkChosenSystemPatterns(std::vector<SystemPattern>& records, const std::vector<long>& chosenNumbers);
// The numbers of the chosen records, in list order.
std::vector<long> ChosenSystemPatternNumbers(const std::vector<SystemPattern>& records);

}  // namespace varnel
