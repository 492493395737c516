// Opening the recognition engines with their dictionaries and learning files:
// the Japanese engine, the English engine and the GBK pair.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrane {

// Longest dictionary, learning or table path the engines are given.
inline constexpr std::size_t kMaxEnginePathLength = 255;
inline constexpr const char* kTranslationTableName = "transTbl.lin";

// The paths the engines open.
struct EnginePaths {
    // Japanese dictionaries, in the order the engine takes them.
    std::string red, yellow, green, blue, purple, deepblue, redSpl, yellowSpl, greenSpl;
    std::string english, englishLearning;
    // In the work data folder when it is set, else in the engine folder.
    std::string learning, learningSpl, translationTable;
    std::vector<std::string> sysAppDat, sysAppInx;  // one pair per system application number
    std::vector<std::string> englishSysLearning;    // one per English learning number
    // Every path above, to check their lengths in one place.
    std::vector<const std::string*> all() const;
};

// The paths for an engine folder and a work data folder (empty: not set).
// A null number list or a count of 0 or less gives an empty list.
EnginePaths buildEnginePaths(std::string_view engineFolder, std::string_view workDataFolder,
                             const int* sysAppNumbers, int sysAppCount, const int* englishNumbers,
                             int englishCount);

// Places the engine folder's translation table in the work data folder when
// that folder is set and holds none; an existing table is never overwritten.
// A failed copy is not reported: the engine then opens the table where it is.
void provideTranslationTable(std::string_view engineFolder, std::string_view workDataFolder);

// Opens the engines with the library's work data folder: the result of the
// English engine's opening (1 success), or -121 when the GBK language cannot
// be reset or a path is longer than kMaxEnginePathLength (nothing is then
// opened). modeValue may be null.
int openEngines(const std::string& engineFolder, const int* sysAppNumbers, int sysAppCount,
                const int* englishNumbers, int englishCount, const char* modeValue, int engineMode);

}  // namespace ostrane
