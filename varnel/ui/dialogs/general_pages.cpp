#include "ui/dialogs/general_pages.h"

#include <QDir>
#include <QStorageInfo>
#include <QString>
#include <array>

#include "base/vocabulary.h"  // for kAsianEngineMode
#include "msgbox.h"                      // for win::messageBoxUtf8
#include "ui/dialogs/settings_page_helpers.h"
#include "folderbrowser.h"

namespace varnel {
namespace {

using namespace settings_pages;

enum OthersControl : UINT {
    kIdcRestoreWorkState = 1126,
    kIdcAutoLearn = 1564,
    kIdcPopupAttrBar = 1566,
    kIdcSearchEngine = 1676,
    kIdcUpdateCheck = 1876,
    kIdcChangeFolder = 1931,
    kIdcFolder = 1932,
};

const DialogItemTemplate kOthersItems[] = {
    {WC_BUTTON, kIdcPopupAttrBar, "認識属性ツールバーをポップアップ表示する(&P)", kCheck, 7, 7, 260, 10},
    {WC_BUTTON, kIdcAutoLearn, "候補文字からの修正後、学習辞書へ自動登録する(&S)", kCheck, 7, 21, 260, 10},
    {WC_BUTTON, kIdcRestoreWorkState, "起動時に前回の作業状態を復元する(&R)", kCheck, 7, 35, 260, 10},
    {WC_STATIC, kLabel, "利用するサーチエンジン(&W):", kChild | SS_LEFT, 7, 52, 110, 8},
    {WC_COMBOBOX, kIdcSearchEngine, "", kCombo, 120, 50, 90, 60},
    {WC_BUTTON, kIdcUpdateCheck, "起動時にアップデータの更新をチェックする(&U)", kCheck, 7, 68, 260, 10},
    {WC_BUTTON, kLabel, "作業フォルダ", kChild | BS_GROUPBOX, 7, 84, 265, 62},
    {WC_EDIT, kIdcFolder, "", kEdit | ES_READONLY, 14, 97, 190, 12},
    {WC_BUTTON, kIdcChangeFolder, "変更...(&F)", kPush, 210, 96, 55, 14},
    {WC_STATIC, kLabel, "作業フォルダを変更後、Varnelを再起動する\n必要があります", kChild | SS_LEFT, 14, 116, 250, 20},
};
const DialogTemplate kOthers = {kPageStyle, "全般::その他", kPageFont, 9, 0, 0, 280, 152, kOthersItems};


// File systems of other computers: the user data folder stays on this one.
constexpr std::array<const char*, 8> kNetworkFileSystems = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs",
                                                             "9p", "afs"};

QString cleaned(const std::string& path) { return QDir::cleanPath(QString::fromStdString(path)); }

}  // namespace

const char* UserDataFolderRefusal(const std::string& current, const std::string& chosen) {
    const QString from = cleaned(current), to = cleaned(chosen);
    // A folder inside the current one would be copied into itself.
    if (to.startsWith(from + QLatin1Char('/'))) return "現在のフォルダの下位フォルダに作業フォルダを設定することはできません。";
    const QStorageInfo storage(to);
    if (to == QLatin1String("/") || (storage.isValid() && QDir::cleanPath(storage.rootPath()) == to))
        return "ドライブの直下に作業フォルダを設定することはできません。";
    if (storage.isValid()) {
        const QByteArray type = storage.fileSystemType();
        for (const char* network : kNetworkFileSystems)
            if (type == network) return "新しい作業フォルダはローカルディスクに指定してください。";
    }
    return nullptr;
}

BEGIN_MESSAGE_MAP(CPropPageOthers, CPropertyPage)
    ON_BN_CLICKED(kIdcChangeFolder, OnChangeFolder)
END_MESSAGE_MAP()

CPropPageOthers::CPropPageOthers() : CPropertyPage(kOthers, "::/環境設定パネル/「その他」（環境設定パネル）.htm") {}

BOOL CPropPageOthers::OnInitDialog() {
    FillList(*this, kIdcSearchEngine, {"Yahoo! JAPAN", "goo", "infoseek", "Google"});
    CPropertyPage::OnInitDialog();
    SetDlgItemText(kIdcFolder, m_strUserDataFolder.c_str());
    EnableItem(*this, kIdcPopupAttrBar, m_nEngineMode != kAsianEngineMode);
    EnableItem(*this, kIdcAutoLearn, m_nEngineMode != kAsianEngineMode);
    EnableItem(*this, kIdcRestoreWorkState, !m_bAutomation);
    EnableItem(*this, kIdcUpdateCheck, m_bCanCheckUpdate);
    EnableItem(*this, kIdcChangeFolder, !m_bPagesLoaded);
    return TRUE;
}

void CPropPageOthers::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, kIdcPopupAttrBar, m_bPopupAttrBar);
    DDX_Check(pDX, kIdcAutoLearn, m_bAutoLearnCandidate);
    DDX_Check(pDX, kIdcRestoreWorkState, m_bRestoreWorkState);
    DDX_CBIndex(pDX, kIdcSearchEngine, m_nSearchEngine);
    DDX_Check(pDX, kIdcUpdateCheck, m_bUpdateCheckAtStart);
}

void CPropPageOthers::OnChangeFolder() {
    char chosen[MAX_PATH] = {};
    std::string start = m_strUserDataFolder;
    while (start.size() > 1 && start.back() == '/') start.pop_back();
    if (AfxBrowseForFolder(GetSafeHwnd(), "新しい作業フォルダを指定して下さい。", nullptr, start.c_str(), chosen,
                           sizeof chosen) != kFolderChosen)
        return;
    if (cleaned(chosen).compare(cleaned(m_strUserDataFolder), Qt::CaseInsensitive) == 0) return;
    if (const char* refusal = UserDataFolderRefusal(m_strUserDataFolder, chosen)) {
        win::messageBoxUtf8(GetSafeHwnd(), refusal, "Varnel", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_strUserDataFolder = chosen;
    SetDlgItemText(kIdcFolder, chosen);
}

}  // namespace varnel
