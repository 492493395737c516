// Positions of the settings' "処理選択" list (counted from 0) that continuous
// automatic processing, the recognition wizard, the operation sheet and the
// end of recognition read and set.
#pragma once

#include <cstddef>

namespace varnel::autoprocess {

constexpr std::size_t kFromFile = 0;               // 1: images from files, else the scanner
constexpr std::size_t kStopAfterInput = 9;         // the run stops after the step
constexpr std::size_t kStopAfterLayout = 11;
constexpr std::size_t kTextOnPicture = 14;        // the text shown over the picture after recognition
constexpr std::size_t kMisrecognitionCheck = 15;   // the whole-text analysis after recognition
constexpr std::size_t kStopAfterRecognition = 17;
constexpr std::size_t kAutoSave = 18;              // 1: saved automatically, else the save dialog
constexpr std::size_t kSaveNaming = 19;            // a SaveNaming
constexpr std::size_t kReplaceList = 21;           // the replace list run over the text after recognition

enum SaveNaming : int { kNamePerImage = 0, kNameNumbered = 1, kNameOneFile = 2, kNameFirstLine = 3 };

}  // namespace varnel::autoprocess
