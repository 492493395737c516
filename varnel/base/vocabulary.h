// Codes that many parts of the program share, each declared once here.
#pragma once

namespace varnel {

// The recognition engine the user chose ("EngineMode" in the settings).
enum EngineMode : int {
    kJapaneseEngineMode = 0,
    kMultilingualEngineMode = 1,
    kAsianEngineMode = 2,  // Chinese and Korean
};

}  // namespace varnel
