// Parts of a path: the file-name part and the stem (without extension).
#pragma once

#include <string>
#include <string_view>

namespace varnel::document {

std::string fileNamePart(std::string_view path);
std::string fileStem(std::string_view path);
// path with its extension (from the last "." of the file-name part) replaced.
std::string replaceExtension(std::string_view path, std::string_view extension);

}  // namespace varnel::document
