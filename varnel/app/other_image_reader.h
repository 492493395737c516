// Image files in a variant of their format that the image library does not
// read (CMYK JPEG, for one) are read by Qt's image readers instead and
// handed to the library through a temporary PNG file. Damaged files and
// files of unknown formats are not: they stay refused.
#pragma once

#include <string>

#include "cpict_info.h"  // for CPICT_INFO

namespace varnel {

// The size and resolution of the first page as another reader finds them
// in info; false when the file is not such a variant or it cannot read it.
bool lookWithOtherReader(const std::string& path, CPICT_INFO* info);
// Loads page (from 1) of the file into picture through another reader;
// false when the file is not such a variant or it cannot read it either.
// The temporary file is gone after.
bool loadWithOtherReader(const std::string& path, int page, CPICT_INFO* picture);

}  // namespace varnel
