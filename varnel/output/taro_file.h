// Ichitaro documents (.jtd): an OLE compound file whose streams hold the
// page layout as positioned frames, each text area a frame of horizontal
// or vertical text, each table a frame holding a table and each figure,
// when asked, a frame showing an embedded bitmap. The streams are
// collected page by page in memory and written, with their directory, by
// Finish; the compound file is made with libgsf.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/page_results.h"     // for COcrResultParserBase, OcrResultItem
#include "output/result_picture_helper.h"  // for COcrResultImageHelper

namespace varnel::writers {

// Paper classes of the document's page setup.
enum TaroPaper : int { kA4Portrait = 1, kA4Landscape = 2, kA3Portrait = 3, kA3Landscape = 4 };

class CTaroFile : public document::COcrResultParserBase {
public:
    explicit CTaroFile(std::string outputPath) : outputPath_(std::move(outputPath)) {}

    // The page image of the next page (pixels at dpi).
    void SetPageInfo(int width, int height, int dpi);
    // After SetPageInfo: the next page's figures are embedded as bitmaps cut
    // out of its image (multiLevel, rotation: the page record's) at the
    // picture resolution; with wholePage, a page written whole shows its
    // whole image instead, with the painted rectangles (its text) white.
    void SetFigureImage(const std::string& imagePath, int multiLevel, int rotation, int pictureDpi,
                        bool wholePage = false, std::vector<TextRect> painted = {});
    // Writes one page, or with clip the part of it inside clip (as a page of
    // its own): 1, or 0 when it has no items or a table does not fit the
    // largest paper (then message holds the reason).
    int WriteTaroPage(const document::StoredPageResult& stored, const TextRect* clip = nullptr);
    // Writes the compound file; false when it cannot be made.
    bool Finish();

    int pageCount() const { return pageCounter_; }
    const std::string& message() const { return message_; }
    // The paper class of a page image (pixels at dpi).
    static int DeterminePaperClass(int width, int height, int dpi);

private:
    void addFrameRecord(const document::OcrResultItem& item, bool table);
    void addPicture(const document::OcrResultItem& item, const document::PackedDib& dib);
    // Frame and embedding of a figure or of the page picture.
    void addFigureFrame(const document::OcrResultItem& item, const document::PackedDib& dib);
    void addTextAnchor();
    void addTextFrame(const document::OcrResultItem& item);
    bool addTableFrame(const document::OcrResultItem& first);
    void addLayoutRecord(const document::OcrResultItem& item, bool vertical, int charSize, int gap, int maxChars,
                         int lines);
    void addTextIndex(std::uint64_t length, int firstBlock, int blocks);
    int takeBlocks(int count);  // appends zero blocks; the first one's number
    void flushPage();

    std::string outputPath_, message_;
    int imageWidth_ = 0, imageHeight_ = 0, imageDpi_ = 400;
    int paperClass_ = kA4Portrait;
    int pageCounter_ = 0, frameCount_ = 0;
    std::uint32_t textLength_ = 0;   // of the document text, in UTF-16 codes
    std::uint32_t textBlocks_ = 0;   // text blocks of LayoutBoxText
    std::string frames_, anchors_, layouts_, boxText_, indexes_;
    int tableBox_ = 0;  // B of the table being written (pixels)
    // Figures of the page being written; the embedded pictures so far.
    bool figures_ = false, wholePage_ = false;
    std::vector<TextRect> painted_;
    document::COcrResultImageHelper pictureSource_;
    std::string embeddingInfo_, embedFrames_;
    std::vector<std::string> pictures_;
};

}  // namespace varnel::writers
