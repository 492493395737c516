// Pages of the operation sheet (continuous processing, cloud monitoring,
// scanner, file reading, screen capture, layout, recognition, file saving),
// the page of the analysis sheet and the ruby strings box the recognition
// page opens.
// Each edits its value members; the sheet's owner fills them and takes them
// back after OK. The scanner and file-saving pages alone keep something of
// their own in the profile: the histories of image and file names.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "afxwin.h"  // for CPropertyPage, CDialog

namespace varnel {

class SettingsStore;

// The three strings recognised ruby is written with.
class CRubyStringsDlg : public CDialog {
public:
    explicit CRubyStringsDlg(CWnd* parent = nullptr);
    CString m_strRubyTarget;
    CString m_strRubyStart;
    CString m_strRubyEnd;

    // The sample line: the three strings around "認識" and its reading.
    static std::string Sample(const std::string& target, const std::string& start, const std::string& end);
    afx_msg void OnStringChanged();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()
};

// "言語設定": the European languages that Japanese recognition with mixed
// European words considers, a bit each (1 English ... 1024 Finnish). An
// empty choice is refused; in the Asian engine mode the boxes only show it.
class CMixedLang : public CDialog {
public:
    explicit CMixedLang(CWnd* parent = nullptr);
    int m_nLanguages = 0;
    int m_nEngineMode = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// "置換リストファイルの選択": the replace-list file that recognition's
// replacement uses, typed into the box or chosen in an open dialog.
class CSelectListSearchFileDlg : public CDialog {
public:
    explicit CSelectListSearchFileDlg(CWnd* parent = nullptr);
    CString m_strPath;

    afx_msg void OnChoose();
    afx_msg void OnPathChanged();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()
};

// "認識": accuracy or speed, ruby, hyphens, figure text, error analysis,
// replace list, camera and photo-mode images.
class CPropPageRecg : public CPropertyPage {
public:
    CPropPageRecg();
    int m_nRubyKind = 0;  // 0 kana, 1 hiragana, 2 katakana
    int m_bKeepLayout = 1;
    int m_bHyphenDelete = 0;
    int m_bTextOnPicture = 0;
    int m_bErrorAnalysis = 0;
    int m_bReplaceList = 0;
    int m_bIgnoreFigureText = 0;
    int m_bTypefaceRecog = 0;
    std::string m_strRubyTarget;
    std::string m_strRubyStart;
    std::string m_strRubyEnd;
    std::string m_strReplaceListFile;
    int m_nEngineLevel = 2;  // 2 accuracy, 1 speed
    int m_bSlantRecog = 0;
    int m_bLowQualityRecog = 0;
    int m_bCameraRecog = 0;
    int m_nMixedLanguages = 1;  // bit flags of the European languages (CMixedLang)
    int m_nEngineMode = 0;      // the program's recognition engine mode
    // The analysis-settings button: opens the analysis sheet.
    std::function<void()> openAnalysisSettings;

    afx_msg void OnCameraRecog();
    afx_msg void OnRubyStrings();
    afx_msg void OnMixedLanguages();
    afx_msg void OnAnalysisSettings();
    afx_msg void OnErrorAnalysis();
    afx_msg void OnReplaceList();
    afx_msg void OnReplaceListFile();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
    DECLARE_MESSAGE_MAP()
};

// "レイアウト": automatic analysis or a stored template, language, indents,
// graph text.
class CPropPageLayout : public CPropertyPage {
public:
    CPropPageLayout();
    int m_nLayoutMode = 0;  // 0 automatic, 1 template matching, 2 a stored template
    int m_nTemplateNumber = 0;
    int m_bIndentBlock = 0;
    int m_bAutoLanguage = 0;
    int m_bColorAreaLayout = 0;
    int m_nEuropeanLanguage = 0;
    int m_bGraphTextAsFigure = 1;
    int m_nEngineMode = 0;
    // The templates of the template store (number and name), and the
    // store's browse dialog starting at a number: the number chosen, or -1.
    std::function<std::vector<std::pair<int, std::string>>()> templateNames;
    std::function<int(int number)> chooseTemplate;

    afx_msg void OnModeClicked();
    afx_msg void OnAutoLanguage();
    afx_msg void OnBrowseTemplates();
    afx_msg void OnTemplateNameChosen();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

private:
    void applyRules();
    void fillTemplateNames();
};

// "スキャナ": names, rotation, straightening, noise and display of scanned pages.
class CPropPageScanner : public CPropertyPage {
public:
    explicit CPropPageScanner(const SettingsStore* profile);
    int m_nReadMode = 0;
    int m_nRotation = 0;
    int m_nDeskew = 0;
    std::string m_strImageName = "スキャナ";
    int m_bAdfContinuous = 0;
    int m_nNoiseRemoval = 0;
    int m_nDisplayScale = 0;
    int m_bAutoColorAdjust = 0;
    int m_bExtractPhoto = 0;
    int m_bColorCorrection = 0;
    int m_bExtractReverse = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
    void OnOK() override;

private:
    const SettingsStore* m_profile;
};

// "連続自動処理": where continuous automatic processing takes its pages from
// and the step it stops after, drawn as a flow of pictures.
class CAutoSetDlg : public CPropertyPage {
public:
    CAutoSetDlg();
    int m_bShowPanel = 0;
    int m_bFromFile = 0;
    int m_bUntilSave = 0;
    int m_bUntilLayout = 0;
    int m_bUntilRecognition = 1;
    int m_bFromScanner = 1;
    int m_bUntilCapture = 0;
    int m_nEngineMode = 0;  // the program's recognition engine mode

    // The pictures of the flow, by resource id. Each control shows one; its
    // widget carries the id in the property "pictureId".
    enum Picture : int {
        kIconStepAfter = 435,
        kIconStepChosen = 436,
        kIconStepBefore = 437,
        kIconSaveNotChosen = 438,
        kBitmapScanner = 439,
        kBitmapFile = 440,
        kBitmapScannerChosen = 441,
        kBitmapFileChosen = 442,
        kBitmapCaptureLayout = 443,
        kBitmapLayoutRecognition = 444,
        kBitmapRecognitionSave = 445,
        kBitmapCaptureLayoutActive = 447,
        kBitmapLayoutRecognitionActive = 448,
        kBitmapRecognitionSaveActive = 449,
    };

    afx_msg void OnFlowClicked();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

private:
    void showPictures();
};

// "ファイル読込": colour, resolution, rotation, straightening, noise, display
// and camera correction of pages read from image files.
class CPropPageFileRD : public CPropertyPage {
public:
    CPropPageFileRD();
    int m_nColorMode = 2;  // 0 black and white, 1 256 colours, 2 full colour
    int m_bCameraCorrection = 0;
    int m_nCameraOptions = 0;  // kCameraColourCorrection | kCameraPaperBorder
    int m_nRotation = 1;       // 0 none, 1 automatic, 2 left 90, 3 right 90, 4 180
    int m_nDeskew = 1;         // 0 none, 1 whole page, 2 two-page spread
    int m_nNoiseRemoval = 0;
    int m_nDisplayScale = 0;
    int m_bEnlarge = 0;
    int m_bAutoColorAdjust = 0;
    int m_bExtractInverted = 1;
    int m_bExtractPhotos = 0;
    int m_bShakeCorrection = 0;
    int m_nDpi = 400;          // 200, 300, 400 or 600

    static constexpr int kCameraColourCorrection = 0x01;
    static constexpr int kCameraPaperBorder = 0x10;

    // The resolution list's entry of a stored resolution, and back: the
    // list holds 200, 300, 400 and 600, and anything else stands as 400.
    static int DpiEntry(int dpi);
    static int DpiOfEntry(int entry);

    afx_msg void OnCameraCorrection();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()
};

// "画面読込": whether a captured area is read as an image or recognised at
// once, and where it goes.
class CPropPageDispCapture : public CPropertyPage {
public:
    CPropPageDispCapture();
    int m_nCaptureMode = 0;    // 0 as an image, 1 recognised as text
    int m_nCaptureTarget = 0;  // 0 window, 1 clipboard, 2 Word, 3 Excel
    int m_bEnlarge = 1;
    int m_nEngineMode = 0;     // the program's recognition engine mode
    // Whether the word processor and the spreadsheet can be pasted into as
    // send-to targets of recognised text.
    bool m_bWordAvailable = false;
    bool m_bExcelAvailable = false;

    afx_msg void OnModeClicked();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

private:
    void applyTargetRules();
};

// "ファイル保存": whether and how continuous processing saves its results.
class CPropPageFileSV : public CPropertyPage {
public:
    explicit CPropPageFileSV(const SettingsStore* profile);
    int m_nSaveMode = 0;  // 0 by hand, 1 automatically
    std::string m_strFileName = "TEXT";
    int m_nFileNaming = 0;  // 0 per image, 1 numbered, 2 one file, 3 first text line
    std::string m_strFolder;
    int m_nFileKind = 1;  // a FileKind, -1 when none is chosen
    int m_nTextAreaNumber = 1;
    int m_nEngineMode = 0;  // the program's recognition engine mode
    // Whether the PDF printer is installed, asked each time it matters.
    std::function<bool()> pdfPrinterFound = [] { return false; };

    afx_msg void OnSaveModeClicked();
    afx_msg void OnNamingClicked();
    afx_msg void OnFileKindChanged();
    afx_msg void OnChangeFolder();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()

private:
    void applyNamingRule();
    const SettingsStore* m_profile;
};

// "クラウド監視": which cloud service's folder is watched, what its images
// become, and how the window behaves while watching.
class CCloudWatch : public CPropertyPage {
public:
    CCloudWatch();
    int m_bMinimizeAtStart = 1;
    int m_bMinimizeToTray = 1;
    int m_bShowPanelAtStart = 1;
    int m_bWriteLog = 0;
    int m_bPdfInput = 1;
    int m_nCloudId = -1;  // 1, 2 or 4; -1 none
    int m_nFileKind = 11;
    std::string m_strInputFolder;
    std::string m_strOutputFolder;
    int m_bCameraImages = 0;

    // The services whose plug-in is loaded, and the local folder of one by
    // its name; the program's name that the folders are made of.
    std::vector<int> m_loadedServices;
    std::function<std::string(const char*)> serviceFolder;
    std::string m_strProgramName;
    // The watch log: shown in the desktop's program, cleared (true when it was).
    std::function<void()> showLog;
    std::function<bool()> clearLog;

    afx_msg void OnCloudChanged();
    afx_msg void OnFileKindChanged();
    afx_msg void OnShowLog();
    afx_msg void OnClearLog();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

private:
    void computeFolders();
};

// "解析": sentence delimiters, English analysis mode, colours.
class CPropPageKaiseki : public CPropertyPage {
public:
    CPropPageKaiseki();
    int m_bDelimPeriod = 0;
    int m_bDelimFullStop = 0;
    int m_bDelimQuestion = 0;
    int m_bDelimSpace = 0;
    int m_bDelimExclamation = 0;
    int m_bDelimNewLine = 0;
    CString m_strDelimOther;
    int m_bEnglishInteractive = 0;
    int m_bEnglishBatch = 0;
    int m_bEnglishBatchReplace = 0;
    int m_nErrorColor = 0;
    int m_nNormalColor = 2;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};

}  // namespace varnel
