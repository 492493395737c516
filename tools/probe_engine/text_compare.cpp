/*
 * Counts the single-character edits between two texts and turns them into an error rate relative
 * to the expected length.
 */
#include "text_compare.h"

#include <algorithm>
#include <vector>

std::size_t editDistance(const std::u32string& expected, const std::u32string& read) {
    // One row of the edit table is enough: row[j] is the distance from the expected prefix so far
    // to the first j characters read.
    std::vector<std::size_t> row(read.size() + 1);
    for (std::size_t j = 0; j <= read.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= expected.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= read.size(); ++j) {
            // Saved before being overwritten, as the next column needs it as its diagonal.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (expected[i - 1] == read[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[read.size()];
}

double characterErrorRate(const std::u32string& expected, const std::u32string& read) {
    // Avoids dividing by zero. The rate can exceed 1: expected "a", read "bcd" gives 3 / 1.
    return expected.empty() ? (read.empty() ? 0.0 : 1.0)
                            : static_cast<double>(editDistance(expected, read)) / expected.size();
}
