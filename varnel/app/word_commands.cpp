// The main window's word registration: the user's word dictionaries of the
// user data folder in the dialog, with the text window's selection as the
// word.
#include "app/main_frame.h"
#include "base/folders.h"                // for GetUserDataFolder
#include "codepage.h"                    // for win::sjisToUtf8
#include "files.h"                       // for win::joinPath
#include "recognition/user_words.h"
#include "ui/dialogs/word_dialog.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

// The user dictionary folder of the user data folder and the user's own
// dictionaries in it, Japanese and English.
constexpr char kDictionaryFolder[] = "Dic";
constexpr char kJapaneseUserDictionary[] = "Udic";
constexpr char kEnglishUserDictionary[] = "UserEdic.dic";

}  // namespace

recognition::UserWordDictionary CMainFrame::UserWords() const {
    const std::string folder = win::joinPath(GetUserDataFolder(), kDictionaryFolder);
    return recognition::UserWordDictionary(win::joinPath(folder, kJapaneseUserDictionary),
                                           win::joinPath(folder, kEnglishUserDictionary));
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
