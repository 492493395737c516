/*
 * Builds a list of candidate folders afresh on each call and returns the first that holds the
 * language's data file.
 */
#include "tessdata_folder.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace engine {

namespace {

bool hasLanguage(const std::filesystem::path& folder, const std::string& language) {
    // With an error code, a missing or unreadable folder counts as false instead of throwing, so
    // the search goes on.
    std::error_code error;
    return std::filesystem::is_regular_file(folder / (language + ".traineddata"), error);
}

}  // namespace

std::string findTessdata(const std::string& language) {
    std::vector<std::filesystem::path> folders;
    // An empty variable counts as unset: its empty path would make the lookup relative to the
    // working directory.
    if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix && *prefix) {
        folders.emplace_back(prefix);
        folders.emplace_back(std::filesystem::path(prefix) / "tessdata");
    }
    for (const char* place : {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata",
                              "/usr/share/tessdata"})
        folders.emplace_back(place);
    for (const auto& folder : folders)
        if (hasLanguage(folder, language)) return folder.string();
    return {};
}

}  // namespace engine
