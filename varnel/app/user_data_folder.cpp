// Moving the user data folder: its dictionaries, HTML work files, the watch
// log, the scanner parameter file and the application-data folder are copied
// to the new place, the new folder is recorded for the next start, and the
// old copies go to the trash (never deleted outright).
#include <QFile>
#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "base/folders.h"
#include "base/messages.h"
#include "base/settings_keys.h"
#include "base/version_info.h"   // for ProgramVersionString
#include "files.h"               // for win::joinPath
#include "msgbox.h"
#include "res/program_resources.h"
#include "winapp.h"              // for AfxGetApp

namespace varnel {
namespace {

constexpr char kAppData[] = "_AppData_";
constexpr char kDictionaries[] = "Dic";
constexpr char kHtml[] = "HTML";
constexpr char kWatchLog[] = "WFRCGLOG.TXT";
constexpr char kScannerParameters[] = "regparam.prm";

bool exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

bool makeFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directory(path, error);
    return std::filesystem::is_directory(path, error);
}

void copyFile(const std::string& from, const std::string& to) {
    std::error_code error;
    if (exists(from)) std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
}

void recycle(const std::string& path) {
    if (exists(path)) QFile::moveToTrash(QString::fromStdString(path));
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

int CMainFrame::ChangeUserDataFolder(const std::string& newFolder) {
    const std::string caption = LoadMessageString(kIdsAppTitle);
    const auto tell = [&](const char* text) { win::messageBoxUtf8(GetSafeHwnd(), text, caption.c_str(), MB_OK | MB_ICONERROR); };
    const std::string oldFolder = withoutTrailingSlash(GetUserDataFolder());
    const std::string target = withoutTrailingSlash(newFolder);
    const std::string question = "作業フォルダを" + oldFolder + "から" + target +
                                 "に変更します。\nなお、元の作業用サブフォルダ、ファイルは新しいフォルダに移動します。";
    if (win::messageBoxUtf8(GetSafeHwnd(), question.c_str(), caption.c_str(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return 0;
    if (!exists(oldFolder) && win::messageBoxUtf8(GetSafeHwnd(), "現在の作業フォルダが存在しません。続けますか",
                                                  caption.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    const std::string version = ProgramVersionString("ProductVersion");
    const std::string oldAppData = win::joinPath(oldFolder, kAppData);
    const std::string newAppData = win::joinPath(target, kAppData);
    if (!makeFolder(newAppData) || !makeFolder(win::joinPath(newAppData, version))) {
        tell("新しい作業フォルダを作成することができません。\r\nディスク容量、フォルダ作成権限があるかを確認してください");
        return 0;
    }
    int copied = 0;
    std::vector<std::string> failed;
    if (CopySubfolder(oldAppData, newAppData, version, copied, &failed) != kCopyDone) {
        tell("_作業フォルダのコピーに失敗しました");
        return 0;
    }
    copyFile(win::joinPath(oldFolder, kWatchLog), win::joinPath(target, kWatchLog));
    copyFile(win::joinPath(oldFolder, kScannerParameters), win::joinPath(target, kScannerParameters));
    if (exists(oldAppData) && CopyFolderTree(newAppData, oldAppData, true, copied, &failed) != kCopyDone) {
        tell("ファイルのコピーに失敗しました");
        return 0;
    }
    if (CopySubfolder(oldFolder, target, kDictionaries, copied, &failed) != kCopyDone) {
        tell("解析辞書作業フォルダのコピーに失敗しました");
        return 0;
    }
    if (CopySubfolder(oldFolder, target, kHtml, copied, &failed) != kCopyDone) {
        tell("HTML作業フォルダのコピーに失敗しました");
        return 0;
    }
    if (!failed.empty()) {
        std::string list = "次のファイルはコピーできませんでした。";
        for (const std::string& file : failed) list += "\n" + file;
        tell(list.c_str());
    }
    if (!SetUserDataFolder(target)) {
        tell("レジストリの更新に失敗しました。");
        return 0;
    }
    SetupDictionaryFolders();
    // The character-kind tables moved with the dictionaries, and the old ones
    // go to the trash: the file in use becomes the new folder's default one
    // (the chosen table's name stays).
    m_settings.charspecFile = win::joinPath(win::joinPath(target, kDictionaries), kDefaultCharspecFile);
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileString("HtmlEditor", keys::kDirName, win::joinPath(target, kHtml).c_str());
    // The old copies go to the trash. The old application-data folder stays:
    // it holds this run's work folder and trace log, which the next start
    // takes from the new place.
    for (const char* item : {kScannerParameters, kDictionaries, kHtml, kWatchLog})
        recycle(win::joinPath(oldFolder, item));
    return 1;
}

}  // namespace varnel
