// Keywords of a recognised Japanese text, for the keyword web search: the
// compound nouns the text uses most. A keyword is a run of nouns standing
// next to each other in a line (a suffix noun may continue a run but not
// start one; pronouns, numbers and dependent nouns end it), at least two
// characters long. Keywords rank by how often they occur, then by where
// they first occur.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnel::document {

class MecabTokenizer;

// The keywords of text, best first: at most maxKeywords of them, and only
// as many as fit into bufferBytes when each is stored as UTF-8 with a
// terminating byte. 1 with the keywords (none for a text without nouns),
// 0 when the analyser cannot be opened.
int ExtractKeywordText(std::u16string_view text, int maxKeywords, int bufferBytes,
                       std::vector<std::u16string>& keywords);
// The same with an analyser already open.
std::vector<std::u16string> RankKeywords(const MecabTokenizer& tokenizer, std::u16string_view text, int maxKeywords,
                                         int bufferBytes);

}  // namespace varnel::document
