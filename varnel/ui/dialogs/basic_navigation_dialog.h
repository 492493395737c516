// CYNavi2Dlg: the window of basic navigation ("基本ナビ"), which turns a
// paper document into a Word, Excel, Ichitaro or PDF result in one pass. It
// shows the options of one output target (input source, language, whether
// the layout is kept, and where the result goes); each choice is kept in
// the settings profile at once. "実行" closes it with OK, "終了" with
// Cancel.
#pragma once

#include <QDialog>
#include <string>

class QButtonGroup;
class QLabel;

namespace varnel {

class SettingsProfile;

class CYNavi2Dlg : public QDialog {
public:
    enum Target : int { kNone = 0, kWord = 1, kExcel = 2, kTaro = 3, kPdf = 4 };
    enum Input : int { kInputFiles = 0, kInputScanner = 1 };
    enum Language : int { kJapanese = 1, kEnglish = 2, kJapaneseMixed = 99 };
    enum Transfer : int { kSaveOnDesktop = 0, kTransferToApplication = 1, kSaveUnderChosenName = 2 };

    CYNavi2Dlg(SettingsProfile& settings, QWidget* parent);

    // The target whose options the accessors read and change.
    void SetOutputTarget(int target) { m_target = target; }
    int GetOutputTarget() const { return m_target; }
    int GetInputMode() const { return option(kInputOption); }
    void SetInputMode(int value) { setOption(kInputOption, value); }
    int GetLanguage() const { return option(kLanguageOption); }
    void SetLanguage(int value) { setOption(kLanguageOption, value); }
    int GetLayoutMode() const { return option(kLayoutOption); }
    void SetLayoutMode(int value) { setOption(kLayoutOption, value); }
    int GetTransferMode() const { return option(kTransferOption); }
    void SetTransferMode(int value) { setOption(kTransferOption, value); }

    // Opens the window on the options of target; transferOffered says
    // whether the target's application can be handed the result (else the
    // transfer option is off and a stored transfer becomes a desktop save).
    // QDialog::Accepted after "実行".
    int RunModal(int target, bool transferOffered);

    // The path the result is saved under for the current target: the
    // desktop's "Varnel" name made unique, or the name chosen in a save
    // dialog; empty when there is none (no desktop, dialog cancelled).
    std::string GetSaveFileName(const std::string& desktopFolder);
    // The result's extension (".rtf" ...) and the type name of the save
    // dialog, by the target and its layout option.
    static const char* Extension(int target, bool layoutKept);
    static const char* TypeName(int target, bool layoutKept);

private:
    enum Option : int { kInputOption = 0, kLanguageOption = 1, kLayoutOption = 2, kTransferOption = 3 };
    int option(Option which) const;
    void setOption(Option which, int value);
    void showOptions(bool transferOffered);

    SettingsProfile& m_settings;
    int m_target = kNone;
    QLabel* m_title = nullptr;
    QButtonGroup* m_groups[4] = {};
};

}  // namespace varnel
