// The page OCR text that a DocuWorks document stores for a page: the
// page's characters in Shift-JIS with CR LF ending each line that has
// characters, and one rectangle per such line in page-image pixels.
#pragma once

#include <string>
#include <vector>

#include "textchar.h"  // for TextRect

namespace varnel::writers {

class COcrResultParserForXDW {
public:
    // Builds the text of the page text file: its length in bytes, or 0 when
    // the file cannot be read, holds no records or gives no text (the text
    // and rectangles built before are then kept).
    int MakeOcrText(const std::string& textPath);
    // Moves every line rectangle by (dx, dy).
    void OffsetRects(int dx, int dy);

    const std::string& ocrText() const { return ocrText_; }
    const std::vector<TextRect>& lineRects() const { return lineRects_; }

private:
    std::string ocrText_;
    std::vector<TextRect> lineRects_;
};

}  // namespace varnel::writers
