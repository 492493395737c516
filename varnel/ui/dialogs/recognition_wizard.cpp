/*
 * Builds the four pages of the wizard and moves values between public members and controls. The
 * constructor creates the controls and their connections once; Run loads the members into them,
 * shows the wizard and copies the choices back after Finish. A click on a language goes through
 * languageChanged, which keeps the dependent controls in step, and entering the last page has
 * showSummary describe the current state. Radio button ids double as the stored values, so the two
 * must change together.
 */
#include "ui/dialogs/recognition_wizard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWizardPage>

namespace varnel {

// The position of a name is the value kept in m_nOtherLanguage: 0 is ドイツ語, 10 is ロシア語. Reordering
// the names changes what a stored number means, and a new name also needs kOtherLanguageCount
// raised.
const char* const COcrWizard::kOtherLanguages[kOtherLanguageCount] = {
    "ドイツ語", "フランス語", "スペイン語", "イタリア語", "オランダ語", "スウェーデン語",
    "ノルウェー語", "フィンランド語", "デンマーク語", "ポルトガル語", "ロシア語",
};

namespace {

// Both the id of the "その他の言語" button and the highest group Run accepts; a button added after it
// would need that bound moved.
constexpr int kOtherLanguageGroup = 3;

QWizardPage* makePage(const char* windowTitle, const char* title, const char* subtitle) {
    auto* page = new QWizardPage;
    page->setWindowTitle(QString::fromUtf8(windowTitle));
    page->setTitle(QString::fromUtf8(title));
    page->setSubTitle(QString::fromUtf8(subtitle));
    return page;
}

// The id given here is what checkedId() returns later, so it has to equal the value the matching
// member uses.
QRadioButton* addRadio(QVBoxLayout* layout, QButtonGroup* group, const char* text, int id) {
    auto* button = new QRadioButton(QString::fromUtf8(text));
    group->addButton(button, id);
    layout->addWidget(button);
    return button;
}

}  // namespace

COcrWizard::COcrWizard(QWidget* parent) : QWizard(parent) {
    setWindowTitle(QStringLiteral("Wizard"));
    setWizardStyle(QWizard::ModernStyle);

    QWizardPage* input = makePage("認識ウィザード - ステップ 1 / 4", "画像読み取り方法の指定",
                                  "文字認識を行うための画像読み取り方法を下記から選択して下さい。");
    auto* inputLayout = new QVBoxLayout(input);
    source_ = new QButtonGroup(input);
    addRadio(inputLayout, source_, "スキャナから画像を読み取る(&S)", 0);
    addRadio(inputLayout, source_, "ファイルから画像を読み取る(&F)", 1);
    addPage(input);

    QWizardPage* recognition = makePage("認識ウィザード - ステップ 2 / 4", "認識処理方法の指定",
                                        "文字認識を行うための辞書及び後処理を下記から選択して下さい。");
    auto* recognitionLayout = new QVBoxLayout(recognition);
    language_ = new QButtonGroup(recognition);
    addRadio(recognitionLayout, language_, "日本語(&J)", 0);
    addRadio(recognitionLayout, language_, "英語(&E)", 1);
    addRadio(recognitionLayout, language_, "日本語(欧文混在）(&M)", 2);
    addRadio(recognitionLayout, language_, "その他の言語(&O)", kOtherLanguageGroup);
    otherList_ = new QComboBox;
    // Added in array order, so the list's index can be stored as m_nOtherLanguage without
    // conversion.
    for (const char* name : kOtherLanguages) otherList_->addItem(QString::fromUtf8(name));
    recognitionLayout->addWidget(otherList_);
    misrecognition_ = new QCheckBox(QStringLiteral("誤認識解析を行う(&A)"));
    replaceList_ = new QCheckBox(QStringLiteral("置換リストで一括置換を行う(&R)"));
    recognitionLayout->addWidget(misrecognition_);
    recognitionLayout->addWidget(replaceList_);
    // idClicked reports user clicks only; Run selects its button in code and therefore calls
    // languageChanged itself.
    QObject::connect(language_, &QButtonGroup::idClicked, [this](int) { languageChanged(); });
    addPage(recognition);

    QWizardPage* saving = makePage("認識ウィザード - ステップ 3 / 4", "認識結果保存の指定",
                                   "文字認識結果の保存処理方法を下記から選択して下さい。");
    auto* savingLayout = new QVBoxLayout(saving);
    saveMode_ = new QButtonGroup(saving);
    addRadio(savingLayout, saveMode_, "修正した後に保存する(&A)", 0);
    addRadio(savingLayout, saveMode_, "修正せずに保存する(&S)", 1);
    addPage(saving);

    QWizardPage* summary = makePage("認識ウィザード - ステップ 4 / 4", "認識ウィザード処理方法の設定確認",
                                    "ウィザード処理が下記の通り設定されています。");
    auto* summaryLayout = new QVBoxLayout(summary);
    // The loop variable is a reference to the pointer, so the assignment fills summary_ itself;
    // showSummary writes to the labels by index.
    for (QLabel*& label : summary_) {
        label = new QLabel;
        summaryLayout->addWidget(label);
    }
    addPage(summary);
    // The summary is rebuilt whenever its page is entered, so going back, changing a choice and
    // returning shows the new state.
    QObject::connect(this, &QWizard::currentIdChanged, [this, summary](int) {
        if (currentPage() == summary) showSummary();
    });
}

void COcrWizard::languageChanged() {
    const bool other = language_->checkedId() == kOtherLanguageGroup;
    otherList_->setEnabled(other);
    // Misrecognition analysis is not offered for the other languages.
    if (other) misrecognition_->setChecked(false);
    // Switching back to one of the first three languages enables the check again but leaves it
    // cleared; the earlier tick is not restored.
    misrecognition_->setEnabled(!other);
}

void COcrWizard::showSummary() {
    const int group = language_->checkedId();
    m_nOtherLanguage = otherList_->currentIndex();
    QString language;
    switch (group) {
    case 1: language = QStringLiteral("英語"); break;
    case 2: language = QStringLiteral("日本語（欧文混在）"); break;
    case kOtherLanguageGroup:
        // With no entry chosen (index -1) the summary names 日本語, the same text as for group 0.
        language = m_nOtherLanguage >= 0 ? otherList_->currentText() : QStringLiteral("日本語");
        break;
    default: language = QStringLiteral("日本語"); break;
    }
    summary_[0]->setText(source_->checkedId() == 1 ? QStringLiteral("ファイルから") : QStringLiteral("スキャナから"));
    summary_[1]->setText(language);
    summary_[2]->setText(misrecognition_->isChecked() ? QStringLiteral("誤認識解析を行う")
                                                      : QStringLiteral("誤認識解析を行わない"));
    summary_[3]->setText(replaceList_->isChecked() ? QStringLiteral("リスト一括置換を行う")
                                                   : QStringLiteral("リスト一括置換を行わない"));
    summary_[4]->setText(saveMode_->checkedId() == 1 ? QStringLiteral("修正せずに保存する")
                                                     : QStringLiteral("修正した後に保存する"));
}

bool COcrWizard::Run() {
    source_->button(m_bFile != 0 ? 1 : 0)->setChecked(true);
    // button() returns null for an unknown id, so an out-of-range group falls back to 0 before the
    // call: 7 selects 日本語, 3 the other languages.
    language_->button(m_nLanguageGroup >= 0 && m_nLanguageGroup <= kOtherLanguageGroup ? m_nLanguageGroup : 0)
        ->setChecked(true);
    // An index outside 0 to 10 leaves the list without a choice: 11 becomes -1, while 10 still
    // shows ロシア語.
    otherList_->setCurrentIndex(m_nOtherLanguage >= 0 && m_nOtherLanguage < kOtherLanguageCount ? m_nOtherLanguage
                                                                                                   : -1);
    misrecognition_->setChecked(m_bMisrecognitionCheck != 0);
    replaceList_->setChecked(m_bReplaceList != 0);
    saveMode_->button(m_nSaveMode == 1 ? 1 : 0)->setChecked(true);
    // Has to follow the language and the misrecognition check set above: it reads the first and,
    // for the other languages, clears the second.
    languageChanged();
    // Returns to step 1 even if an earlier Run ended on a later page.
    restart();
    if (exec() != QDialog::Accepted) return false;
    m_bFile = source_->checkedId() == 1 ? 1 : 0;
    m_nLanguageGroup = language_->checkedId();
    m_nOtherLanguage = otherList_->currentIndex();
    m_bMisrecognitionCheck = misrecognition_->isChecked() ? 1 : 0;
    m_bReplaceList = replaceList_->isChecked() ? 1 : 0;
    m_nSaveMode = saveMode_->checkedId() == 1 ? 1 : 0;
    return true;
}

}  // namespace varnel
