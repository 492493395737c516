// The main window's dictionaries: where the analysis dictionaries are (the
// user's copies in the user data folder, the system's in the program folder),
// and the word registration with the user's word dictionaries in the dialog
// and the text window's selection as the word.
#include <filesystem>

#include "app/main_frame.h"
#include "base/folders.h"                // for GetUserDataFolder, PrependProgramFolder
#include "codepage.h"                    // for win::sjisToUtf8
#include "files.h"                       // for win::joinPath
#include "recognition/user_words.h"
#include "ui/dialogs/word_dialog.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

// The user dictionary folder of the user data folder and the dictionaries:
// the user's own copies there, the system's in the program folder.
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
    // The user's copies start as the program's; a copy the user has stays.
    for (const char* name : {kUserMainDictionary, kEnglishDictionary})
        std::filesystem::copy_file(PrependProgramFolder(name), win::joinPath(folder, name),
                                   std::filesystem::copy_options::skip_existing, error);
}

recognition::UserWordDictionary CMainFrame::UserWords() const {
    return recognition::UserWordDictionary(m_dictionaries.userWords, m_dictionaries.userEnglish);
}

void CMainFrame::OnWordRegistration() {
    recognition::UserWordDictionary words = UserWords();
    std::string selected;
    if (auto* text = dynamic_cast<text::CChildFrameText*>(MDIGetActive());
        text != nullptr && text->view() != nullptr && text->view()->HasSelection())
        selected = win::sjisToUtf8(text->view()->GetSelectionText());
    CRgstWordDlg dialog(words, selected, this);
    dialog.DoModal();
}

}  // namespace varnel
