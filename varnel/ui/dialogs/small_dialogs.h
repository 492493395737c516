// Small dialogs of the program: the drive choice of the camera import, the
// password of an encrypted PDF, the transfer address dialog, the name of a
// transferred result and the About box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "afxwin.h"  // for CDialog

namespace varnel {

// Chooses one of the candidate drives (mounted media) of the camera import.
// OK keeps only the chosen entry in the list; without a choice the dialog
// says "ドライブを選択してください。" and stays open.
class CDlgSelDrive : public CDialog {
public:
    CDlgSelDrive(std::vector<std::string>& drives, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::vector<std::string>& m_drives;
};

// The password of an encrypted document being opened; after OK
// m_strPassword holds what was typed.
class CPassWord : public CDialog {
public:
    explicit CPassWord(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_strPassword;
};

// An IPv4 address, the highest byte first ("10.0.0.1" is 0x0A000001); 0 when
// the text is not four numbers of 0 to 255.
uint32_t ParseIpAddress(const char* text);
std::string FormatIpAddress(uint32_t address);
// The chosen address first, then the earlier ones without it, as many as
// capacity holds (the oldest dropped).
std::vector<uint32_t> RecentAddressesAfterChoice(uint32_t chosen, const std::vector<uint32_t>& earlier,
                                                 size_t capacity);

// The address of a tablet on the local network to transfer results to.
class CIpaddressDlg : public CDialog {
public:
    explicit CIpaddressDlg(CWnd* parent = nullptr);
    // list: recent addresses, most recent first, a 0 entry ends it.
    void SetAddressList(uint32_t* list, size_t capacity);
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnAddressChange();
    afx_msg void OnRecentChosen();

    int m_bShowNextTime = 1;

protected:
    DECLARE_MESSAGE_MAP()

private:
    void enableOk();

    uint32_t* m_list = nullptr;
    size_t m_capacity = 0;
};

// "転送ファイル名設定": the name of a result about to be transferred, with
// its extension beside it. The caller proposes m_strName and, after OK,
// takes the name typed (never empty, and without a character that no file
// name holds); Cancel leaves it as it was.
class CAskFileName : public CDialog {
public:
    explicit CAskFileName(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    std::string m_strName;
    std::string m_strExtension;
};

// "Varnel のバージョン情報": product name and special build from the
// program's version resource, the maker's web address and the
// acknowledgements.
class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
};

}  // namespace varnel
