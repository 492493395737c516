/*
 * Slices the path so that folder and extension survive as written: page 3 of /scans/doc.tiff
 * becomes /scans/docpage3.tiff.
 */
#include "input/image_file_pages.h"

#include "document/page_paths.h"  // for fileNamePart, fileStem

namespace varnel::input {

std::string multiPageName(const std::string& path, int page) {
    const std::string name = document::fileNamePart(path), stem = document::fileStem(path);
    const std::string folder = path.substr(0, path.size() - name.size());
    return folder + stem + "page" + std::to_string(page) + name.substr(stem.size());
}

}  // namespace varnel::input
