/*
 * Builds the file paths of the recognition engines from the engine folder, the work data folder
 * and the caller's number lists, then opens the engines with them. openEngines drives the work: it
 * has the paths built, checks their lengths, has the translation table placed, and only then opens
 * the Japanese, English and GBK engines in that order. The path pointers handed to the first two
 * borrow from one EnginePaths object that lives until openEngines returns.
 */
#include "api/library_init_engines.h"

#include <cstdio>

#include "records/library_state.h"
#include "records/status.h"  // for kCannotCreateFile
#include "fandrel.h"   // for openEnglishRecogDic
#include "files.h"     // for win::joinPath, CopyFileA
#include "kerravin.h"  // for Rcg_OpenEngine (ordinal 3)
#include "lumbrik.h"   // for Gbk_Open (ordinal 4)
#include "recognition/gbk_language.h"
#include "sorvath.h"   // for Gbk_OpenEngine (ordinal 4)

namespace ostrane {

namespace {


// The pattern must take exactly one int: "AppData/sysApp%03d.dat" with 7 gives
// AppData/sysApp007.dat under the folder. A name longer than 63 characters would be cut.
std::string numbered(std::string_view folder, const char* pattern, int number) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, number);
    return win::joinPath(folder, name);
}

// The pointers borrow from the strings, so the source vector must outlive the result unchanged.
// The closing null keeps data() non-null for an empty list and is not part of the count passed
// beside it.
std::vector<const char*> cStrings(const std::vector<std::string>& paths) {
    std::vector<const char*> pointers;
    for (const std::string& path : paths) pointers.push_back(path.c_str());
    pointers.push_back(nullptr);
    return pointers;
}

bool fileOpensForReading(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// The helper first (it selects the language), then the engine; false when
// the helper refuses to switch the language off.
bool openGbkEngines(std::string_view engineFolder) {
    Gbk_Open(win::joinPath(engineFolder, "GBKdic").c_str());
    if (SetGBKLang(0) != 1) return false;
    Gbk_OpenEngine();
    return true;
}

}  // namespace

// A path field added to EnginePaths must be added here too, or openEngines skips its length check.
// Two system application numbers and one English number give 14 + 4 + 1 = 19 pointers, valid only
// while this object lives.
std::vector<const std::string*> EnginePaths::all() const {
    std::vector<const std::string*> paths = {&red,     &yellow,  &green,          &blue,     &purple,
                                             &deepblue, &redSpl, &yellowSpl,      &greenSpl, &english,
                                             &englishLearning, &learning, &learningSpl, &translationTable};
    for (const auto* list : {&sysAppDat, &sysAppInx, &englishSysLearning}) {
        for (const std::string& path : *list) paths.push_back(&path);
    }
    return paths;
}

EnginePaths buildEnginePaths(std::string_view engineFolder, std::string_view workDataFolder,
                             const int* sysAppNumbers, int sysAppCount, const int* englishNumbers,
                             int englishCount) {
    const auto inEngine = [&](const char* name) { return win::joinPath(engineFolder, name); };
    const std::string_view learningFolder = workDataFolder.empty() ? engineFolder : workDataFolder;
    // The values follow the field order of EnginePaths; the single paths are all strings, so a
    // swapped pair would still compile.
    EnginePaths paths{
        inEngine("brellic10red.lin"),       inEngine("brellic10yellow.lin"),
        inEngine("brellic10green.lin"),     inEngine("brellic10blue.lin"),
        inEngine("brellic10purple.lin"),    inEngine("brellic10deepblue.lin"),
        inEngine("brellic10redspl.lin"),    inEngine("brellic10yellowspl.lin"),
        inEngine("brellic10greenspl.lin"),  inEngine("brellic10english.lin"),
        inEngine("brellic10englishlrn.lin"), win::joinPath(learningFolder, "brellic10lrn.lin"),
        win::joinPath(learningFolder, "brellic10lrnspl.lin"), win::joinPath(learningFolder, kTranslationTableName),
        {}, {}, {},
    };
    if (sysAppNumbers != nullptr) {
        for (int i = 0; i < sysAppCount; ++i) {
            // Both files of a number are added together, so the two lists stay equally long and
            // openEngines can pass one count for both.
            paths.sysAppDat.push_back(numbered(engineFolder, "AppData/sysApp%03d.dat", sysAppNumbers[i]));
            paths.sysAppInx.push_back(numbered(engineFolder, "AppData/sysApp%03d.inx", sysAppNumbers[i]));
        }
    }
    if (englishNumbers != nullptr) {
        for (int i = 0; i < englishCount; ++i) {
            paths.englishSysLearning.push_back(numbered(engineFolder, "brellic10englishsyslrn%d", englishNumbers[i]));
        }
    }
    return paths;
}

void provideTranslationTable(std::string_view engineFolder, std::string_view workDataFolder) {
    if (workDataFolder.empty()) return;
    const std::string target = win::joinPath(workDataFolder, kTranslationTableName);
    if (fileOpensForReading(target)) return;
    // TRUE makes the copy fail when the target exists, so a table that is there but could not be
    // opened for reading is kept too.
    CopyFileA(win::joinPath(engineFolder, kTranslationTableName).c_str(), target.c_str(), TRUE);
}

int openEngines(const std::string& engineFolder, const int* sysAppNumbers, int sysAppCount,
                const int* englishNumbers, int englishCount, const char* modeValue, int engineMode) {
    const std::string workDataFolder = libraryState().workDataFolder;
    const EnginePaths paths =
        buildEnginePaths(engineFolder, workDataFolder, sysAppNumbers, sysAppCount, englishNumbers, englishCount);
    // The engines keep paths in buffers of 256 bytes.
    for (const std::string* path : paths.all()) {
        // 255 characters plus the terminator fill the 256 bytes. The check comes before the table
        // copy and the openings, so a refusal has no side effects.
        if (path->size() > kMaxEnginePathLength) return kCannotCreateFile;
    }
    provideTranslationTable(engineFolder, workDataFolder);

    const std::vector<const char*> dat = cStrings(paths.sysAppDat);
    const std::vector<const char*> inx = cStrings(paths.sysAppInx);
    Rcg_OpenEngine(paths.red.c_str(), paths.yellow.c_str(), paths.green.c_str(), paths.blue.c_str(),
                   paths.purple.c_str(), paths.deepblue.c_str(), paths.redSpl.c_str(), paths.yellowSpl.c_str(),
                   paths.greenSpl.c_str(), dat.data(), inx.data(), static_cast<int>(paths.sysAppDat.size()),
                   paths.learning.c_str(), paths.learningSpl.c_str(), paths.translationTable.c_str(), modeValue,
                   engineMode);

    const std::vector<const char*> englishLearning = cStrings(paths.englishSysLearning);
    const int result = openEnglishRecogDic(paths.english.c_str(), englishLearning.data(),
                                           static_cast<int>(paths.englishSysLearning.size()),
                                           paths.englishLearning.c_str());
    // The GBK pair is opened whatever the English engine returned. A refusal here replaces that
    // result, after the Japanese and English calls have already been made.
    if (!openGbkEngines(engineFolder)) return kCannotCreateFile;
    return result;
}

}  // namespace ostrane
