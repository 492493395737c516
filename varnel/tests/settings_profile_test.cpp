// The settings profile: loads by group mask, saves whole, converts the
// stored numbers of menu choices, lists and image types, and survives damaged
// files. Files are read back with Python's INI reader as well as our own.
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "base/color_sets.h"
#include "base/command_ids.h"
#include "base/save_formats.h"
#include "base/settings_profile.h"
#include "base/settings_store.h"
#include "inifile.h"
#include "tests/file_contents.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

using testing_tools::readFile;

// Binary mode brings the text to the disk byte for byte, which the damaged profile with its NUL
// needs; trunc drops whatever the file held before.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Reads one value through the INI call instead of a SettingsProfile, so a test sees the stored
// text before any conversion. An absent key gives "<missing>", which keeps it apart from a key
// that is there but empty. Values longer than the buffer come back cut.
std::string iniValue(const std::string& file, const char* section, const char* key) {
    char value[512] = {};
    GetPrivateProfileStringA(section, key, "<missing>", value, sizeof value, file.c_str());
    return value;
}

// Gives each test a fresh folder and an environment whose paths lie inside it, so the tests share
// no files. The profile file is only named here, not created: a test that loads before writing it
// gets the defaults.
class SettingsProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing::freshFolder("settings");
        environment.userDataFolder = folder + "/userdata";
        environment.programFolder = folder + "/program/";
        environment.documentsFolder = folder + "/documents";
        environment.productVersion = "15.0";
        environment.fileVersion = "15.0.0.0";
        // No font counts as installed, so the results do not depend on the fonts of the machine. A
        // stored font name must survive a load all the same, as the IPAGothic entry below shows.
        environment.fontInstalled = [](const std::string&) { return false; };
        // Only the user data folder is made beforehand. Its Template folder is left out on purpose
        // of the set-up, because a later test expects the load to create it.
        std::filesystem::create_directories(environment.userDataFolder);
        profileFile = folder + "/Varnel.ini";
    }

    // Without a file name the second path is nullptr and the store works on profileFile alone.
    // With one, loads read their keys from that file and saves write them there, which is why the
    // tests look into it afterwards with iniValue.
    SettingsStore store(const std::string& file = {}) const {
        return SettingsStore(profileFile, file.empty() ? nullptr : file.c_str());
    }
    std::string path(const char* name) const { return folder + "/" + name; }

    std::string folder;
    std::string profileFile;
    SettingsEnvironment environment;
};

// One file holds a changed value for every entry of the table, and each mask loads it into a new
// profile. An entry must then show its stored value if the mask selects its group and its default
// if not, so both a key that is skipped and a key that is read too often fail the test.
TEST_F(SettingsProfileTest, ALoadChangesOnlyTheKeysOfItsGroups) {
    const std::string listFile = path("mine.lst");
    const std::string specFile = path("mine.csp");
    writeFile(listFile, "");
    writeFile(specFile, "");
    // One key of each group, each holding a value other than its default.
    struct Key {
        const char* name;
        unsigned group;  // the mask bits that read it; 0: read by every load
        const char* section;
        const char* key;
        std::string stored;
        // Has to be true for the stored value and false for the default. A stored value equal to
        // the default would make a key look unread even when its group was loaded.
        std::function<bool(const SettingsProfile&)> changed;
    } const keys[] = {
        {"area type", kSettingsRecognition, "認識条件", "ﾓｰﾄﾞ", "1",
         [](const SettingsProfile& p) { return p.areaTypeCommand == kCmdAreaText; }},
        {"layout switch", kSettingsRecognition, "Settings", "RemainLayout", "0",
         [](const SettingsProfile& p) { return p.intValue("Settings", "RemainLayout") == 0; }},
        {"standard resolution", kSettingsRecognition, "Settings", "画像ﾀｲﾌﾟ", "1,0,0",
         [](const SettingsProfile& p) { return p.standardDpi == 200; }},
        {"replace list", kSettingsPaths, "FilePath", "ReplaceListFile", listFile,
         [listFile](const SettingsProfile& p) { return p.replaceListFile == listFile; }},
        {"automatic save folder", kSettingsPaths, "FolderPath", "AutoSaveFolder", "/srv/out",
         [](const SettingsProfile& p) { return p.autoSaveFolder == "/srv/out"; }},
        {"character kinds file", kSettingsPaths, "Settings", "CharspecFile", specFile,
         [specFile](const SettingsProfile& p) { return p.charspecFile == specFile; }},
        {"RTF layout", kSettingsOutput | kSettingsEnvironment, "Settings", "RTFlayout", "0",
         [](const SettingsProfile& p) { return p.intValue("Settings", "RTFlayout") == 0; }},
        {"text font", kSettingsEnvironment, "Settings", "ﾃｷｽﾄﾌｫﾝﾄ", "IPAGothic",
         [](const SettingsProfile& p) { return p.textValue("Settings", "ﾃｷｽﾄﾌｫﾝﾄ") == "IPAGothic"; }},
        {"image file type", kSettingsEnvironment, "Settings", "画像ﾀｲﾌﾟ", "1,0,0",
         [](const SettingsProfile& p) { return p.imageType == 2; }},
        {"sounds", kSettingsEnvironment, "SoundEvent", "sound", "0",
         [](const SettingsProfile& p) { return p.soundOn == 0; }},
        {"watch save type", kSettingsRecognition, "WatchFolder", "SaveType", "5",
         [](const SettingsProfile& p) { return p.intValue("WatchFolder", "SaveType") == 5; }},
        {"engine level", 0, "SpecialFeature", "JEngineLevel", "1",
         [](const SettingsProfile& p) { return p.jEngineLevel == 1; }},
    };
    const std::string file = path("changed.swr");
    // 画像ﾀｲﾌﾟ is written twice with the same text, because one list serves two groups: in "1,0,0"
    // the first number gives the image type 2 to the environment group, the last one the 200 dpi
    // to the recognition group. Giving the two entries different texts would let the second
    // overwrite the first.
    for (const Key& key : keys) WritePrivateProfileStringA(key.section, key.key, key.stored.c_str(), file.c_str());

    struct Row {
        const char* name;
        unsigned mask;
    } const rows[] = {
        {"recognition", kSettingsRecognition},
        {"paths", kSettingsPaths},
        {"output", kSettingsOutput},
        {"user environment", kSettingsEnvironment},
        {"applying a settings file", kSettingsRecognition | kSettingsOutput},
        {"ending the training", kSettingsEnvironment | kSettingsRecognition},
        {"recognition without the watch folder", kSettingsRecognition | kSettingsNoWatchFolder},
        {"everything", kSettingsAllGroups},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new profile for each mask, since values loaded by the row before would otherwise pass
        // for values of this one.
        SettingsProfile profile;
        profile.Load(store(file), row.mask, environment);
        for (const Key& key : keys) {
            SCOPED_TRACE(key.name);
            // Any common bit is enough. With kSettingsOutput alone, the RTF layout is selected
            // through one of its two bits and the engine level through its group 0, and the other
            // entries keep their defaults.
            bool selected = key.group == 0 || (key.group & row.mask) != 0;
            // kSettingsNoWatchFolder takes away instead of adding: the watch save type belongs to
            // the recognition group, yet stays at its default when this bit is set beside
            // kSettingsRecognition.
            if (std::string(key.section) == "WatchFolder" && (row.mask & kSettingsNoWatchFolder) != 0) selected = false;
            EXPECT_EQ(key.changed(profile), selected);
        }
    }
}

// Saves and loads three times in a row, each time from the profile the last load gave. A value
// that changed its form on the way, such as a number converted in one direction only, would make
// two of the saved texts differ.
TEST_F(SettingsProfileTest, SaveAndLoadCyclesGiveTheSameProfile) {
    SettingsProfile first;
    first.Load(store(), kSettingsAllGroups, environment);
    // Values away from their defaults, of every kind of key.
    first.areaTypeCommand = kCmdAreaTable;
    first.languageCommand = kCmdLangEnglish;
    first.setIntValue("認識条件", "混在辞書", 0);
    first.setTextValue("Settings", "ﾃｷｽﾄﾌｫﾝﾄ", "Noto Sans CJK JP");
    first.setIntValue("Settings", "CaretShape", 2);
    first.processOptions[19] = 3;
    first.customColors[3] = 0x123456;
    first.japaneseSystemPatterns = {7, 8};
    // The number of patterns is a key of its own, and a load sizes the list by it. It has to be
    // set together with the two patterns above, or the saved count would not match the list.
    first.setIntValue("認識条件", "JSysPatNum", 2);
    // A load repairs installation keys in the file it reads, so each cycle
    // loads a copy and saves into a fresh file.
    const auto cycle = [&](const SettingsProfile& from, const char* name) {
        const std::string saved = path(name);
        const std::string loaded = saved + ".loaded";
        std::filesystem::remove(saved);
        from.Save(store(saved), kSettingsAllGroups | kSettingsAreaFigure, environment);
        std::filesystem::copy_file(saved, loaded, std::filesystem::copy_options::overwrite_existing);
        SettingsProfile next;
        next.Load(store(loaded), kSettingsAllGroups, environment);
        // The text is that of the saved file, not of the copy the load worked on, so it shows what
        // Save wrote and nothing a load may have added.
        return std::make_pair(readFile(saved), next);
    };
    const auto [firstText, second] = cycle(first, "cycle-1.swr");
    const auto [secondText, third] = cycle(second, "cycle-2.swr");
    const auto [thirdText, fourth] = cycle(third, "cycle-3.swr");
    EXPECT_TRUE(firstText == secondText);
    EXPECT_TRUE(secondText == thirdText);
    const std::string c = path("cycle-3.swr");
    // Equal texts alone would also come from a first save that lost the values and then repeated
    // the loss. These checks make sure that the values set above are still there after two cycles.
    EXPECT_EQ(third.textValue("Settings", "ﾃｷｽﾄﾌｫﾝﾄ"), "Noto Sans CJK JP");
    EXPECT_EQ(third.languageCommand, kCmdLangEnglish);
    EXPECT_EQ(third.japaneseSystemPatterns, (std::vector<long>{7, 8}));
    // The list is stored with a comma after its last number too; the load does not take that for a
    // third pattern.
    EXPECT_EQ(iniValue(c, "認識条件", "JSysPat"), "7,8,");
}

// Each row stores one number or list as text, loads it and checks the fields it turns into, then
// saves and compares the text written back. The two texts differ where a load corrects the value:
// a ruby kind of 7 becomes 9, the lowest allowed, and 12 becomes 11, the highest, and the
// corrected number is what gets saved.
TEST_F(SettingsProfileTest, StoredNumbersConvert) {
    struct Row {
        const char* name;
        const char* section;
        const char* key;
        const char* stored;
        // Looks at the converted fields, which seldom equal the stored number. For the image type
        // list, "4,10,1" gives type 12, sub-kind 12 and 300 dpi, while the older two-number "3,3"
        // gives type 2, sub-kind 1 and 600 dpi and is saved in the newer form as "1,0,3".
        std::function<bool(const SettingsProfile&)> loaded;
        const char* savedBack;  // nullptr: not checked
        // Matters for the figure area: mode 3 loads as kCmdAreaFigure either way, but is saved as
        // 0 with this default mask and as 3 only when kSettingsAreaFigure is added.
        unsigned saveMask = kSettingsAllGroups;
    } const rows[] = {
        {"figure area is saved as automatic", "認識条件", "ﾓｰﾄﾞ", "3",
         [](const SettingsProfile& p) { return p.areaTypeCommand == kCmdAreaFigure; }, "0"},
        {"figure area kept with the figure bit", "認識条件", "ﾓｰﾄﾞ", "3",
         [](const SettingsProfile& p) { return p.areaTypeCommand == kCmdAreaFigure; }, "3",
         kSettingsAllGroups | kSettingsAreaFigure},
        {"unknown area mode is automatic", "認識条件", "ﾓｰﾄﾞ", "9",
         [](const SettingsProfile& p) { return p.areaTypeCommand == kCmdAreaAuto; }, "0"},
        {"a European language loads as Japanese", "認識条件", "言語", "1002",
         [](const SettingsProfile& p) { return p.languageCommand == kCmdLangJapaneseMixed; }, "2"},
        {"an Asian language loads as Japanese", "認識条件", "言語", "2001",
         [](const SettingsProfile& p) { return p.languageCommand == kCmdLangJapaneseMixed; }, "2"},
        {"English", "認識条件", "言語", "1",
         [](const SettingsProfile& p) { return p.languageCommand == kCmdLangEnglish; }, "1"},
        {"vertical columns", "認識条件", "段組み", "3",
         [](const SettingsProfile& p) { return p.columnsCommand == kCmdColumnsVerticalSingle; }, "3"},
        {"natural line feeds", "認識条件", "改行出力", "2",
         [](const SettingsProfile& p) { return p.lineFeedCommand == kCmdLineFeedNatural; }, "2"},
        {"a line-feed number out of range is per line", "認識条件", "改行出力", "7",
         [](const SettingsProfile& p) { return p.lineFeedCommand == kCmdLineFeedEveryLine; }, "1"},
        {"ruby inserted", "認識条件", "ルビ", "2",
         [](const SettingsProfile& p) { return p.rubyCommand == kCmdRubyInsert; }, "2"},
        {"ruby kind below the range", "認識条件", "ルビ文字種", "7",
         [](const SettingsProfile& p) { return p.rubyCharKind == 9; }, "9"},
        {"ruby kind above the range", "認識条件", "ルビ文字種", "12",
         [](const SettingsProfile& p) { return p.rubyCharKind == 11; }, "11"},
        {"ruby kind hiragana", "認識条件", "ルビ文字種", "10",
         [](const SettingsProfile& p) { return p.rubyCharKind == 10; }, "10"},
        {"highly compressed PDF and a page range", "Settings", "ﾃｷｽﾄ種別", "19,1,1,0,2",
         [](const SettingsProfile& p) { return p.saveFileKind == document::kKindCompressedImagePdf && p.saveRange == 2; },
         "19,1,1,0,2"},
        {"image type default", "Settings", "画像ﾀｲﾌﾟ", "9,0,2",
         [](const SettingsProfile& p) { return p.imageType == 99 && p.imageSubKind == 1 && p.standardDpi == 400; },
         "9,0,2"},
        {"older two-number image type", "Settings", "画像ﾀｲﾌﾟ", "3,3",
         [](const SettingsProfile& p) { return p.imageType == 2 && p.imageSubKind == 1 && p.standardDpi == 600; },
         "1,0,3"},
        {"older form with an unknown resolution", "Settings", "画像ﾀｲﾌﾟ", "3,5",
         [](const SettingsProfile& p) { return p.standardDpi == 400; }, nullptr},
        {"PNG, sub-kind 12, 300 dpi", "Settings", "画像ﾀｲﾌﾟ", "4,10,1",
         [](const SettingsProfile& p) { return p.imageType == 12 && p.imageSubKind == 12 && p.standardDpi == 300; },
         "4,10,1"},
        {"PDF resolution below the range", "Settings", "PdfOutputDpi", "150",
         [](const SettingsProfile& p) { return p.pdfOutputDpi == 200; }, "200"},
        {"PDF resolution above the range", "Settings", "PdfOutputDpi", "500",
         [](const SettingsProfile& p) { return p.pdfOutputDpi == 400; }, "400"},
        {"PDF resolution inside the range", "Settings", "PdfOutputDpi", "300",
         [](const SettingsProfile& p) { return p.pdfOutputDpi == 300; }, "300"},
        {"negative PDF resolution compares unsigned", "Settings", "PdfOutputDpi", "-1",
         [](const SettingsProfile& p) { return p.pdfOutputDpi == 400; }, "400"},
        {"colour count below the range", "Settings", "MaxColorNum", "-5",
         [](const SettingsProfile& p) { return p.maxColorNum == 0; }, "0"},
        {"automatic kind above the range", "Settings", "ｳｨｻﾞｰﾄﾞ有効", "9",
         [](const SettingsProfile& p) { return p.autoKind == 4; }, "4"},
        {"synchronised display", "Settings", "ｼﾝｸﾛ設定", "7,0,5",
         [](const SettingsProfile& p) { return p.syncMode == 1 && p.syncInverted == 1 && p.syncSwitch == 1; },
         "1,0,1"},
        {"empty marker colour is blue", "Settings", "ｼﾝｸﾛ反転色", "",
         [](const SettingsProfile& p) { return p.syncMarkerColor == 0xFF0000; }, "16711680"},
        {"twenty custom colours fill sixteen", "Settings", "文字種別色定義",
         "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20",
         [](const SettingsProfile& p) { return p.customColors[0] == 1 && p.customColors[15] == 16; },
         "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"},
        {"undefined custom colours are white", "Settings", "文字種別色定義", "not define",
         [](const SettingsProfile& p) { return p.customColors[7] == 0xFFFFFF; }, nullptr},
        {"a non-numeric number reads 0, not its default", "認識条件", "欧文マルチ言語", "many",
         [](const SettingsProfile& p) { return p.intValue("認識条件", "欧文マルチ言語") == 0; }, "0"},
        {"file input of continuous processing", "AutoProc", "処理選択", "1,2",
         [](const SettingsProfile& p) {
             // The second number is spread over several fields and does not simply land in
             // processOptions[1]: the 2 of "1,2" switches scannerInput and processOptions[1] off
             // and processOptions[3] on.
             return p.processOptions[0] == 1 && p.scannerInput == 0 && p.processOptions[1] == 0 &&
                    p.processOptions[3] == 1;
         },
         nullptr},
        {"analysis in English", "解析設定", "解析言語", "1",
         [](const SettingsProfile& p) { return p.analysisDictCommand == kCmdDictEnglish; }, "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = path("convert.swr");
        // Removing the file first leaves the row's key as its only content, so no key of an
        // earlier row can influence the load.
        std::filesystem::remove(file);
        WritePrivateProfileStringA(row.section, row.key, row.stored, file.c_str());
        SettingsProfile profile;
        profile.Load(store(file), kSettingsAllGroups, environment);
        // Limits depend on how a number is compared. A PDF resolution of -1 is taken as a huge
        // unsigned number and ends at the upper limit 400, whereas a colour count of -5 is
        // compared with its sign and ends at 0.
        EXPECT_TRUE(row.loaded(profile));
        if (row.savedBack == nullptr) continue;
        const std::string saved = path("convert-saved.swr");
        std::filesystem::remove(saved);
        // Saved into a second, empty file, so the value read back was written by Save and is not
        // the stored text left in place.
        profile.Save(store(saved), row.saveMask, environment);
        EXPECT_EQ(iniValue(saved, row.section, row.key), row.savedBack);
    }
}

// Covers lists whose texts do not fit their lengths: one with an empty field, one that is missing
// although its count says 1, and one shorter than the array it fills.
TEST_F(SettingsProfileTest, ListsKeepTheirLengthsAndSkipEmptyFields) {
    const std::string file = path("lists.swr");
    WritePrivateProfileStringA("認識条件", "JSysPatNum", "2", file.c_str());
    WritePrivateProfileStringA("認識条件", "JSysPat", "5,,6", file.c_str());
    WritePrivateProfileStringA("認識条件", "ESysPatNum", "1", file.c_str());
    WritePrivateProfileStringA("認識条件", "罫線処理", "0,,0,0", file.c_str());
    SettingsProfile profile;
    profile.Load(store(file), kSettingsRecognition, environment);
    // The empty field of "5,,6" is passed over without counting, so the two patterns asked for are
    // 5 and 6, not 5 and 0.
    EXPECT_EQ(profile.japaneseSystemPatterns, (std::vector<long>{5, 6}));
    // Only the count was stored for the English patterns. The list still gets that length, and the
    // number without a text is 0.
    EXPECT_EQ(profile.englishSystemPatterns, (std::vector<long>{0}));
    // "0,,0,0" holds three numbers. They fill the first three places, as the empty field takes
    // none, and the other seven keep their default 1.
    EXPECT_EQ(profile.ruledLines, (std::array<int, 10>{0, 0, 0, 1, 1, 1, 1, 1, 1, 1}));
    // The language is always restored Japanese-side: the multilingual
    // option is switched off in the same store.
    EXPECT_EQ(iniValue(file, "多言語ｵﾌﾟｼｮﾝ", "処理"), "0");
}

TEST_F(SettingsProfileTest, ADamagedProfileLoadsItsIntactKeys) {
    // A NUL and bytes that are no text, a section header cut short, and a
    // last line without its end.
    static constexpr char kDamaged[] = "[認識条件]\nﾓｰﾄﾞ=2\n\x00\xff\xfe\x01 broken line\n[Settings\nRTFlayout=0\n"
                                       "[Settings]\nMaxColorNum=1\nTextPageTerm=--- page ---";
    // The length is given because the text has a NUL inside, where a string built from the pointer
    // alone would end. The 1 taken off is the terminator that the compiler adds to the literal.
    writeFile(profileFile, std::string(kDamaged, sizeof kDamaged - 1));
    SettingsProfile profile;
    profile.Load(store(), kSettingsAllGroups, environment);
    // Each checked key stands next to a kind of damage: ﾓｰﾄﾞ=2 right before the NUL, MaxColorNum
    // after the header that was cut short, and TextPageTerm on the last line, which has no line
    // end.
    EXPECT_EQ(profile.areaTypeCommand, kCmdAreaTable);
    EXPECT_EQ(profile.maxColorNum, 1);
    EXPECT_EQ(profile.textValue("Settings", "TextPageTerm"), "--- page ---");
}

TEST_F(SettingsProfileTest, ProcessingChoicesSettleAfterOneSave) {
    // Whatever a damaged or hand-edited list holds, the first save writes
    // it in the program's own terms and later saves keep that text.
    const std::string thirtyOne = [] {
        std::string list;
        // Gives 31 numbers that run from 0 to 6 and start over, "0,1,2,3,4,5,6,0,1," and so on, so
        // neighbouring places hold different values and a shifted list would show.
        for (int i = 0; i < 31; ++i) list += std::to_string(i % 7) + ",";
        return list;
    }();
    // Letters, an empty field, text outside ASCII, negative numbers, and numbers too large for
    // their type: 99999999999999999999 does not fit 64 bits, and -2147483649 is one below the
    // smallest 32-bit integer.
    const char* const stored[] = {
        "z,z,z,z,z,z,z,z,z,z,z,z,z,z,z,z,z,z,z,z,z,z,z,z,z,z,z,z,z,z,z,",
        "\xe3\x81\x82,,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,99999999999999999999,9,",
        "-1,-2,-3,-4,-5,-6,-7,-8,-9,-10,-11,-12,-13,-14,-15,-16,-17,-18,-19,-20,-2147483649,",
        "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,",
    };
    std::vector<std::string> lists(std::begin(stored), std::end(stored));
    lists.push_back(thirtyOne);
    for (const std::string& list : lists) {
        SCOPED_TRACE(list);
        std::string text = list;
        std::vector<std::string> saves;
        // The first round stores the raw list, each later round the text that the save before it
        // produced. The first save may therefore differ from the list, but the second and third
        // must repeat it exactly.
        for (int cycle = 0; cycle < 3; ++cycle) {
            const std::string file = path("choices.swr");
            std::filesystem::remove(file);
            WritePrivateProfileStringA("AutoProc", "処理選択", text.c_str(), file.c_str());
            SettingsProfile profile;
            profile.Load(store(file), kSettingsAllGroups, environment);
            // Loading and saving use the same file name here. Without this the stored list would
            // still be in the file, and a save that left the key alone would look stable.
            std::filesystem::remove(file);
            profile.Save(store(file), kSettingsAllGroups, environment);
            text = iniValue(file, "AutoProc", "処理選択");
            saves.push_back(text);
        }
        EXPECT_EQ(saves[1], saves[0]);
        EXPECT_EQ(saves[2], saves[1]);
    }
}

TEST_F(SettingsProfileTest, RelativeFoldersFallBackToTheirDefaults) {
    // The fixture leaves this folder unset. It needs a value of its own here, as it is the default
    // that PictureFolder has to fall back to.
    environment.picturesFolder = folder + "/pictures";
    // The program's working folder is wherever it was started from: a
    // relative folder must neither be used nor created there.
    const std::string workingFolder = testing::freshFolder("settings-cwd");
    const std::filesystem::path startedFrom = std::filesystem::current_path();
    // The working folder belongs to the whole process, so the old one is kept in startedFrom and
    // set again below. The paths of the fixture have to be absolute for the load to find the
    // profile from here.
    std::filesystem::current_path(workingFolder);
    using Loaded = std::function<std::string(const SettingsProfile&)>;
    struct Row {
        const char* key;
        std::string defaultFolder;
        Loaded loaded;
    } const rows[] = {
        {"TemplateFolder", environment.userDataFolder + "/Template",
         [](const SettingsProfile& p) { return p.templateFolder; }},
        {"PictureFolder", environment.picturesFolder, [](const SettingsProfile& p) { return p.pictureFolder; }},
        {"TextFolder", environment.documentsFolder, [](const SettingsProfile& p) { return p.textFolder; }},
        {"SetteingFile", environment.userDataFolder, [](const SettingsProfile& p) { return p.settingsFileFolder; }},
        {"AutoSaveFolder", environment.userDataFolder, [](const SettingsProfile& p) { return p.autoSaveFolder; }},
    };
    // An empty value counts as no folder and falls back like the relative ones.
    for (const char* stored : {"relative", "./here", "../up", ""}) {
        SCOPED_TRACE(stored);
        // Written anew for each stored text, since the same profile file is used in every round
        // and would otherwise still hold the folders of the round before.
        for (const Row& row : rows) WritePrivateProfileStringA("FolderPath", row.key, stored, profileFile.c_str());
        SettingsProfile profile;
        profile.Load(store(), kSettingsAllGroups, environment);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.key);
            EXPECT_EQ(row.loaded(profile), row.defaultFolder);
        }
    }
    // The checks above are EXPECTs, which do not leave the test, so a failed one still gets here
    // and the tests that follow start from the usual folder.
    std::filesystem::current_path(startedFrom);
    EXPECT_TRUE(std::filesystem::is_empty(workingFolder));
    // Nothing in the test or the fixture makes this folder: loading with the default in force has
    // created it.
    EXPECT_TRUE(std::filesystem::is_directory(environment.userDataFolder + "/Template"));
}

// Written out as it is, this author would end its line, open a [FilePath] section and give
// UserPatternFile a new value there. The reloaded profile must still have the path it had before.
TEST_F(SettingsProfileTest, ValuesCannotAddLinesToTheFile) {
    SettingsProfile profile;
    profile.Load(store(), kSettingsAllGroups, environment);
    const std::string before = profile.userPatternFile;
    profile.setTextValue("Settings", "PDFAuthor", "me\n[FilePath]\nUserPatternFile=/elsewhere");
    profile.Save(store(), kSettingsAllGroups, environment);
    SettingsProfile reread;
    reread.Load(store(), kSettingsAllGroups, environment);
    EXPECT_EQ(reread.userPatternFile, before);
    // Looks at the raw text as well, because a reader could pass over an added line that is
    // nevertheless in the file.
    EXPECT_EQ(readFile(profileFile).find("/elsewhere"), std::string::npos);
}

TEST_F(SettingsProfileTest, PasswordsNeverReachTheFile) {
    SettingsProfile profile;
    profile.pdfOwnerPassword = "owner-secret";
    profile.pdfUserPassword = "user-secret";
    // An older value is put in first, so that the save has to clear it and not merely refrain from
    // writing one.
    WritePrivateProfileStringA("Settings", "data1", "older", profileFile.c_str());
    profile.Save(store(), kSettingsAllGroups, environment);
    const std::string text = readFile(profileFile);
    // Both passwords contain "secret", so one search covers them wherever in the file they might
    // turn up.
    EXPECT_EQ(text.find("secret"), std::string::npos);
    // The key stays in the file with an empty value; a removed key would read "<missing>".
    EXPECT_EQ(iniValue(profileFile, "Settings", "data1"), "");
}

// Loads from a profile file that does not exist yet, so what gets saved, and what Python prints,
// are the defaults.
TEST_F(SettingsProfileTest, AnotherReaderSeesEverySectionAndReadableKeys) {
    SettingsProfile profile;
    profile.Load(store(), kSettingsAllGroups, environment);
    profile.Save(store(), kSettingsAllGroups | kSettingsAreaFigure, environment);
    QProcess python;
    // ConfigParser is set to take the file as it is: no interpolation leaves percent signs alone,
    // strict=False accepts a repeated section or key, and optionxform=str keeps the case of the
    // keys, which it would otherwise turn to lower case.
    python.start("python3", {"-c",
                             "import configparser,sys\n"
                             "c=configparser.ConfigParser(interpolation=None,strict=False)\n"
                             "c.optionxform=str\n"
                             "c.read(sys.argv[1],encoding='utf-8')\n"
                             "print(' '.join(sorted(c.sections())))\n"
                             "print(c['Settings']['ﾃｷｽﾄ種別'], c['認識条件']['ﾓｰﾄﾞ'], c['Settings']['ﾃｷｽﾄﾌｫﾝﾄ'])\n",
                             QString::fromStdString(profileFile)});
    // Also fails when python3 cannot be started, so the test needs it on PATH.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n');
    ASSERT_GE(lines.size(), 2);
    // Python sorts by code point, which puts the sections with Japanese names behind the ASCII
    // ones.
    EXPECT_EQ(lines[0].toStdString(),
              "AppInfo AutoProc Colors FilePath FolderPath HtmlEditor QuellorySave Settings SoundEvent SpecialFeature "
              "WatchFolder "
              "YNaviSettings 多言語ｵﾌﾟｼｮﾝ 解析設定 認識条件");
    EXPECT_EQ(lines[1].toStdString(), "0,1,1,0,0 0 ＭＳ 明朝");
}

// The colour sets as another reader sees them after the set-up: a new
// profile gets the ten defaults, a section of another version is replaced
// whole, and a current section keeps its values and only gains what is missing.
TEST_F(SettingsProfileTest, ColourSetsAreSetUpMendedOrReplaced) {
    const struct {
        const char* what;
        const char* before;
        std::vector<std::pair<const char*, const char*>> expected;
    } rows[] = {
        {"a new profile", "",
         {{"Version", "2"}, {"Color1.start", "16777215"}, {"Color1.end", "16372419"}, {"Color1.name", "スカイブルー"},
          {"Color5.start", "15728639"}, {"Color10.end", "15722981"}, {"Color10.name", "スノーシルバー"}}},
        {"another version", "[Colors]\nVersion=1\nColor1.start=5\nColor.current=3\n",
         {{"Version", "2"}, {"Color1.start", "16777215"}, {"Color.current", "<missing>"}}},
        {"a current section with gaps", "[Colors]\nVersion=2\nColor2.start=255\nColor3.name=\nColor.current=3\n",
         {{"Color2.start", "255"}, {"Color2.end", "15723723"}, {"Color3.name", "アクアグリーン"}, {"Color.current", "3"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove(profileFile);
        // An empty text stands for no file at all, so InitColorSets has to create the profile and
        // not just fill an empty one.
        if (row.before[0] != '\0') writeFile(profileFile, row.before);
        // Decides by Version. With 1, the stored Color1.start=5 gives way to 16777215 and
        // Color.current disappears. With 2, Color2.start=255 and Color.current stay, the absent
        // Color2.end is added, and the empty Color3.name counts as missing and gets its default.
        InitColorSets(store());
        QStringList arguments{"-c",
                              "import configparser,sys\n"
                              "c=configparser.ConfigParser(interpolation=None,strict=False)\n"
                              "c.optionxform=str\n"
                              "c.read(sys.argv[1],encoding='utf-8')\n"
                              "print(len([k for k in c['Colors'] if k.startswith('Color') and k!='Color.current']))\n"
                              "for k in sys.argv[2:]: print(c['Colors'].get(k,'<missing>'))\n",
                              QString::fromStdString(profileFile)};
        // The keys follow the file path and reach the script as sys.argv[2:]. It prints the number
        // of colour keys first and then one value for each key in this order, so the value of key
        // i is on line i + 1.
        for (const auto& [key, value] : row.expected) arguments << QString::fromUtf8(key);
        QProcess python;
        python.start("python3", arguments);
        ASSERT_TRUE(python.waitForFinished(30000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n');
        // Guards the loop below, which reads up to the line whose index is the number of expected
        // keys.
        ASSERT_GT(lines.size(), static_cast<qsizetype>(row.expected.size()));
        // Start, end and name for ten sets make 30. Color.current is left out of the count by the
        // script, and Version does not begin with "Color".
        EXPECT_EQ(lines[0].toStdString(), "30") << "three keys for each of the ten sets";
        for (size_t i = 0; i < row.expected.size(); ++i)
            EXPECT_EQ(lines[static_cast<qsizetype>(i + 1)].toStdString(), row.expected[i].second) << row.expected[i].first;
    }
}

}  // namespace
}  // namespace varnel
