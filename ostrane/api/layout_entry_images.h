// The page images a layout entry point lays out in place: the binary and the
// closed page are copied on entry and put back when the call ends, so that
// noise erased by layout does not change the page.
#pragma once

#include "cpict_info.h"  // for CPICT_INFO, held by value

struct RuledLineSet;

namespace ostrane {

struct LayoutImages;

class KeptPageImages {
public:
    // Copies the binary and the closed page of the library state.
    KeptPageImages();
    // Puts the copies back, releasing what layout left in their place.
    ~KeptPageImages();
    KeptPageImages(const KeptPageImages&) = delete;
    KeptPageImages& operator=(const KeptPageImages&) = delete;

    // False when a copy could not be made (memory).
    bool kept() const { return kept_; }

private:
    CPICT_INFO binary_{};
    CPICT_INFO closed_{};
    bool kept_ = false;
};

// The images of the library state the layout drivers work on: the binary
// page, the recognised-area mask as the line-free image, the closed page
// (when made) and the reduced image of the binary set.
LayoutImages pageLayoutImages();

}  // namespace ostrane
