// Character error rate: edits (insertions, deletions, substitutions) that
// turn the read text into the expected one, over the expected length.
#pragma once

#include <string>

double characterErrorRate(const std::u32string& expected, const std::u32string& read);
std::size_t editDistance(const std::u32string& expected, const std::u32string& read);
