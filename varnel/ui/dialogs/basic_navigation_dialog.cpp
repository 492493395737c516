/*
 * Builds the basic navigation window and ties its four radio groups to one profile key per target
 * and option, so the choices live in the settings profile and the window itself holds just the
 * current target. RunModal sets the target, loads its stored values into the buttons and runs the
 * dialog. A click writes its value back at once, so leaving with Cancel does not undo it. The same
 * target and its stored options then decide the extension and path that GetSaveFileName returns.
 */
#include "ui/dialogs/basic_navigation_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <climits>

#include "base/file_helpers.h"  // for MakeUniqueFileName
#include "base/settings_profile.h"
#include "ui/navi_radio.h"

namespace varnel {
namespace {

constexpr char kSection[] = "YNaviSettings";
// The window's size in pixels, without its caption.
constexpr int kWindowWidth = 777;
constexpr int kWindowHeight = 504;
// The stem of a result saved on the desktop.
constexpr char kDesktopStem[] = "/Varnel";
constexpr char kInitialName[] = "Untitled";

// Profile key stems by target (index 1..4) and key endings by option.
const char* const kTargetKeys[] = {"", "Word", "Excel", "Taro", "PDF"};
// Indexed by Option, so the order must stay that of the enum and of kGroups; otherwise a group
// would read and write another option's key.
const char* const kOptionKeys[] = {"Input", "Language", "LayoutMode", "TransferMode"};
const char* const kTargetTitles[] = {"", "Word文書", "Excel形式", "一太郎文書", "PDF形式"};

// The value is both the button's id in its group and the number stored in the profile. A null text
// marks an unused slot, as in groups with two choices.
struct Choice {
    const char* text;
    int value;
};
struct OptionGroup {
    const char* title;
    Choice choices[3];
};
const OptionGroup kGroups[] = {
    {"原稿の読み込み",
     {{"スキャナから読み込む(&S)", CYNavi2Dlg::kInputScanner}, {"画像ファイルを開く(&F)", CYNavi2Dlg::kInputFiles}, {}}},
    {"認識する言語",
     {{"日本語(&J)", CYNavi2Dlg::kJapanese},
      {"英語(&E)", CYNavi2Dlg::kEnglish},
      {"日本語(英語混在)(&M)", CYNavi2Dlg::kJapaneseMixed}}},
    {"レイアウト", {{"レイアウトを保持する(&L)", 1}, {"レイアウトを保持しない(&N)", 0}, {}}},
    {"変換結果",
     {{"アプリケーションに転送する(&A)", CYNavi2Dlg::kTransferToApplication},
      {"デスクトップに保存する(&D)", CYNavi2Dlg::kSaveOnDesktop},
      {"名前を付けて保存する(&V)", CYNavi2Dlg::kSaveUnderChosenName}}},
};

// Guards the tables indexed by target: kNone would give a key without a stem, and a number above
// kPdf would read past their end.
bool validTarget(int target) { return target >= CYNavi2Dlg::kWord && target <= CYNavi2Dlg::kPdf; }

// Target 2 with option 2 gives "ExcelLayoutMode". The target must have passed validTarget.
std::string profileKey(int target, int option) { return std::string(kTargetKeys[target]) + kOptionKeys[option]; }

}  // namespace

CYNavi2Dlg::CYNavi2Dlg(SettingsProfile& settings, QWidget* parent) : QDialog(parent), m_settings(settings) {
    setWindowTitle(QStringLiteral("基本ナビ"));
    setFixedSize(kWindowWidth, kWindowHeight);
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel;
    layout->addWidget(m_title);
    for (int g = 0; g < 4; ++g) {
        auto* box = new QGroupBox(QString::fromUtf8(kGroups[g].title));
        auto* boxLayout = new QVBoxLayout(box);
        m_groups[g] = new QButtonGroup(box);
        for (const Choice& choice : kGroups[g].choices) {
            if (!choice.text) continue;
            auto* button = new CNaviRadio(QString::fromUtf8(choice.text));
            m_groups[g]->addButton(button, choice.value);
            boxLayout->addWidget(button);
        }
        // Each click keeps its value for the target at once.
        connect(m_groups[g], &QButtonGroup::idClicked, this,
                [this, g](int value) { setOption(static_cast<Option>(g), value); });
        layout->addWidget(box);
    }
    auto* buttons = new QDialogButtonBox;
    QPushButton* run = buttons->addButton(QStringLiteral("実行"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("終了"), QDialogButtonBox::RejectRole);
    run->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Without a valid target each option reads as 1 and the profile is not touched; setOption likewise
// drops the value.
int CYNavi2Dlg::option(Option which) const {
    if (!validTarget(m_target)) return 1;
    return m_settings.intValue(kSection, profileKey(m_target, which).c_str());
}

void CYNavi2Dlg::setOption(Option which, int value) {
    if (validTarget(m_target)) m_settings.setIntValue(kSection, profileKey(m_target, which).c_str(), value);
}

// Needs a valid m_target, since it indexes the title table. The fallback to a desktop save is
// stored before the loop, which reads the profile again and so checks the right button. setChecked
// does not emit idClicked, so showing the options writes nothing back.
void CYNavi2Dlg::showOptions(bool transferOffered) {
    m_title->setText(QStringLiteral("<b>%1</b>").arg(QString::fromUtf8(kTargetTitles[m_target])));
    m_groups[kTransferOption]->button(kTransferToApplication)->setEnabled(transferOffered);
    if (!transferOffered && GetTransferMode() == kTransferToApplication) SetTransferMode(kSaveOnDesktop);
    for (int g = 0; g < 4; ++g)
        if (QAbstractButton* button = m_groups[g]->button(option(static_cast<Option>(g)))) button->setChecked(true);
}

int CYNavi2Dlg::RunModal(int target, bool transferOffered) {
    if (!validTarget(target)) return QDialog::Rejected;
    m_target = target;
    showOptions(transferOffered);
    return exec();
}

const char* CYNavi2Dlg::Extension(int target, bool layoutKept) {
    switch (target) {
    case kExcel: return ".xls";
    case kTaro: return layoutKept ? ".jtd" : ".rtf";
    case kPdf: return ".pdf";
    default: return ".rtf";
    }
}

const char* CYNavi2Dlg::TypeName(int target, bool layoutKept) {
    switch (target) {
    case kExcel: return "Excel";
    case kTaro: return layoutKept ? "一太郎形式" : "一太郎RTF形式";
    case kPdf: return layoutKept ? "PDF画像 (透明テキスト付き)" : "PDF";
    default: return "RTF";
    }
}

// Works from m_target and the stored options, not from the buttons. Each transfer mode except
// kSaveUnderChosenName takes the desktop path, a transfer to the application included.
std::string CYNavi2Dlg::GetSaveFileName(const std::string& desktopFolder) {
    const bool layoutKept = GetLayoutMode() != 0;
    const QString extension = QString::fromUtf8(Extension(m_target, layoutKept));
    if (GetTransferMode() == kSaveUnderChosenName) {
        QFileDialog dialog(parentWidget());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(QStringLiteral("%1 (*%2)").arg(QString::fromUtf8(TypeName(m_target, layoutKept)), extension));
        // Qt takes the suffix without its dot: ".rtf" becomes "rtf".
        dialog.setDefaultSuffix(extension.mid(1));
        dialog.selectFile(QString::fromUtf8(kInitialName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        return dialog.selectedFiles().front().toStdString();
    }
    if (desktopFolder.empty()) return {};
    char path[PATH_MAX];
    const std::string wanted = desktopFolder + kDesktopStem + extension.toStdString();
    // The name must leave room for the terminating zero; a longer one gives an empty result rather
    // than a cut path.
    if (wanted.size() >= sizeof path) return {};
    std::snprintf(path, sizeof path, "%s", wanted.c_str());
    // The buffer is passed with its full size because the name is changed in place.
    return MakeUniqueFileName(path, sizeof path) ? std::string(path) : std::string();
}

}  // namespace varnel
