// The text-page store: the recognised text of every page with a result, one
// page text file per page in the work folder's TEXT folder, named by the page
// id ("TEXT.0007"), with the page's table file (FLT/TEXT.0007.flt) and area
// file (FLA/TEXT.0007.fla) beside it. Text pages are numbered 1..count in page
// order among the pages that have a result; a number of 0 or below means the
// current text page.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "document/text_page_file.h"  // for TextPageHeader, ZoneRectRecord

namespace varnel::document {

class CDrawListDlg;
class DocumentHost;
class LayoutEngine;

inline constexpr char kDefaultPageTerminator[] = "---------------------[End of Page %PAGE%]---------------------";
inline constexpr int kMaxPageTerminatorChars = 80;

// A display font as the environment settings hand it over.
struct TextPageFontChoice {
    std::int16_t height = 0;
    std::int32_t weight = 400;
    std::uint8_t italic = 0;
    std::int16_t charset = 0;
    std::string face;  // empty: the font is left as it is
};

class CTextPage {
public:
    CTextPage(CDrawListDlg& pages, DocumentHost& host);
    virtual ~CTextPage() = default;

    std::int16_t GetTextPageCount() const { return count_; }
    void SetTextPageCount(std::int16_t count) { count_ = count; }
    std::int16_t GetCurrentTextPage() const { return current_; }
    std::int16_t SelectTextPageOfPage(int pageId);
    int AddTextPage(int pageId);

    int GetTextFilePath(std::string& out, int number) const;
    int GetTableFilePath(std::string& out, int number) const;
    int GetAreaFilePath(std::string& out, int number) const;

    // Writes the current text page's file anew (through a temporary file).
    int SaveTextPage(const TextPageHeader& header, std::span<const TextChar> records,
                     std::span<const ZoneRectRecord> zones, std::span<const TextRect> rects,
                     const std::vector<std::int16_t>* values);
    // Rewrites rectangles, header and text of the current page keeping its
    // zones and values; the file never becomes shorter.
    int SaveCurrentTextPage(const TextPageHeader& header, std::span<const TextChar> records,
                            std::span<const TextRect> rects);
    // Reads a page without changing the current page: the rectangle count, or -1.
    int LoadTextPage(TextPageHeader& header, std::vector<TextChar>& records, int number,
                     std::vector<TextRect>* rects, std::vector<std::int16_t>* values);
    // Reads a page for the text view and makes it current; a negative number
    // means the last text page.
    int LoadTextPageForView(TextPageHeader& header, std::vector<TextChar>& records, int number,
                            std::vector<TextRect>& rects, std::vector<std::int16_t>* values);
    int ChangeCurrentTextPage(TextPageHeader& header, std::vector<TextChar>& records, std::vector<TextRect>& rects,
                              int number);

    int GetZoneCount(int number) const;
    int GetFigureZones(std::vector<ZoneRectRecord>& out, int number) const;
    int GetAutomaticZones(std::vector<TextRect>& out, int number) const;
    // The current page's zones with room reserved for extra more; -1 when the
    // path cannot be built, 0 when the file cannot be read.
    int LoadZoneRecords(std::vector<ZoneRectRecord>& out, int extra) const;

    int WriteTableFile(LayoutEngine& engine, bool append, int language, int resolution);

    int DeleteTextPage(int number);
    int DeleteCurrentTextPage();
    int DeleteTextPagesOfPages(std::span<const std::int16_t> pageIds);

    int ApplyFontsToAllPages(const TextPageFontChoice fonts[3], int pointSize, int verticalDpi);
    int ApplyAsianFontsToAllPages(const TextPageFontChoice& simplified, const TextPageFontChoice& traditional,
                                  const TextPageFontChoice& korean, int pointSize, int verticalDpi);

private:
    int pageIdOf(int number) const;
    int pagePath(std::string& out, int number, const char* folder, const char* extension) const;
    // Reads and decodes a page file; false (after the message) when it cannot.
    bool readPage(const std::string& path, TextPageContent& page, bool report) const;
    bool readNumbered(int number, TextPageContent& page) const;  // quietly
    int rewriteHeaders(const std::function<bool(TextPageHeader&)>& change);

    CDrawListDlg& pages_;
    DocumentHost& host_;
    std::int16_t current_ = -1;
    std::int16_t count_ = 0;
};

// The page terminator dialog's values, kept by the main window.
struct PageTerminator {
    bool insert = false;
    std::string text = kDefaultPageTerminator;
};

}  // namespace varnel::document
