// The first-use choice: be guided through the basic operations (the
// training shows each step at the bottom of the screen) or start using the
// program at once. Shown once, at the first start of a profile.
#pragma once

#include "afxwin.h"  // for CDialog, CBitmap

namespace varnel {

// What the user chose; the caller starts the training for kGuidedTraining.
enum class TrainingChoice : int {
    kGuidedTraining = 0,  // "基本操作を行う(&T)"
    kStartAtOnce = 1,     // "直ぐに使う(&U)"
};

class COcrTrainingDlg : public CDialog {
public:
    enum Control : UINT {
        kIdcGuidedTraining = 2112,
        kIdcStartAtOnce = 2113,
        kIdcTrainingLead = 2114,
        kIdcTrainingNote = 2115,
        kIdcStartLead = 2116,
        kIdcStartNote = 2117,
    };
    // The background picture (pixels).
    static constexpr int kBackgroundSide = 600;

    explicit COcrTrainingDlg(CWnd* parent = nullptr);
    COcrTrainingDlg(const COcrTrainingDlg&) = delete;
    COcrTrainingDlg& operator=(const COcrTrainingDlg&) = delete;

    BOOL OnInitDialog() override;
    // Either button ends the dialog with IDOK and its choice; Escape and the
    // close box end it with IDCANCEL, the choice left at kStartAtOnce.
    TrainingChoice choice() const { return m_choice; }

    afx_msg void OnPaint();
    afx_msg void OnGuidedTraining();
    afx_msg void OnStartAtOnce();

protected:
    DECLARE_MESSAGE_MAP()

private:
    void colourStatic(UINT id, COLORREF colour);

    TrainingChoice m_choice = TrainingChoice::kStartAtOnce;
    CBitmap m_background;
};

}  // namespace varnel
