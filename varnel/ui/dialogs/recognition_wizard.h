// COcrWizard: the recognition wizard, four pages that choose where the
// images come from, the recognition language and after-treatment, and
// whether the result is saved with or without correcting it first; the last
// page sums the choices up. The caller fills the values, runs it and reads
// them back after Finish.
#pragma once

#include <QWizard>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;

namespace varnel {

class COcrWizard : public QWizard {
public:
    // The values of the pages.
    int m_bFile = 1;                // page 1: images from files (else the scanner)
    int m_nLanguageGroup = 0;       // page 2: 0 Japanese, 1 English, 2 Japanese with European words, 3 other
    int m_nOtherLanguage = -1;      // page 2: entry of the other-language list; -1 none
    int m_bMisrecognitionCheck = 0;  // page 2
    int m_bReplaceList = 0;          // page 2
    int m_nSaveMode = 0;            // page 3: 0 correct first, 1 save without correcting

    // The entries of the other-language list.
    static constexpr int kOtherLanguageCount = 11;
    static const char* const kOtherLanguages[kOtherLanguageCount];

    explicit COcrWizard(QWidget* parent);
    // Shows the values, runs the wizard; the values are read back after
    // Finish. True after Finish.
    bool Run();

private:
    void languageChanged();
    void showSummary();

    QButtonGroup* source_ = nullptr;
    QButtonGroup* language_ = nullptr;
    QButtonGroup* saveMode_ = nullptr;
    QComboBox* otherList_ = nullptr;
    QCheckBox* misrecognition_ = nullptr;
    QCheckBox* replaceList_ = nullptr;
    QLabel* summary_[5] = {};
};

}  // namespace varnel
