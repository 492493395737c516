// The Office and e-book packages of recognised pages: Word documents
// (DOCX), presentations (PPTX), XPS documents and EPUB3 books, each built
// from the pages' Office model (office_layout.h) into a zip package and
// written over its destination only when complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output/epub_font.h"      // for EpubFontInfo
#include "output/office_layout.h"  // for OfficePage, OfficeOptions

namespace varnel::writers::office {

struct PackageFonts {
    std::string japanese = "ＭＳ 明朝";       // UTF-8
    std::string western = "Times New Roman";
};

struct BookInfo {
    std::string title, author;  // UTF-8
    std::string coverJpeg;      // empty: no cover
    std::string identifier;     // a unique id of the book
    std::string modified;       // "YYYY-MM-DDThh:mm:ssZ"
    EpubFontInfo font;          // the text size and line spacing
};

// The package's bytes (empty when the zip library fails).
std::string BuildDocx(const std::vector<OfficePage>& pages, const OfficeOptions& options, const PackageFonts& fonts,
                      const std::string& title);
std::string BuildPptx(const std::vector<OfficePage>& pages, const PackageFonts& fonts, const std::string& title);
// font: the TrueType font (a subset) the glyphs are drawn with.
std::string BuildXps(const std::vector<OfficePage>& pages, const std::string& font);
// Every character of the pages' text, each once, in code order.
std::vector<std::uint32_t> UsedCharacters(const std::vector<OfficePage>& pages);
// With headings on the pages, the book's sections start at them; else one
// section per page.
std::string BuildEpub(const std::vector<OfficePage>& pages, const BookInfo& book);

// Escapes a UTF-8 text for XML text and attribute values, dropping the
// characters XML forbids.
std::string XmlEscaped(const std::string& utf8);
std::string XmlEscaped(std::u16string_view text);

}  // namespace varnel::writers::office
