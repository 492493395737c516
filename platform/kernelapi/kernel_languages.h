// The engine's language numbers and the Tesseract models that read them:
// the engine sets its languages from them, and the program asks whether a
// language can be read here before it offers to read it.
#pragma once

namespace kernelapi {

inline constexpr int kFirstCjkNumber = 119;  // 119..122: Japanese, Chinese, Korean

// Tesseract's name of the model that reads an engine language number; null
// for the numbers no model reads.
const char* tesseractName(int number);
// Whether the model of an engine language number is installed.
bool languageInstalled(int number);

}  // namespace kernelapi
