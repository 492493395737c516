// Installed fonts through fontconfig and subsets of TrueType fonts, for the
// writers that name or embed fonts.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace varnel::document {

// Installed fonts through fontconfig.
struct FontFaceInfo {
    std::string face;
    std::string file;
    int index = 0;
    int weight = 400;
};
int FindFontFace(const std::string& face, FontFaceInfo& out);
int IsFontInstalled(const std::string& face);

enum FontSubsetResult : int {
    kSubsetOk = 0,
    kSubsetCannotOpen = -1,
    kSubsetOutOfMemory = -2,
    kSubsetNoLibrary = -3,
    kSubsetNoEntry = -4,
    kSubsetNotProduced = -5,
};
// A subset of a TrueType font (or of the second face of a collection) that
// keeps the glyphs of the given Unicode characters.
int CreateFontSubset(const std::string& fontFile, const std::string& outputFile,
                     std::span<const std::uint32_t> codes);

}  // namespace varnel::document
