/*
 * Runs three pages of the environment sheet, for the bar colours, the event sounds and the
 * remaining general settings, and decides whether a folder may become the user data folder. Each
 * page is laid out by a static template. Its OnInitDialog fills the lists before the base call,
 * which lets DoDataExchange select by index, and adjusts the other controls after it. Handlers
 * write list choices, wave files and the folder into the page's members at once, while the check
 * boxes reach theirs through DoDataExchange. The sound page passes its changes through showEvent()
 * and applyRules(), so that name, buttons and selection agree.
 */
#include "ui/dialogs/general_pages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QStorageInfo>
#include <QString>
#include <array>

#include "base/vocabulary.h"  // for kAsianEngineMode
#include "msgbox.h"                      // for win::messageBoxUtf8
#include "ui/color_ref.h"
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

// The folder field is read-only, so a new path comes in through the button alone and passes the
// checks of OnChangeFolder().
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

// Works on the text of the path: "/home/u/data//" and "/home/u/x/../data" both become
// "/home/u/data", so that two spellings can be compared.
QString cleaned(const std::string& path) { return QDir::cleanPath(QString::fromStdString(path)); }

// ---- 全般::ウィンドウの配色 ---------------------------------------------------

enum ThemeControl : UINT {
    kIdcScheme = 1761,
    kIdcSchemeSample = 1762,
};

const DialogItemTemplate kThemeItems[] = {
    {WC_STATIC, kLabel, "配色(&C):", kChild | SS_LEFT, 7, 9, 50, 8},
    {WC_COMBOBOX, kIdcScheme, "", kCombo, 60, 7, 130, 120},
    {WC_STATIC, kIdcSchemeSample, "", kChild | SS_CENTER | SS_NOPREFIX, 7, 28, 183, 40},
};
const DialogTemplate kTheme = {kPageStyle, "全般::ウィンドウの配色", kPageFont, 9, 0, 0, 280, 152, kThemeItems};

// The sample stands this many pixels inside its frame on every side.
constexpr int kSampleInset = 2;

// ---- 全般::サウンド -----------------------------------------------------------

enum SoundControl : UINT {
    kIdcSoundEvent = 1510,
    kIdcSoundEnabled = 1511,
    kIdcSoundName = 1512,
    kIdcSoundBrowse = 1513,
    kIdcNoSound = 1514,
    kIdcSoundTest = 1515,
};

const DialogItemTemplate kSoundItems[] = {
    {WC_BUTTON, kIdcSoundEnabled, "サウンドを有効にする(&E)", kCheck, 7, 7, 200, 10},
    {WC_STATIC, kLabel, "音を鳴らす場面(&V):", kChild | SS_LEFT, 14, 26, 80, 8},
    {WC_COMBOBOX, kIdcSoundEvent, "", kCombo, 100, 24, 140, 100},
    {WC_STATIC, kLabel, "サウンド名:", kChild | SS_LEFT, 14, 46, 80, 8},
    {WC_EDIT, kIdcSoundName, "", kEdit | ES_READONLY, 100, 44, 140, 12},
    {WC_BUTTON, kIdcSoundBrowse, "参照(&B)...", kPush, 100, 62, 60, 14},
    {WC_BUTTON, kIdcNoSound, "サウンドなし(&D)", kPush, 166, 62, 74, 14},
    {WC_BUTTON, kIdcSoundTest, "サウンドのテスト", kPush, 100, 82, 74, 14},
};
const DialogTemplate kSound = {kPageStyle, "全般::サウンド", kPageFont, 9, 0, 0, 280, 152, kSoundItems};

// Stands in the name field for an event without a file; the event itself keeps an empty waveFile.
constexpr const char* kNoSoundName = "(なし)";
// Where the sound file dialog starts: the system's sounds, when it has them.
constexpr const char* kSystemSoundFolder = "/usr/share/sounds";

}  // namespace

// The tests run from the path text to the file system, and the first that fits gives the message.
// The messages are string literals, so the caller has nothing to free. The slash added to the
// current path keeps neighbours apart: with "/home/u/work" as the current folder, "/home/u/work/a"
// is refused here but "/home/u/work2" is not.
const char* UserDataFolderRefusal(const std::string& current, const std::string& chosen) {
    const QString from = cleaned(current), to = cleaned(chosen);
    // A folder inside the current one would be copied into itself.
    if (to.startsWith(from + QLatin1Char('/'))) return "現在のフォルダの下位フォルダに作業フォルダを設定することはできません。";
    // Looks up the volume that holds the path. If the path is that volume's own root it is
    // refused: with a disk mounted at "/mnt/usb", that folder fails and "/mnt/usb/work" goes on to
    // the next test.
    const QStorageInfo storage(to);
    if (to == QLatin1String("/") || (storage.isValid() && QDir::cleanPath(storage.rootPath()) == to))
        return "ドライブの直下に作業フォルダを設定することはできません。";
    if (storage.isValid()) {
        // The type must equal an entry of the list in full, which is why "nfs4" stands there
        // beside "nfs".
        const QByteArray type = storage.fileSystemType();
        for (const char* network : kNetworkFileSystems)
            if (type == network) return "新しい作業フォルダはローカルディスクに指定してください。";
    }
    return nullptr;
}

// ---- CPropPageWindowTheme -----------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropPageWindowTheme, CPropertyPage)
    ON_CBN_SELCHANGE(kIdcScheme, OnSchemeChosen)
END_MESSAGE_MAP()

CPropPageWindowTheme::CPropPageWindowTheme()
    : CPropertyPage(kTheme, "::/環境設定パネル/「ウインドウの配色」（環境設定パネル）.htm") {}

void CPropPageWindowTheme::DoDataExchange(CDataExchange* pDX) { DDX_CBIndex(pDX, kIdcScheme, m_nColorScheme); }

// The names go in before the base call, because DDX_CBIndex can select m_nColorScheme only in a
// filled list. The sample comes last, when the member and the label are ready.
BOOL CPropPageWindowTheme::OnInitDialog() {
    if (auto* list = static_cast<CComboBox*>(GetDlgItem(kIdcScheme))) {
        list->ResetContent();
        for (const ColorSchemeChoice& scheme : m_schemes) list->AddString(scheme.name.c_str());
    }
    CPropertyPage::OnInitDialog();
    drawSample();
    return TRUE;
}

// Takes the choice into the member at once, since drawSample() reads the member and not the list.
void CPropPageWindowTheme::OnSchemeChosen() {
    if (const auto* list = static_cast<CComboBox*>(GetDlgItem(kIdcScheme))) m_nColorScheme = list->GetCurSel();
    drawSample();
}

// The chosen scheme's gradient (one colour when both are the same) with
// "カラー サンプル" over it.
void CPropPageWindowTheme::drawSample() {
    CWnd* item = GetDlgItem(kIdcSchemeSample);
    auto* label = item != nullptr ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    // Without a label, or with an index outside the list such as -1 for no selection, the sample
    // stays as it is.
    if (label == nullptr || m_nColorScheme < 0 || m_nColorScheme >= static_cast<int>(m_schemes.size())) return;
    const ColorSchemeChoice& scheme = m_schemes[static_cast<size_t>(m_nColorScheme)];
    // A label without a size gives a null pixmap, which cannot be painted on.
    QPixmap sample(label->size());
    if (sample.isNull()) return;
    // A new pixmap has undefined content; this fill also shows as the margin around the gradient.
    sample.fill(label->palette().color(QPalette::Window));
    QPainter painter(&sample);
    // A label of 100 by 40 leaves an inner area of 96 by 36, starting at (2, 2).
    const QRect inner = sample.rect().adjusted(kSampleInset, kSampleInset, -kSampleInset, -kSampleInset);
    // Both points have the same x, so the colour runs from start at the top to end at the bottom.
    QLinearGradient gradient(inner.topLeft(), inner.bottomLeft());
    gradient.setColorAt(0, QColorOfColorRef(scheme.start));
    gradient.setColorAt(1, QColorOfColorRef(scheme.end));
    painter.fillRect(inner, gradient);
    painter.setPen(label->palette().color(QPalette::WindowText));
    painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("カラー サンプル"));
    // Painting has to be finished before the label takes the pixmap.
    painter.end();
    label->setPixmap(sample);
}

// ---- CPropPageSoundEvent ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropPageSoundEvent, CPropertyPage)
    ON_BN_CLICKED(kIdcSoundEnabled, OnEnabledClicked)
    ON_CBN_SELCHANGE(kIdcSoundEvent, OnEventChosen)
    ON_BN_CLICKED(kIdcSoundBrowse, OnBrowse)
    ON_BN_CLICKED(kIdcNoSound, OnNoSound)
    ON_BN_CLICKED(kIdcSoundTest, OnTest)
END_MESSAGE_MAP()

CPropPageSoundEvent::CPropPageSoundEvent()
    : CPropertyPage(kSound, "::/環境設定パネル/「サウンド」（環境設定パネル）.htm") {}

// Just the master switch is exchanged here; the handlers edit the wave files directly in m_sounds.
void CPropPageSoundEvent::DoDataExchange(CDataExchange* pDX) { DDX_Check(pDX, kIdcSoundEnabled, m_bSoundEnabled); }

BOOL CPropPageSoundEvent::OnInitDialog() {
    if (auto* list = static_cast<CComboBox*>(GetDlgItem(kIdcSoundEvent))) {
        list->ResetContent();
        for (const SoundEventSetting& sound : m_sounds) list->AddString(sound.name.c_str());
        // Starts on the first event, or on no selection when there are no events.
        list->SetCurSel(m_sounds.empty() ? -1 : 0);
    }
    CPropertyPage::OnInitDialog();
    // Has to follow the base call: applyRules() reads the check box on the screen, which gets its
    // state from m_bSoundEnabled there.
    showEvent();
    // Calling an empty std::function would throw, so it is tested first; an unset hasSoundDevice
    // counts as no device and locks the switch.
    EnableItem(*this, kIdcSoundEnabled, hasSoundDevice && hasSoundDevice());
    return TRUE;
}

// The list position is used as index into m_sounds, so both must keep the same order. The result
// points into the vector and must not be kept across a change of its size; it is null when nothing
// is selected.
SoundEventSetting* CPropPageSoundEvent::selectedEvent() {
    const auto* list = static_cast<CComboBox*>(GetDlgItem(kIdcSoundEvent));
    const int at = list != nullptr ? list->GetCurSel() : -1;
    return at >= 0 && at < static_cast<int>(m_sounds.size()) ? &m_sounds[static_cast<size_t>(at)] : nullptr;
}

void CPropPageSoundEvent::showEvent() {
    const SoundEventSetting* sound = selectedEvent();
    const bool hasFile = sound != nullptr && !sound->waveFile.empty();
    // Shows the file name without its folder, "ding.wav" for "/usr/share/sounds/ding.wav". The
    // temporary string lives until the call ends, so its c_str() is valid for that long.
    SetDlgItemText(kIdcSoundName,
                   hasFile ? QFileInfo(QString::fromStdString(sound->waveFile)).fileName().toStdString().c_str()
                           : kNoSoundName);
    applyRules();
}

// Follows the check box rather than m_bSoundEnabled, which a click has not yet updated. The test
// button also needs a selected event with a file.
void CPropPageSoundEvent::applyRules() {
    const bool on = IsDlgButtonChecked(kIdcSoundEnabled) == BST_CHECKED;
    for (const int id : {kIdcSoundEvent, kIdcSoundName, kIdcSoundBrowse, kIdcNoSound}) EnableItem(*this, id, on);
    const SoundEventSetting* sound = selectedEvent();
    EnableItem(*this, kIdcSoundTest, on && sound != nullptr && !sound->waveFile.empty());
}

void CPropPageSoundEvent::OnEnabledClicked() { applyRules(); }

void CPropPageSoundEvent::OnEventChosen() { showEvent(); }

void CPropPageSoundEvent::OnBrowse() {
    SoundEventSetting* sound = selectedEvent();
    if (sound == nullptr) return;
    // Starts in the folder of the event's present file, else in the system's sounds, else in the
    // home folder.
    const QString start = !sound->waveFile.empty() ? QFileInfo(QString::fromStdString(sound->waveFile)).absolutePath()
                          : QDir(QString::fromLatin1(kSystemSoundFolder)).exists() ? QString::fromLatin1(kSystemSoundFolder)
                                                                                   : QDir::homePath();
    const QString chosen = QFileDialog::getOpenFileName(widget(), QStringLiteral("サウンド指定"), start,
                                                        QStringLiteral("サウンド (*.wav)"));
    // An empty name means the user cancelled, and the event keeps its file.
    if (chosen.isEmpty()) return;
    sound->waveFile = chosen.toStdString();
    // Updates the test button as well as the name, since the event may have had no file before.
    showEvent();
}

void CPropPageSoundEvent::OnNoSound() {
    if (SoundEventSetting* sound = selectedEvent()) sound->waveFile.clear();
    showEvent();
}

void CPropPageSoundEvent::OnTest() {
    const SoundEventSetting* sound = selectedEvent();
    if (sound != nullptr && !sound->waveFile.empty() && playFile) playFile(sound->waveFile);
}

// ---- CPropPageOthers ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropPageOthers, CPropertyPage)
    ON_BN_CLICKED(kIdcChangeFolder, OnChangeFolder)
END_MESSAGE_MAP()

CPropPageOthers::CPropPageOthers() : CPropertyPage(kOthers, "::/環境設定パネル/「その他」（環境設定パネル）.htm") {}

BOOL CPropPageOthers::OnInitDialog() {
    // The order is the meaning of m_nSearchEngine, so position 1 must stay "goo"; a change here
    // would shift stored choices.
    FillList(*this, kIdcSearchEngine, {"Yahoo! JAPAN", "goo", "infoseek", "Google"});
    CPropertyPage::OnInitDialog();
    SetDlgItemText(kIdcFolder, m_strUserDataFolder.c_str());
    // A disabled box still shows its member's value, so the setting is visible even where it
    // cannot be changed.
    EnableItem(*this, kIdcPopupAttrBar, m_nEngineMode != kAsianEngineMode);
    EnableItem(*this, kIdcAutoLearn, m_nEngineMode != kAsianEngineMode);
    EnableItem(*this, kIdcRestoreWorkState, !m_bAutomation);
    EnableItem(*this, kIdcUpdateCheck, m_bCanCheckUpdate);
    EnableItem(*this, kIdcChangeFolder, !m_bPagesLoaded);
    return TRUE;
}

// The folder is not exchanged here: OnInitDialog shows it and OnChangeFolder() updates member and
// field together.
void CPropPageOthers::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, kIdcPopupAttrBar, m_bPopupAttrBar);
    DDX_Check(pDX, kIdcAutoLearn, m_bAutoLearnCandidate);
    DDX_Check(pDX, kIdcRestoreWorkState, m_bRestoreWorkState);
    DDX_CBIndex(pDX, kIdcSearchEngine, m_nSearchEngine);
    DDX_Check(pDX, kIdcUpdateCheck, m_bUpdateCheckAtStart);
}

void CPropPageOthers::OnChangeFolder() {
    char chosen[MAX_PATH] = {};
    // The browser starts from the path without trailing slashes, "/home/u/data" for
    // "/home/u/data/"; the size test keeps a bare "/" from becoming empty.
    std::string start = m_strUserDataFolder;
    while (start.size() > 1 && start.back() == '/') start.pop_back();
    if (AfxBrowseForFolder(GetSafeHwnd(), "新しい作業フォルダを指定して下さい。", nullptr, start.c_str(), chosen,
                           sizeof chosen) != kFolderChosen)
        return;
    // Picking the present folder again ends quietly, before the refusal test can show a message.
    if (cleaned(chosen).compare(cleaned(m_strUserDataFolder), Qt::CaseInsensitive) == 0) return;
    if (const char* refusal = UserDataFolderRefusal(m_strUserDataFolder, chosen)) {
        win::messageBoxUtf8(GetSafeHwnd(), refusal, "Varnel", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Changes just the page's value and its display; no files are moved here.
    m_strUserDataFolder = chosen;
    SetDlgItemText(kIdcFolder, chosen);
}

}  // namespace varnel
