// Dialog 632: a chooser of up to four commands, each a button with a
// description under it, with a note, a caution in bold and "今後、この
// ダイアログは表示しない". The main window asks the transfer mode with it.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace varnel {

struct ChooserCommand {
    std::string label;        // the button's text
    unsigned command = 0;     // chosen by the button
    std::string description;  // shown under the button when not empty
    bool disabled = false;
};

class CPopCommandDlg {
public:
    explicit CPopCommandDlg(QWidget* parent = nullptr) : parent_(parent) {}
    // IDOK once a button was pressed (m_nChosen and m_bDontShow taken),
    // IDCANCEL otherwise.
    int DoModal();

    std::string m_caption;
    std::vector<ChooserCommand> m_commands;  // the first four are shown
    std::string m_note;                      // shown when not empty
    std::string m_caution;                   // shown in bold when not empty
    unsigned m_nChosen = 0;
    int m_bDontShow = 0;  // 1: the box not to show it again was ticked

private:
    QWidget* parent_;
};

}  // namespace varnel
