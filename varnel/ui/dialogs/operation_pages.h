// Pages of the operation sheet (recognition, layout, scanner, file reading,
// screen capture), the page of the analysis sheet and the ruby strings box
// the recognition page opens.
// Each edits its value members; the sheet's owner fills them and takes them
// back after OK. The scanner page alone keeps something of its own in the
// profile: the history of image names.
#pragma once

#include <functional>
#include <string>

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
    int m_nMixedLanguages = 1;  // bit flags of the European languages
    int m_nEngineMode = 0;      // the program's recognition engine mode
    // The analysis-settings button: opens the analysis sheet.
    std::function<void()> openAnalysisSettings;

    afx_msg void OnCameraRecog();
    afx_msg void OnErrorAnalysis();
    afx_msg void OnRubyStrings();
    afx_msg void OnAnalysisSettings();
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

    afx_msg void OnModeClicked();
    afx_msg void OnAutoLanguage();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

private:
    void applyRules();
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

    // The characters an image name may not hold.
    static constexpr const char* kForbidden = "\\/:*?\"<>|";

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
    void OnOK() override;

private:
    const SettingsStore* m_profile;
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
