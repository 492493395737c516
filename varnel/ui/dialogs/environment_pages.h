// Pages of the environment sheet: how PDF pages are read, which symbols come
// out half-width, the quality of figure images, what a drop of recognised
// text carries, and how results go to Word, Excel, 一太郎 and EPUB. Each
// page edits its value members only; the sheet's owner fills them before
// the sheet opens and takes them back after OK.
#pragma once

#include <array>
#include <string>

#include "afxwin.h"  // for CPropertyPage
#include "ui/dialogs/pdf_password_dialogs.h"

namespace varnel {

// "読込::PDF": the resolution PDF pages are rendered at.
class CPropPageReadPDF : public CPropertyPage {
public:
    CPropPageReadPDF();
    int m_nReadDpi = 400;  // 200, 300 or 400

    // The list position shown for a stored resolution, and the resolution a
    // position stands for.
    static int PositionOfDpi(int dpi);
    static int DpiOfPosition(int position);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};

// "認識::半角文字出力": the master switch and one flag per symbol.
class CPropPageHanSet : public CPropertyPage {
public:
    static constexpr int kFlags = 39;
    CPropPageHanSet();
    std::array<int, kFlags> m_bHalfWidthFlags{};
    bool m_bAsianMode = false;  // the Asian-language engine mode: nothing can change

    // The control of each flag, in flag order.
    static int ControlOfFlag(int flag);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};

// "保存･転送::PDF": tagged PDF, the author field, and the passwords and
// permissions of saved PDF files. A new password is asked for a second
// time before the page is left.
class CPropPageSavePDF : public CPropertyPage {
public:
    CPropPageSavePDF();
    int m_bTaggedPdf = 0;
    int m_bAuthorFromUser = 0;
    PdfSecuritySettings m_security;
    int m_bForgetPasswords = 1;
    bool m_bAsianMode = false;  // the Asian-language engine writes no tagged PDF

    afx_msg void OnOpenPasswordClicked();
    afx_msg void OnPermissionsClicked();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()

private:
    // The checks of one password on leaving the page; false keeps the page.
    bool acceptOpenPassword();
    bool acceptPermissionsPassword();
    void refuse(const char* message, int control);
    // The passwords the page was last accepted with.
    std::string m_acceptedOpen;
    std::string m_acceptedPermissions;
};

// "保存･転送::図領域の画像": one slider for quality and resolution together.
class CPropPageSaveOcrImage : public CPropertyPage {
public:
    CPropPageSaveOcrImage();
    int m_nImageDpi = 192;
    int m_nImageQuality = 30;

protected:
    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
};

// "認識::ﾄﾞﾗｯｸﾞ＆ﾄﾞﾛｯﾌﾟ認識": text only or RTF, and the RTF's detail.
class CPropPageDragDrop : public CPropertyPage {
public:
    CPropPageDragDrop();
    int m_nRtfDetail = -1;  // 0 character sizes only, 1 with positions
    int m_nOutputKind = -1;  // 0 text only, 1 RTF
    afx_msg void OnKindClicked();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()
};

// "保存･転送::Word".
class CPropPageForwardToWord : public CPropertyPage {
public:
    CPropPageForwardToWord();
    int m_nImageTransfer = 1;  // 0 none, 1 figure areas, 2 background
    int m_bNewDocument = 1;
    int m_nSpreadSplit = 0;    // 0 none, 1 horizontal writing, 2 vertical writing
    int m_bTextColor = 1;
    int m_bCenterOnPaper = 1;
    int m_nOutputFormat = 0;   // 0 layout, 1 columns, 2 text

    // The stored "DDEOptWdRTF" and the list position, both ways.
    static int PositionOfStoredFormat(int stored);
    static int StoredFormatOfPosition(int position);

    afx_msg void OnNewDocument();
    afx_msg void OnFormatChosen();
    afx_msg void OnSpreadChosen();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

private:
    void applyRules();
};

// "保存･転送::Excel".
class CPropPageForwardToExcel : public CPropertyPage {
public:
    CPropPageForwardToExcel();
    int m_bLayoutTransfer = 1;
    int m_bTransferImages = 1;
    int m_bTablesOnly = 0;
    int m_bNumbersAsValues = 0;
    int m_bTextColor = 1;
    int m_bCellBackground = 1;
    int m_nEngineMode = 0;  // numbers as values only in the Japanese engine mode
    afx_msg void OnLayoutTransfer();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

private:
    void applyRules();
};

// "保存･転送::一太郎".
class CPropPageForwardToTaro : public CPropertyPage {
public:
    CPropPageForwardToTaro();
    int m_bTextOnly = 0;
    int m_nImageTransfer = 1;
    int m_nSpreadSplit = 0;
    bool m_bAsianMode = false;
    afx_msg void OnTextOnly();
    afx_msg void OnSpreadChosen();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

private:
    void applyRules();
};

// "保存･転送::クラウド・タブレット": the file kind sent to each cloud
// service and to a tablet, and how the sent files are named.
class CPropPageForwardToCloud : public CPropertyPage {
public:
    static constexpr int kBaseNameBytes = 20;  // Shift-JIS bytes of the fixed name
    CPropPageForwardToCloud();
    int m_nEvernoteKind = 15;
    int m_nSugarSyncKind = 15;
    int m_nDropboxKind = 15;
    int m_nSkyDriveKind = 15;
    int m_nTabletKind = 15;
    std::string m_strBaseName = "Vnl";
    int m_nFileNaming = 0;  // 0 the image's name, 1 asked at the transfer, 2 fixed name and time
    // Which services' plug-ins are loaded: a service without one keeps its
    // kind and its list is disabled.
    bool m_bEvernoteLoaded = false;
    bool m_bSugarSyncLoaded = false;
    bool m_bDropboxLoaded = false;
    bool m_bSkyDriveLoaded = false;

    afx_msg void OnNamingChosen();
    afx_msg void OnBaseNameChanged();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

private:
    std::string m_acceptedBaseName;  // the fixed name as last typed within its limit
};

// "保存･転送::電子書籍(Epub3)".
class CPropPageForwardToEpub3 : public CPropertyPage {
public:
    CPropPageForwardToEpub3();
    int m_nFontSize = 0;   // list position: large, medium, small
    int m_nLinePitch = 0;  // passes through (its list is hidden)
    int m_bFixedFontSize = 0;

    // The stored "EpubFontSize" (points) and the list position, both ways.
    static int PositionOfFontSize(int points);
    static int FontSizeOfPosition(int position);

    afx_msg void OnFixedFontSize();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

private:
    void applyRules();
};

// The image-transfer list of the Word and 一太郎 pages: "なし" and "図領域",
// and "背景" only when background is allowed; a member asking for a
// background that is not offered becomes the figure areas. Selects the
// member's position.
void FillImageTransferList(CWnd& page, int listId, bool backgroundAllowed, int& member);

}  // namespace varnel
