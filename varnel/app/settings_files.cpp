// Recognition settings files: every setting saved into a file of the
// profile's form, and the recognition and output settings of such a file
// taken back. A file is checked line by line before anything is taken
// from it; refused lines are named and the rest is read.
#include <utility>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "app/attribute_menu_commands.h"  // for SyncRecognitionAttributes
#include "app/main_bars.h"
#include "app/main_frame.h"
#include "base/file_helpers.h"  // for FileExists
#include "base/folders.h"  // for GetUserDataFolder
#include "base/messages.h"  // for LoadMessageString
#include "base/settings_file_check.h"
#include "base/settings_keys.h"
#include "base/settings_store.h"
#include "msgbox.h"  // for win::messageBoxUtf8
#include "res/program_resources.h"  // for kIdsAppTitle

namespace varnel {
namespace {

constexpr const char* kFilter = "認識設定ファイル (*.swr)";
constexpr const char* kSaveTitle = "認識設定ファイルの保存";
constexpr const char* kLoadTitle = "認識設定ファイルの読込";
constexpr const char* kVersionKey = "SettingListVer";
// The only version of the file this program writes and reads.
constexpr int kSettingsFileVersion = 1;
// Where a checked copy of a file is read from, in the work folder.
constexpr const char* kCheckedCopyName = "$settings.swr";
// The path settings a settings file carries over to this computer.
constexpr std::pair<const char*, const char*> kImportedPaths[] = {
    {"FilePath", keys::kReplaceListFile}, {"FolderPath", keys::kAutoSaveFolder}, {"Settings", keys::kCharspecFile},
    {"WatchFolder", keys::kAutoSavePath}};

}  // namespace

std::string CMainFrame::chooseSettingsFile(bool save) {
    QFileDialog dialog(widget(), QString::fromUtf8(save ? kSaveTitle : kLoadTitle),
                       QString::fromStdString(GetUserDataFolder()));
    dialog.setNameFilter(QString::fromUtf8(kFilter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("swr"));
    // The program asks about replacing a file itself, in its own words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (save) dialog.selectFile(QStringLiteral("Untitled"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

void CMainFrame::ImportPathSettings(const char* file) const {
    const SettingsStore from(profileFile(), file);
    const SettingsStore profile(profileFile(), nullptr);
    for (const auto& [section, key] : kImportedPaths) {
        // A path of another computer would leave its feature without a file.
        const std::string path = from.readText(section, key, "");
        if (!path.empty() && FileExists(path.c_str())) profile.writeText(section, key, path);
    }
}

bool CMainFrame::writeSettingsFile(const std::string& path) {
    // Written beside the file and put in its place only when complete.
    const std::string temporary = path + ".tmp";
    QFile::remove(QString::fromStdString(temporary));
    SettingsStore(profileFile(), temporary.c_str()).writeInt(kSettingsFileMarkSection, kVersionKey, kSettingsFileVersion);
    SaveSettings(temporary.c_str(), kSettingsAllGroups | kSettingsAreaFigure);
    QFile::remove(QString::fromStdString(path));
    if (QFile::rename(QString::fromStdString(temporary), QString::fromStdString(path))) return true;
    QFile::remove(QString::fromStdString(temporary));
    return false;
}

void CMainFrame::OnSettingsFileSave() {
    const std::string path = chooseSettingsFile(true);
    if (path.empty()) return;
    if (QFileInfo::exists(QString::fromStdString(path))) {
        const std::string question = path + " は既に存在します。\n上書きしますか？";
        if (win::messageBoxUtf8(GetSafeHwnd(), question.c_str(), kSaveTitle,
                                MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            return;
    }
    if (!writeSettingsFile(path)) {
        const std::string text = path + "\n認識設定ファイルを保存できませんでした。";
        win::messageBoxUtf8(GetSafeHwnd(), text.c_str(), kSaveTitle, MB_OK | MB_ICONERROR);
    }
}

void CMainFrame::OnSettingsFileLoad() {
    const std::string path = chooseSettingsFile(false);
    if (path.empty()) return;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        const std::string text = path + "\n" + LoadMessageString(kIdsCannotOpenFile);
        win::messageBoxUtf8(GetSafeHwnd(), text.c_str(), kLoadTitle, MB_OK | MB_ICONERROR);
        return;
    }
    const CheckedSettingsFile checked = CheckSettingsFile(file.readAll().toStdString());
    const std::string copy = m_workFolder + "/" + kCheckedCopyName;
    QFile copyFile(QString::fromStdString(copy));
    if (!copyFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        copyFile.write(checked.kept.data(), static_cast<qint64>(checked.kept.size())) !=
            static_cast<qint64>(checked.kept.size())) {
        win::messageBoxUtf8(GetSafeHwnd(), "作業フォルダに書き込めないため、認識設定ファイルを読み込めません。", kLoadTitle,
                            MB_OK | MB_ICONERROR);
        return;
    }
    copyFile.close();
    const int version = SettingsStore(profileFile(), copy.c_str()).readInt(kSettingsFileMarkSection, kVersionKey, 0);
    if (version != kSettingsFileVersion) {
        QFile::remove(QString::fromStdString(copy));
        win::messageBoxUtf8(GetSafeHwnd(),
                            version == 0 ? "認識設定ファイルではありません。\nこのファイルは読み込めません。"
                                         : "認識設定ファイルのバージョンが違います。\nこの認識設定ファイルは読み込めません。",
                            kLoadTitle, MB_OK);
        return;
    }
    // The recognition conditions and the output settings come from the
    // file, the path settings where their paths exist here; everything else
    // stays as it is. The paths go through the profile so that its reader
    // checks them as at start-up.
    LoadSettings(copy.c_str(), kSettingsRecognition | kSettingsOutput);
    SyncRecognitionAttributes(context());
    SaveSettings(nullptr, kSettingsRecognition);
    ImportPathSettings(copy.c_str());
    QFile::remove(QString::fromStdString(copy));
    LoadSettings(nullptr, kSettingsPaths);
    // The bars show what the file brought.
    RebuildAppToolBar();
    if (m_bars) m_bars->refreshAttributeImages();
    if (!checked.refused.empty())
        win::messageBoxUtf8(GetSafeHwnd(), DescribeRefusedLines(checked.refused).c_str(), kLoadTitle,
                            MB_OK | MB_ICONWARNING);
}

}  // namespace varnel
