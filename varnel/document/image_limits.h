// The largest page image the program takes, whichever way it comes in:
// image files, the page image part of an OCR work file, camera thumbnails
// and rendered PDF pages are all held to these limits before their pixels
// are decoded or rendered.
#pragma once

#include <cstdint>
#include <string>

namespace varnel::document {

inline constexpr int kMaxImageSide = 32767;  // pixels in either direction
// The most pixels of one page: an A3 page at 600 dpi (7016 x 9921) with a
// margin. A larger page would take gigabytes for its image alone.
inline constexpr std::int64_t kMaxImagePixels = 72'000'000;

// Whether an image of width x height pixels may be taken (both at least 1).
bool WithinImageLimits(std::uint64_t width, std::uint64_t height);

// Whether the image file at path (its header only is read) is within the
// limits; false as well when it cannot be read as an image.
bool ImageFileWithinLimits(const std::string& path);

}  // namespace varnel::document
