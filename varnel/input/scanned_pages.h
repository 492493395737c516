// Pages from the scanner: each scanned page written as a TIFF file under
// the name the page store keeps it by, and the numbering of two-sided
// documents scanned in two passes (fronts ascending, then the stack turned
// over and the backs descending), which interleave once the store is
// sorted by name.
#pragma once

#include <string>

namespace skelvane {
struct Page;
}

namespace varnel::input {

// Writes page as a TIFF file at path (at the page's resolution); false when
// the file cannot be written.
bool WriteScannedPage(const skelvane::Page& page, const std::string& path);

// The two-sided numbering: the number the next page takes and the
// document name that begins each page's file name.
struct DuplexNumbering {
    int next = 0;
    std::string name;

    // The first page of a new pass: after the fronts (an odd number above 1
    // was reached) the backs start at the page before it, descending;
    // otherwise the fronts start at 1.
    struct Proposal {
        int start;
        bool backs;  // even sides, descending
    };
    Proposal propose() const;
    // The file name of the next page ("minutes00003.tif"), or empty when it
    // is refused: its number is below 1 (the backs have run out) or the name
    // grows too long for the page store.
    std::string nextName() const;
    // After a page was stored: fronts step up by 2, backs down by 2.
    void step();
};

// A duplex page name this long or longer does not fit the page store (bytes).
inline constexpr std::size_t kDuplexNameLimit = 256;

}  // namespace varnel::input
