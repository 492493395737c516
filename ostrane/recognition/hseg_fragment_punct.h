// Fragments of Chinese and Korean lines that read as punctuation in its
// usual place (full stops low in the line, quotes high) are trusted: their
// score is lowered to the line's mean so that no merge swallows them.
#pragma once

struct Recg;

namespace ostrane {

struct SegLine;

// Applies to fragment (a box of seg's line) while GBK language is set
// (100 simplified Chinese, 200 traditional Chinese, 300 Korean).
// Notes:
//  1. A line without a mean score yet (0) leaves the score alone.
void favourGbkPunctuation(SegLine& seg, Recg* fragment, int language);

}  // namespace ostrane
