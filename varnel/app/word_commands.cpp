// The main window's dictionaries: where the analysis dictionaries are (the
// user's in the user data folder, the system's in the program folder), the
// word registration with the user's word dictionaries in the dialog and the
// text window's selection as the word, and the merge that rebuilds a
// damaged compiled dictionary from the user's word list.
#include <filesystem>

#include "app/main_frame.h"
#include "base/folders.h"                // for GetUserDataFolder, PrependProgramFolder
#include "base/vocabulary.h"  // for engine modes
#include "files.h"                       // for win::joinPath
#include "msgbox.h"                      // for win::messageBoxUtf8
#include "recognition/user_words.h"
#include "recognition/word_dictionaries.h"  // for CompileMissingDictionaries
#include "ui/dialogs/dictionary_merge_dialog.h"
#include "ui/dialogs/word_dialog.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

// The user dictionary folder of the user data folder and the dictionaries:
// the user's word lists and their compiled forms there, the system's in the
// program folder.
constexpr char kDictionaryFolder[] = "Dic";
constexpr char kUserMainDictionary[] = "pdic";
constexpr char kSystemDictionary[] = "bdic";
constexpr char kCharTable[] = "c_tbl.bin";
constexpr char kStateTable[] = "s_tbl.bin";
constexpr char kJapaneseUserDictionary[] = "Udic";
constexpr char kEnglishDictionary[] = "engdic.dic";
constexpr char kFileDictionary[] = "filedic.dic";
constexpr char kEnglishUserDictionary[] = "UserEdic.dic";

}  // namespace

void CMainFrame::SetupDictionaryFolders() {
    const std::string folder = win::joinPath(GetUserDataFolder(), kDictionaryFolder);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    m_dictionaries = {win::joinPath(folder, kUserMainDictionary),    PrependProgramFolder(kSystemDictionary),
                      PrependProgramFolder(kCharTable),                PrependProgramFolder(kStateTable),
                      win::joinPath(folder, kJapaneseUserDictionary), win::joinPath(folder, kEnglishDictionary),
                      win::joinPath(folder, kEnglishUserDictionary),  win::joinPath(folder, kFileDictionary)};
    // The analysers take the user's words from the compiled forms: one
    // missing beside its list (a new installation, a removed file) is built.
    recognition::CompileMissingDictionaries(UserWords());
}

recognition::UserWordDictionary CMainFrame::UserWords() const {
    return recognition::UserWordDictionary(m_dictionaries.userWords, m_dictionaries.userEnglish, m_dictionaries.userMain,
                                           m_dictionaries.english);
}

void CMainFrame::OnWordRegistration() {
    recognition::UserWordDictionary words = UserWords();
    std::string selected;
    if (auto* text = dynamic_cast<text::CChildFrameText*>(MDIGetActive());
        text != nullptr && text->view() != nullptr && text->view()->HasSelection())
        selected = QString::fromStdU16String(text->view()->GetSelectionText()).toStdString();
    CRgstWordDlg dialog(words, selected, this);
    dialog.DoModal();
}

void CMainFrame::OnMergeDictionaries() {
    constexpr char kQuestion[] =
        "この機能は、単語辞書が破壊されて使用不能になった時、デフォルトの単語辞書に\n"
        "ユーザ追加単語を復帰させるためのものです。\n\n処理を続行しますか？";
    if (win::messageBoxUtf8(GetSafeHwnd(), kQuestion, "辞書併合", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    const recognition::UserWordDictionary words = UserWords();
    CJisyoheigou dialog(words, this);
    dialog.DoModal();
}

void CMainFrame::OnUpdateMergeDictionaries(CCmdUI* ui) {
    ui->Enable(m_busyMode == kBusyIdle && engineMode() != kAsianEngineMode);
}

}  // namespace varnel
