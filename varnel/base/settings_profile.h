// The main window's settings as the settings profile keeps them: every
// section and key, loaded by group and always saved whole.
//
// Values that mirror a menu choice are held as the command id of the checked
// item and stored as small numbers; values with conversions, lists and
// special holders are named members; the plain numbers and texts of a section
// are reached by their key (intValue, textValue).
//
// Notes:
//  1. A load changes only the keys of the groups in its mask; everything
//     else keeps its value (the defaults after construction).
//  2. A save writes every group whatever the mask; mask bit
//     kSettingsAreaFigure only changes how the area type is written.
//  3. A key missing from the store takes its default; a number that is not
//     a number reads as 0.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "windef.h"  // for UINT

namespace varnel {

class SettingsStore;

// The character-class colour table: kFixedClassColors (0x00BBGGRR), then
// the sixteen user-defined colours of the settings.
inline constexpr int kClassColorTableSize = 32;
inline constexpr std::array<unsigned, 16> kFixedClassColors{
    0x000000, 0xffffff, 0x0000ff, 0x00ff00, 0xff0000, 0x00ffff, 0xff00ff, 0xffff00,
    0x7f7f7f, 0xbfbfbf, 0x00007f, 0x007f00, 0x7f0000, 0x007f7f, 0x7f007f, 0x7f7f00};
// The class colours of a new profile and of "すべて基本色に戻す": kanji,
// kana and symbols black, katakana dark green, Latin letters blue, the tab
// red and the line feed light grey.
inline constexpr std::array<short, 15> kDefaultClassColors{0, 0, 11, 4, 0, 0, 0, 0, 0, 11, 11, 11, 4, 2, 9};

// Group mask bits of a load (and of a save for kSettingsAreaFigure).
enum SettingsGroup : unsigned {
    kSettingsRecognition = 0x1,
    kSettingsPaths = 0x2,
    kSettingsOutput = 0x4,
    kSettingsEnvironment = 0x8000,
    kSettingsAllGroups = 0xffff,
    kSettingsAreaFigure = 0x10000,   // save: keep the figure area type
    kSettingsNoWatchFolder = 0x20000,  // load: leave section "WatchFolder" alone
};

// What a load needs to know of the system.
struct SettingsEnvironment {
    std::string userDataFolder;   // without a final '/'
    std::string programFolder;    // with a final '/'
    std::string documentsFolder;
    std::string picturesFolder;   // where page images are looked for first
    std::string productVersion;   // of the program's version resource; empty when unreadable
    std::string fileVersion;
    std::string specialBuild;
    bool automation = false;
    // Whether a font face is installed (for the Western edit font).
    std::function<bool(const std::string&)> fontInstalled;
};

// One sound event of section "SoundEvent".
struct SoundEventSetting {
    const char* key;   // "recogend" ...
    int event;         // event number
    std::string name;  // display name
    std::string waveFile;
};

// Whether name is one of the sections the profile keeps.
bool IsSettingsSection(const std::string& name);

// The character-kind file in use when the settings name none that exists:
// this name in the user data folder's dictionary folder.
inline constexpr char kDefaultCharspecFile[] = "DefCharSpec.csp";

class SettingsProfile {
public:
    SettingsProfile();

    void Load(const SettingsStore& store, unsigned mask, const SettingsEnvironment& environment);
    void Save(const SettingsStore& store, unsigned mask, const SettingsEnvironment& environment) const;

    // Plain numbers and texts by section and key; 0 or empty (with a
    // warning) for a key that is not a plain one.
    int intValue(const char* section, const char* key) const;
    bool hasIntValue(const char* section, const char* key) const;
    void setIntValue(const char* section, const char* key, int value);
    const std::string& textValue(const char* section, const char* key) const;
    void setTextValue(const char* section, const char* key, const std::string& value);

    // "FilePath" and "FolderPath".
    std::string userPatternFile;
    std::string replaceListFile;
    std::string workBufFile = "@workbuf.buf";
    std::string templateFolder;
    std::string pictureFolder;
    std::string textFolder;
    std::string settingsFileFolder;
    std::string autoSaveFolder;

    // "認識条件": the default recognition attributes of new areas.
    UINT areaTypeCommand;
    UINT languageCommand;
    UINT columnsCommand;
    UINT lineFeedCommand;
    UINT blankCommand;
    UINT rubyCommand;
    std::array<int, 10> ruledLines{};
    std::string rubyTargets;
    std::string rubyStart = "(";
    std::string rubyEnd = ")";
    short rubyCharKind = 9;  // 9 kana, 10 hiragana, 11 katakana
    std::vector<long> japaneseSystemPatterns;
    std::vector<long> englishSystemPatterns;
    // The chosen Japanese system patterns, with the count "JSysPatNum" that
    // says how many of them are stored.
    void setJapaneseSystemPatterns(std::vector<long> numbers);

    // "AutoProc": the 31 options of "処理選択" by position. Positions 9, 11
    // and 17 hold the flags that continuous processing stops there.
    std::array<int, 31> processOptions{};
    int scannerInput = 0;         // complement of position 0 (file input)
    int processesThroughSave = 0;  // none of the three stop flags is set

    // "解析設定".
    std::array<int, 6> wordSeparators{};
    std::string extraSeparators;
    UINT analysisDictCommand;
    int analysisMethod = 1;  // 0, 1 or 2: which of the three method flags is set
    std::array<int, 39> halfWidthKinds{};

    // "SoundEvent".
    int soundOn = 1;
    std::vector<SoundEventSetting> soundEvents;

    // "WatchFolder": the log file of the watch (the user data folder joined
    // with "LogFileName").
    std::string watchLogPath;

    // "Settings": output.
    int saveFileKind = 1;     // FileKind of "ﾃｷｽﾄ種別"
    short pictureOutputMode = 1;
    short ruledLineOutput = 1;
    int pageSplit = 0;
    int saveRange = 0;        // 0 all pages, 1 current page, 2 range
    // "画像ﾀｲﾌﾟ".
    short imageType = 99;     // 1 BMP, 2 TIFF, 10 PDF, 11 JPEG, 12 PNG, 99 other
    short imageSubKind = 1;
    short standardDpi = 400;
    // "ｼﾝｸﾛ設定" and "ｼﾝｸﾛ反転色".
    int syncMode = 1;
    int syncInverted = 0;
    int syncSwitch = 0;
    long syncMarkerColor;
    // "文字種別色": each character class's index into the class colour
    // table (kClassColorTableSize entries); "文字種別色定義": the table's
    // user-defined second half.
    std::array<short, 15> charClassColors{};
    std::array<long, 16> customColors{};
    int autoKind = 0;         // "ｳｨｻﾞｰﾄﾞ有効", 0..4
    int maxColorNum = 2;      // 0..2
    // The checked menu items' command ids, stored as they are: a stored
    // setting keeps its meaning only while these ids stay the same.
    UINT textDisplayMode;   // kCmdTextSimpleDisplay or kCmdTextLayoutDisplay
    UINT textDisplayScale;  // kCmdTextScaleFirst..kCmdTextScaleLast
    short pdfOutputDpi = 400;  // 200..400
    int imageListTabIndex = 0;  // written by the save, read by the window
    // PDF passwords are kept for the session only: they are secrets, and the
    // profile is a plain file.
    std::string pdfOwnerPassword;
    std::string pdfUserPassword;
    int yNaviNoLaunch = 0;
    std::string charspecFile;
    std::string charspecItem;
    std::string charspecSysEntry;

    // "SpecialFeature" and "Colors".
    int jEngineLevel = 2;
    int colorScheme = 1;

private:
    friend struct SettingsKeys;
    std::map<std::string, int> m_ints;
    std::map<std::string, std::string> m_texts;
};

}  // namespace varnel
