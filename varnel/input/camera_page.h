// The page of a camera photograph: found against its surround, cut out at
// the paper's edge and straightened into a rectangle.
#pragma once

#include <string>

#include "cpict_info.h"  // for CPICT_INFO

namespace varnel::input {

// The straightened page is cut this many pixels inside the found edges, so
// that no rim of the desk shows.
inline constexpr int kPageCropInset = 5;

// True for a JPEG file that carries camera (EXIF) data.
bool IsCameraJpeg(const std::string& path);

// Finds the page in photo and straightens it into page. False when no page
// stands out from a surround or it cannot be straightened; page is then
// left as it was.
bool CropPhotographedPage(const CPICT_INFO& photo, CPICT_INFO* page);

}  // namespace varnel::input
