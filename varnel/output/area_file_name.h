// The name a saved file takes from the text of one of the page's areas, as
// the save dialog and automatic saving offer it.
#pragma once

#include <cstddef>
#include <string>

#include "document/page_results.h"  // for PageResult

namespace varnel::writers {

// The first line of the area's text (a ruby line above it left out), up to
// a tab or typed line break, without the characters a file name cannot hold
// (\ / : * ? " < > |), cut at a whole character so that it stays within
// kMaxAreaNameCharacters and, in UTF-8, kMaxAreaNameBytes; UTF-8, empty when
// the page has no such area or it holds no text.
std::string FileNameFromAreaText(const document::PageResult& page, int area);

// As many characters as a name from an area had when it was counted in
// stored bytes (150 single-byte letters).
inline constexpr std::size_t kMaxAreaNameCharacters = 150;
// A file name holds 255 bytes on the systems the files go to; the rest is
// left for the extension the format adds.
inline constexpr std::size_t kMaxAreaNameBytes = 240;

}  // namespace varnel::writers
