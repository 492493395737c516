// Codes that many parts of the program share, each declared once here.
#pragma once

namespace varnel {

// The recognition engine the user chose ("EngineMode" in the settings).
enum EngineMode : int {
    kJapaneseEngineMode = 0,
    kMultilingualEngineMode = 1,
    kAsianEngineMode = 2,  // Chinese and Korean
};

// Language codes of areas and of their text records.
enum AreaLanguage : int {
    kAreaLanguageJapanese = 0,
    kAreaLanguageEnglish = 1,
    kAreaLanguageMixed = 99,  // Japanese with European words, also the default
};

// Busy modes of the main window (one value, compared whole).
enum BusyMode : int {
    kBusyIdle = 0,
    kBusyAutomatic = 1,
    kBusyCharKind = 2,
    kBusyLongOperation = 4,  // recognition, layout, transfer or work files
    kBusyManualRotation = 8,
    kBusyScanning = 16,
    kBusyTextAnalysis = 17,
    kBusyWatching = 32,
    kBusyAuxLines = 64,
    kBusyTemplateReadIn = 128,
};

}  // namespace varnel
