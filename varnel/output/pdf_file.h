// The program's own PDF writer, as far as image-only documents need it: the
// page model CPDFdata holds one page's size and its pictures, already coded
// (CCITT Group 4 for 1-bit images, JPEG for grey and colour ones), and the
// document builder CPDFfile numbers the objects, keeps everything in memory
// and writes the whole file in one pass with its cross-reference table.
//
// Text layers, fonts, tables, outlines and the tagged structure of the text
// PDFs are not part of this writer yet.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cpict_info.h"  // for CPICT_INFO
#include "windef.h"      // for RECT

namespace varnel::pdf {

// One picture of a page: its coded data and where it stands, in points from
// the page's bottom left corner.
struct PdfImage {
    enum class Coding { kCcittG4, kJpeg };
    Coding coding = Coding::kJpeg;
    std::uint32_t pixelWidth = 0, pixelHeight = 0;
    bool colour = false;  // JPEG only: three components
    double x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint8_t> data;
};

// The page model of one PDF page.
class CPDFdata {
public:
    // A page of width x height pixels at resolution dots per inch.
    CPDFdata(int width, int height, int resolution);
    virtual ~CPDFdata();
    CPDFdata(const CPDFdata&) = delete;
    CPDFdata& operator=(const CPDFdata&) = delete;

    // Cuts each rectangle (image pixels) out of the page image and adds it
    // as a picture of the page, coded at quality (JPEG, 1-100). 1 when every
    // rectangle was added; 0 when a picture cannot be cut or coded (the page
    // then holds the pictures added before).
    int AddImageAreas(const CPICT_INFO& image, std::span<const RECT> rects, int quality);

    double widthPoints() const;
    double heightPoints() const;
    const std::vector<PdfImage>& images() const { return images_; }

private:
    int width_, height_, resolution_;
    std::vector<PdfImage> images_;
};

// The document builder: construct, AddPage for every page, set the
// document information, Save.
class CPDFfile {
public:
    CPDFfile();
    ~CPDFfile();
    CPDFfile(const CPDFfile&) = delete;
    CPDFfile& operator=(const CPDFfile&) = delete;

    // Appends a page built from the model (only read); the number of pages.
    int AddPage(const CPDFdata& page);
    // Document information texts, UTF-8.
    void SetCreator(const std::string& text) { creator_ = text; }
    void SetProducer(const std::string& text) { producer_ = text; }
    void SetTitle(const std::string& text) { title_ = text; }

    // Writes the file: 0 without pages (nothing is written) or when the file
    // cannot be written (the old file at path stays; errorText() says why),
    // 1 when written. The file is written beside path under a temporary name
    // and takes its place only when complete.
    int Save(const std::string& path);
    const std::string& errorText() const { return error_; }

    int pageCount() const { return static_cast<int>(pages_.size()); }

private:
    struct Page;
    std::string buildFile() const;

    std::vector<std::unique_ptr<Page>> pages_;
    int imageCount_ = 0;
    std::string creator_, producer_, title_;
    std::string error_;
};

}  // namespace varnel::pdf
