/*
 * Cuts paths by searching the text for "/" and "." and never asks the file system. In fileStem a
 * dot that opens the name starts no extension.
 */
#include "document/page_paths.h"

namespace varnel::document {

std::string fileNamePart(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string fileStem(std::string_view path) {
    std::string name = fileNamePart(path);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

std::string replaceExtension(std::string_view path, std::string_view extension) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    std::string out(path);
    // In "a.b/c" the dot belongs to the folder, so nothing is cut and the extension is just added.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash + 1)) out.erase(dot);
    return out + std::string(extension);
}

}  // namespace varnel::document
