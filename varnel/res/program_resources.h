// The program's resources (string tables, dialog templates, later menus and
// accelerators), compiled in and registered once at start-up.
#pragma once

namespace varnel {

// String ids used across the program.
enum StringId : unsigned {
    kIdsAppName = 4,              // "Varnel": window caption, user data folder name
    kIdsSupportFormAddress = 1223,  // the maker's online support form
    kIdsWorking = 1281,           // default caption of the progress dialog
    kIdsAcknowledgements = 1282,  // the About box's thanks to the outside components
    kIdsMakerWebAddress = 1283,   // the maker's web site
    kIdsRecentFileMissing = 1298,  // a recently used file is not there any more
    kIdsDiskSpaceLow = 1305,      // not enough free space for the work folder
    kIdsCannotOpenFile = 51498,   // a chosen file cannot be opened
    kIdsAppTitle = 57344,         // the product name, caption of every message box
    kIdsPathTooLong = 59904,      // a path does not fit the buffer it goes into
    kIdsWorkFolderMissing = 59905,  // the work folder cannot be made
    kIdsPageOpenFailed = 59906,   // an image file given to the program cannot be read
    kIdsTrashFailed = 59907,      // "%sをゴミ箱に移動できませんでした。"
    kIdsAlreadyRunning = 59908,   // " は既に起動しています。" after the application name
    kIdsUnsupportedFile = 59909,  // "このファイルには対応していません。\n\n%s"
    kIdsCommandNotBuilt = 59911,  // a command this version does not carry out yet
    // A later start's word on a file it handed to the running copy, after
    // the application name, with the file's path.
    kIdsHandOverAdded = 59912,
    kIdsHandOverRegistered = 59913,
    kIdsHandOverUnreadable = 59914,
    kIdsHandOverCancelled = 59915,
    kIdsHandOverBusy = 59916,
    kIdsHandOverNotOpened = 59917,
    kIdsHandOverFailed = 59918,  // the running copy could not be reached
    kIdsAttributeForNewAreas = 59919,  // an attribute command changed only what new areas get
    kIdsLanguageForWholePage = 59920,  // a language chosen with no area selected: the page's areas took it
};

// Dialog template ids.
enum DialogId : unsigned {
    kIddDataDelimiting = 153,
    kIddProgShow = 274,
    kIddSelectOtherLanguage = 600,
    kIddAlert = 368,
    kIddJudge = 463,
    kIddWaitMessage = 467,
    kIddJudge2 = 470,
    kIddProgress2 = 606,
    kIddSelDrive = 608,
    kIddAlertWithHelp = 626,
    kIddAbout = 643,
    kIddIpAddress = 657,
    kIddAskFileName = 658,
    kIddInputPage2 = 594,
    kIddPassword = 607,
    kIddOnceMessage = 611,
    kIddAutoScan = 328,
    kIddPageOrder = 200,
    kIddLayoutFont = 505,
    kIddCharClass = 280,
    kIddTrainingChoice = 635,
};

// Menu resource ids.
enum MenuId : unsigned {
    kIdrAutomationMenu = 5,
    kIdrMainMenu = 617,
    kIdrToolBarMenu = 432,  // drop-down menus of toolbar buttons
    kIdrMainKeys = 616,  // accelerator table of the main window
    kIdrFullScreenKeys = 456,  // the main window's keys while it shows the picture full screen
};

// Title of the input-source popup of menu kIdrToolBarMenu.
inline constexpr char kInputSourcePopup[] = "_POPUP_INPUT_";
// Position in menu kIdrToolBarMenu of the popup the main window offers on a
// right click in the full-screen display.
inline constexpr int kFullScreenPopupPosition = 1;

void registerResources();

}  // namespace varnel
