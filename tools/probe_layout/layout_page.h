// A page file laid out as one automatic area: loads it with the image
// library, binarises gray and colour pages, and runs the layout drivers.
// Shared by the layout probe and the layout tests.
#pragma once

#include <cstdint>
#include <string>

#include "cpict_info.h"
#include "layout_result.h"

namespace probe_layout {

struct PageOptions {
    bool splitParagraphs = true;  // split fields at indentation and line-size changes, as the program does
    std::uint8_t areaType = 0;     // FldAttr::areaType of the page area
    std::uint8_t direction = 0;    // FldAttr::direction: 0 horizontal, 4 decide
    std::int16_t dpiOverride = 0;  // used when the file gives no resolution (or always, when set)
    // The resolution the type size gives (the page's effective resolution,
    // as the library measures it when a page is set); the scan's when 0.
    std::int16_t typeDpi = 0;
    std::int16_t language = 0;     // FldAttr::language: 0 Japanese, 1 English (alphabetic layout)
    bool ruledLines = false;       // the page's ruled lines are found first and handed to the layout
    bool removeUnderlines = false;  // FldAttr::removeUnderlines
    bool dottedLines = false;       // dotted lines separate text and bound table cells
    bool straighten = false;        // a turned page is straightened first, as the program does
};

// The page and its layout; releases both on destruction.
class LaidOutPage {
public:
    LaidOutPage() = default;
    ~LaidOutPage();
    LaidOutPage(const LaidOutPage&) = delete;
    LaidOutPage& operator=(const LaidOutPage&) = delete;

    // Loads and binarises the file. Returns false with a message in error().
    bool load(const std::string& path, const PageOptions& options);
    // Lays out the loaded page (or an image set with adopt()). Returns the
    // drivers' result.
    int layout(const PageOptions& options);
    // Takes a 1-bit image made by the caller (bits from malloc).
    void adopt(const CPICT_INFO& image);

    const CPICT_INFO& image() const { return image_; }
    const LayoutResult& result() const { return result_; }
    const std::string& error() const { return error_; }

private:
    CPICT_INFO image_{};
    CPICT_INFO lineFree_{};
    CPICT_INFO reduced_{};
    LayoutResult result_{};
    std::string error_;
};

// Initialises the process-wide layout parameters and points the drivers at
// the recognition services.
void initLayoutParameters();

}  // namespace probe_layout
