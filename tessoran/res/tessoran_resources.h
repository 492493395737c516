// The library's own resources: its dialog templates, string table and
// language pictures. Texts are UTF-8.
#pragma once

#include <span>

#include "afxtypes.h"   // for COLORREF
#include "resources.h"  // for AFX_STRING_ENTRY

struct DialogTemplate;

namespace tessoran::res {

// Options dialog "txbParam".
inline constexpr UINT kEndTextRadio = 100;      // text output after checking
inline constexpr UINT kEndFileRadio = 110;      // direct output to a file
inline constexpr UINT kImageNormalRadio = 200;
inline constexpr UINT kImageRoughRadio = 210;
inline constexpr UINT kLearningModeCombo = 260;
inline constexpr UINT kLearningFileCheck = 265;
inline constexpr UINT kLearningFileEdit = 270;
inline constexpr UINT kLearningBrowseButton = 280;
inline constexpr UINT kLanguageCombo = 300;
inline constexpr UINT kFontButton = 400;
inline constexpr UINT kErrorLevelCombo = 1005;

// Status box "statusBarBox".
inline constexpr UINT kStatusTextId = 100;
inline constexpr UINT kStatusBarId = 110;
inline constexpr UINT kStatusPercentId = 120;
inline constexpr UINT kStatusPictureId = 130;

// Stop box "stopMojiBox".
inline constexpr UINT kStopMojiTextId = 100;

// Virtual keyboard "VKeyboad".
inline constexpr UINT kKeyAreaId = 1007;

// Strings: the twelve language names of the options dialog from 1000 on,
// the learning-file dialog's title and filter.
inline constexpr UINT kFirstLanguageName = 1000;
inline constexpr UINT kLearningFileTitle = 110;
inline constexpr UINT kLearningFileFilter = 210;

const DialogTemplate& optionsDialog();
const DialogTemplate& statusBox();
const DialogTemplate& stopMojiBox();
const DialogTemplate& virtualKeyboard();
std::span<const AFX_STRING_ENTRY> libraryStrings();
// The library's own string with id (not looked up among the program's
// strings, which may use the same ids); empty when it has none.
const char* libraryString(UINT id);

// A language picture drawn from a colour and a short label.
struct LanguagePicture {
    const char* name;  // "txbEng" ...
    COLORREF background;
    COLORREF foreground;
    const char* label;
};
std::span<const LanguagePicture> languagePictures();

}  // namespace tessoran::res
