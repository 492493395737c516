// Reads one text line (or one vertical column) with Tesseract: the language
// model's view of a whole line, used to choose among the shape candidates of
// its characters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ink_image.h"  // for InkImage, BoxRect

namespace engine {

// The folder that holds <language>.traineddata: $TESSDATA_PREFIX (the folder
// itself or its "tessdata" subfolder), else Debian's places. Empty when the
// language's data is nowhere.
std::string findTessdata(const std::string& language);

// What Tesseract read of a line.
struct LineText {
    std::u32string characters;   // in reading order, without spaces and line breaks
    std::vector<BoxRect> words;  // the boxes of its words, in reading order, in the line image's coordinates
};

class TessLineReader {
public:
    // vertical: the line is a column of vertical writing (needs a vertical
    // model such as jpn_vert). Null when Tesseract cannot load the language.
    static std::unique_ptr<TessLineReader> open(const std::string& language, bool vertical);
    ~TessLineReader();
    TessLineReader(const TessLineReader&) = delete;
    TessLineReader& operator=(const TessLineReader&) = delete;

    // The line's characters and words. A word box is reliable where a
    // symbol box is not: Tesseract takes it from whole ink blobs.
    LineText read(const InkImage& line, int dpi);

private:
    struct Private;
    explicit TessLineReader(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d_;
};

}  // namespace engine
