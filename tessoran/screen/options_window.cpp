// The options dialog of setTXBParam: language, error display level, end
// mode and image state of the server.
#include <QComboBox>
#include <QFontDialog>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <cstdio>
#include <iterator>

#include "afxwin.h"
#include "kernel.h"  // for reopenJapaneseRuntime
#include "language_table.h"
#include "res/tessoran_resources.h"
#include "server_state.h"
#include "screen/language_picture.h"
#include "screen/screen_windows.h"

namespace tessoran::onscreen {

namespace {

// One row of the error level list. The row number in the combo box is the index into kErrorLevels,
// so the order of the table must match the order of adding.
struct ErrorLevel {
    const char* text;
    std::int16_t threshold;
};

// Error display levels: how uncertain a letter must be to be marked.
constexpr ErrorLevel kErrorLevels[] = {
    {"なし", 0}, {"最少", 128}, {"少", 96}, {"普通", 64}, {"多", 16}, {"最多", 2},
};

// The row number is the learning mode index itself; row 0 stands for no learning.
constexpr const char* kLearningModes[] = {"なし", "１弱", "２", "３普通", "４", "５強"};

// Finds the row for a stored threshold: 64 gives row 3. A value that is not in the table shows as
// row 0, which is why the search starts at 1.
int errorLevelOf(std::int16_t threshold) {
    for (std::size_t i = 1; i < std::size(kErrorLevels); ++i)
        if (kErrorLevels[i].threshold == threshold) return static_cast<int>(i);
    return 0;
}

// The picture of a language of the list, as the status box shows it.
QPixmap languagePicture(int index) {
    // Declared outside the block so that it outlives the device context; the image is read only
    // after the bitmap has been deselected and the context is gone.
    CBitmap bitmap;
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, kLanguagePictureSize, kLanguagePictureSize);
        CBitmap* before = dc.SelectObject(&bitmap);
        drawLanguagePicture(dc, statusBitmapName(engineNumberOfIndex(index), 0), 0, 0);
        dc.SelectObject(before);
    }
    return bitmap.image() != nullptr ? QPixmap::fromImage(*bitmap.image()) : QPixmap();
}

// OnInitDialog fills the controls from the server's state and OnOK writes them back, so cancelling
// changes nothing but a font already chosen through OnFont.
class OptionsDialog : public CDialog {
public:
    explicit OptionsDialog(CWnd* owner) : CDialog(res::optionsDialog(), owner), m_owner(owner) {}

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        centreOverOwner();
        const ServerState& s = server();
        CheckRadioButton(res::kEndTextRadio, res::kEndFileRadio,
                         s.endMode == kDirectOutput ? res::kEndFileRadio : res::kEndTextRadio);
        CheckRadioButton(res::kImageNormalRadio, res::kImageRoughRadio,
                         s.imageState == kRoughImage ? res::kImageRoughRadio : res::kImageNormalRadio);
        // A control that is absent from the dialog is skipped, here and for the other lists.
        if (auto* languages = combo(res::kLanguageCombo)) {
            for (int index = 0; index < kDialogLanguageCount; ++index) {
                const int item = languages->AddString(res::libraryString(res::kFirstLanguageName + index));
                // OnOK reads the language index back from this item data.
                languages->SetItemData(item, static_cast<DWORD_PTR>(index));
            }
            // Each language shows its picture before its name.
            if (auto* list = qobject_cast<QComboBox*>(languages->widget())) {
                list->setIconSize(QSize(kLanguagePictureSize, kLanguagePictureSize));
                for (int index = 0; index < kDialogLanguageCount; ++index)
                    list->setItemIcon(index, QIcon(languagePicture(index)));
            }
            // The selection starts from the language now in the engine, whereas OnOK stores the
            // choice in the separate field language.
            languages->SetCurSel(indexOfEngineNumber(s.languageInEngine));
        }
        if (auto* modes = combo(res::kLearningModeCombo)) {
            for (const char* mode : kLearningModes) modes->AddString(mode);
            // No learning is kept as -1 and shown as row 0; OnOK turns row 0 back into -1.
            modes->SetCurSel(s.learningModeIndex > 0 ? s.learningModeIndex : 0);
        }
        SetDlgItemText(res::kLearningFileEdit, s.learningFile);
        CheckDlgButton(res::kLearningFileCheck, s.learningFile[0] != 0 ? BST_CHECKED : BST_UNCHECKED);
        if (CWnd* browse = GetDlgItem(res::kLearningBrowseButton)) browse->EnableWindow(FALSE);
        if (auto* levels = combo(res::kErrorLevelCombo)) {
            for (const ErrorLevel& level : kErrorLevels) levels->AddString(level.text);
            levels->SetCurSel(errorLevelOf(s.confidence));
        }
        return TRUE;
    }

    void OnOK() override {
        ServerState& s = server();
        // Kept before the field is overwritten, so that the Japanese runtime is reopened only on a
        // real change.
        const std::int16_t endModeBefore = s.endMode;
        // GetCurSel is negative with nothing selected; the language then stays as it was.
        if (auto* languages = combo(res::kLanguageCombo); languages != nullptr && languages->GetCurSel() >= 0)
            s.language = engineNumberOfIndex(static_cast<int>(languages->GetItemData(languages->GetCurSel())));
        if (auto* modes = combo(res::kLearningModeCombo))
            s.learningModeIndex = static_cast<std::int16_t>(modes->GetCurSel() > 0 ? modes->GetCurSel() : -1);
        s.endMode = IsDlgButtonChecked(res::kEndFileRadio) ? kDirectOutput : kTextOutput;
        s.imageState = IsDlgButtonChecked(res::kImageRoughRadio) ? kRoughImage : kNormalImage;
        // Row 2, for example, stores the threshold 96.
        if (auto* levels = combo(res::kErrorLevelCombo); levels != nullptr && levels->GetCurSel() >= 0)
            s.confidence = kErrorLevels[levels->GetCurSel()].threshold;
        // The Japanese engine's set-up depends on how recognition ends.
        if (s.endMode != endModeBefore) reopenJapaneseRuntime();
        // This result makes DoModal return IDOK, and with it runOptionsDialog return true.
        EndDialog(IDOK);
    }

    // The keyboard's font, chosen in the system's font dialog; it is the
    // server's at once, whatever the options dialog ends with.
    afx_msg void OnFont() {
        CFont current;
        current.CreateFontIndirect(&server().font);
        bool chosen = false;
        const QFont font = QFontDialog::getFont(&chosen, current.font(), widget());
        if (!chosen) return;
        // A reference, so each assignment below changes the server's font directly.
        LOGFONTA& kept = server().font;
        // A negative height means character height in a LOGFONT. Qt gives a pixel size of -1 for a
        // font set in points, which is then converted at 96 dots per inch: 10 points are 13.33
        // pixels, stored as -13.
        kept.lfHeight = font.pixelSize() > 0 ? -font.pixelSize() : -static_cast<LONG>(font.pointSizeF() * 96 / 72 + 0.5);
        kept.lfWeight = font.bold() ? FW_BOLD : FW_NORMAL;
        kept.lfItalic = font.italic() ? 1 : 0;
        kept.lfUnderline = font.underline() ? 1 : 0;
        kept.lfStrikeOut = font.strikeOut() ? 1 : 0;
        // Cuts a long family name to the size of the field and always ends it with a zero byte.
        std::snprintf(kept.lfFaceName, sizeof kept.lfFaceName, "%s", font.family().toUtf8().constData());
    }

    DECLARE_MESSAGE_MAP()

private:
    // The cast is not checked, so the id must be that of a combo box. Null when the dialog has no
    // such control.
    CComboBox* combo(UINT id) { return static_cast<CComboBox*>(GetDlgItem(static_cast<int>(id))); }

    void centreOverOwner() {
        if (m_owner == nullptr) return;
        CRect ownerRect, rect;
        m_owner->GetWindowRect(&ownerRect);
        GetWindowRect(&rect);
        // With the owner's centre at x = 400, a dialog 300 wide starts at 250. The size stays as
        // it is.
        MoveWindow(ownerRect.CenterPoint().x - rect.Width() / 2, ownerRect.CenterPoint().y - rect.Height() / 2,
                   rect.Width(), rect.Height());
    }

    CWnd* m_owner;
};

BEGIN_MESSAGE_MAP(OptionsDialog, CDialog)
    ON_BN_CLICKED(res::kFontButton, OnFont)
END_MESSAGE_MAP()

OptionsDialog* runningDialog = nullptr;

}  // namespace

// The dialog lives on this function's stack, so runningDialog may be set only while DoModal runs.
// Anything but OK, a failure included, returns false.
bool runOptionsDialog(HWND owner) {
    OptionsDialog dialog(CWnd::FromHandle(owner));
    runningDialog = &dialog;
    const INT_PTR result = dialog.DoModal();
    runningDialog = nullptr;
    return result == IDOK;
}

// Passes messages on only for the dialog now running; for another window, or with no dialog, it
// answers FALSE.
INT_PTR optionsProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (runningDialog == nullptr || window == nullptr || runningDialog->GetSafeHwnd() != window) return FALSE;
    return runningDialog->WindowProc(message, wParam, lParam);
}

}  // namespace tessoran::onscreen
