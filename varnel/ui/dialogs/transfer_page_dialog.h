// Dialog 592 "転送の選択": whether a one-touch transfer takes the current
// page only or every page, and whether to ask again next time. It only
// exchanges the two values; the caller keeps them in the settings.
#pragma once

class QWidget;

namespace varnel {

class CSelectTrnPage {
public:
    explicit CSelectTrnPage(QWidget* parent = nullptr) : parent_(parent) {}
    // IDOK with the values taken, or IDCANCEL with them as they were.
    int DoModal();

    int m_nPageChoice = 0;  // 0 the current page only, 1 every page
    int m_bDontAsk = 0;     // 1: "今後、このダイアログは表示しない(&H)" ticked

private:
    QWidget* parent_;
};

}  // namespace varnel
