// Where Tesseract's language data lie: the engines read their models from
// there, and the program asks it whether a language can be read at all.
#pragma once

#include <string>

namespace engine {

// The folder that holds <language>.traineddata: $TESSDATA_PREFIX (the folder
// itself or its "tessdata" subfolder), else Debian's places. Empty when the
// language's data is nowhere.
std::string findTessdata(const std::string& language);

}  // namespace engine
