/*
 * Builds and runs the modal dialog in which the user picks what to export, from which pages and
 * under which title. CQuellorySaveDlg::DoModal puts a FilingDialog on the stack, which works on
 * the caller's object through a reference: the constructor fills the controls from its members,
 * and accept() checks the input and writes the choices back. After a click on a content box or a
 * scope button, or a confirmed page choice, updateControls() works out again what is ticked,
 * enabled and counted. It and accept() ask for a title under the same condition, so the title is
 * checked just when its field can be edited.
 */
#include "ui/dialogs/filing_save_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "msgbox.h"                             // for win::messageBoxUtf8, IDOK
#include "ui/dialogs/result_save_dialog.h"      // for CSelectItem

namespace varnel {
namespace {

constexpr char kCaption[] = "Quelloryへ保存";
constexpr int kMaxTitle = 50;  // characters
constexpr char kForbidden[] = "'*?[]#|\\/:\"<>";
constexpr char kNoTitle[] = "スタックタイトル/文書タイトル名が未入力です。";
constexpr char kBadTitle[] = "スタックタイトル/文書タイトル名が違反しています。";
constexpr char kNoResult[] = "選択された保存範囲に認識結果がないので文書として保存できません。";
constexpr char kNoRange[] = "保存範囲が指定されていません。";

// Gives the widget its control number as object name, so the title field is "1609", and hands it
// back so that creation and naming fit in one expression.
template <typename W>
W* named(W* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

class FilingDialog : public QDialog {
public:
    FilingDialog(CQuellorySaveDlg& values, QWidget* parent) : QDialog(parent), v_(values) {
        setWindowTitle(QString::fromUtf8(kCaption));
        auto* layout = new QVBoxLayout(this);
        auto* what = new QGroupBox(QStringLiteral("保存内容"), this);
        auto* whatLayout = new QGridLayout(what);
        text_ = check(1599, "テキスト(&T)", v_.m_bText);
        image_ = check(1600, "画像(&I)", v_.m_bImage);
        colour_ = check(1601, "カラー・グレー画像を保存する(&H)", v_.m_nColor);
        word_ = check(1602, "Word文書(RTF形式)(&W)", v_.m_bWord);
        excel_ = check(1610, "Excel文書(&E)", v_.m_bExcel);
        taro_ = check(1611, "一太郎文書(&J)", v_.m_bTaro);
        pdf_ = check(1612, "認識結果PDF(&P)", v_.m_bPdf);
        pdfText_ = check(1613, "透明テキスト付きPDF(&S)", v_.m_bPdfText);
        whatLayout->addWidget(text_, 0, 0);
        whatLayout->addWidget(image_, 1, 0);
        whatLayout->addWidget(colour_, 2, 0, 1, 2);
        whatLayout->addWidget(word_, 3, 0);
        whatLayout->addWidget(excel_, 3, 1);
        whatLayout->addWidget(taro_, 4, 0);
        whatLayout->addWidget(pdf_, 4, 1);
        whatLayout->addWidget(pdfText_, 5, 0);
        layout->addWidget(what);

        auto* scope = new QGroupBox(QStringLiteral("保存範囲"), this);
        auto* scopeLayout = new QGridLayout(scope);
        current_ = named(new QRadioButton(QStringLiteral("現ページ(&C)"), scope), 1603);
        all_ = named(new QRadioButton(QStringLiteral("全ページ(&A)"), scope), 1604);
        chosen_ = named(new QRadioButton(QStringLiteral("範囲指定(&G)"), scope), 1605);
        choose_ = named(new QPushButton(QStringLiteral("選択(&R)..."), scope), 1606);
        countLabel_ = named(new QLabel(QStringLiteral("選択数："), scope), 1568);
        count_ = named(new QLineEdit(scope), 1607);
        count_->setReadOnly(true);
        scopeLayout->addWidget(current_, 0, 0);
        scopeLayout->addWidget(all_, 1, 0);
        scopeLayout->addWidget(chosen_, 2, 0);
        scopeLayout->addWidget(choose_, 2, 1);
        scopeLayout->addWidget(countLabel_, 3, 1);
        scopeLayout->addWidget(count_, 3, 2);
        layout->addWidget(scope);

        titleLabel_ = named(new QLabel(QStringLiteral("スタックタイトル/文書タイトル名(&N):"), this), 1608);
        title_ = named(new QLineEdit(this), 1609);
        // A longer m_strTitle is cut to this length when it is set below.
        title_->setMaxLength(kMaxTitle);
        title_->setText(QString::fromStdString(v_.m_strTitle));
        titleLabel_->setBuddy(title_);
        layout->addWidget(titleLabel_);
        layout->addWidget(title_);
        QString shown = QString::fromUtf8(kForbidden);
        shown.remove(QLatin1Char('\\'));
        layout->addWidget(new QLabel(QStringLiteral("使用不可文字 ") + shown, this));
        layout->addWidget(new QLabel(QStringLiteral("先頭または最後の半角スペース"), this));

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        ok_ = buttons->button(QDialogButtonBox::Ok);
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
        // QDialog::accept is virtual, so OK runs the checks of the override below; a refusal
        // returns before the base call and the dialog stays open.
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);

        // A scope value that is neither chosen nor all pages falls back to the current page, so
        // one button is checked from the start.
        QRadioButton* scopeButton = v_.m_nScope == kFilingChosenPages ? chosen_
                                    : v_.m_nScope == kFilingAllPages  ? all_
                                                                      : current_;
        scopeButton->setChecked(true);
        // clicked comes from the user and not from setChecked, so updateControls() can clear boxes
        // without calling itself again.
        for (QCheckBox* box : {text_, image_, word_, excel_, taro_, pdf_, pdfText_})
            connect(box, &QCheckBox::clicked, this, [this] { updateControls(); });
        for (QRadioButton* radio : {current_, all_, chosen_})
            connect(radio, &QRadioButton::clicked, this, [this, radio] {
                setChoiceEnabled(radio == chosen_);
                updateControls();
            });
        connect(choose_, &QPushButton::clicked, this, [this] { choosePages(); });
        updateControls();
    }

    void accept() override {
        const bool docs = anyDocument();
        const int n = pagesOfScope();
        // Several pages or any result document need a title; a single page of text or image goes
        // without one.
        if (n > 1 || docs) {
            const QString title = title_->text();
            // An empty title gives -1 here, which is why isEmpty() is tested beside it.
            const int fault = FindTitleFault(title);
            if (title.isEmpty() || fault != -1) {
                say(title.isEmpty() ? kNoTitle : kBadTitle);
                title_->setFocus();
                // Marks the offending character; -2, a space at an end, has no index to select.
                if (fault >= 0) title_->setSelection(fault, 1);
                return;
            }
            v_.m_strTitle = title.toStdString();
        }
        // Result documents need at least one page with a recognition result; a null m_states
        // counts as none.
        if (docs && (v_.m_states == nullptr ||
                     std::none_of(v_.m_states->begin(), v_.m_states->end(),
                                  [](int state) { return state == kContentResultOnly || state == kContentBoth; }))) {
            say(kNoResult);
            return;
        }
        if (chosen_->isChecked() && chosenCount_ < 1) {
            say(kNoRange);
            return;
        }
        v_.m_bText = text_->isChecked();
        v_.m_bImage = image_->isChecked();
        v_.m_nColor = colour_->isChecked();
        v_.m_bWord = word_->isChecked();
        v_.m_bExcel = excel_->isChecked();
        v_.m_bTaro = taro_->isChecked();
        v_.m_bPdf = pdf_->isChecked();
        v_.m_bPdfText = pdfText_->isChecked();
        // The three radio buttons share one parent and exclude each other, so when the first two
        // are off the chosen pages are meant.
        v_.m_nScope = current_->isChecked() ? kFilingCurrentPage
                      : all_->isChecked()   ? kFilingAllPages
                                            : kFilingChosenPages;
        v_.m_nChosen = chosenCount_;
        QDialog::accept();
    }

private:
    // The box starts as a child of the dialog; adding it to the group's layout moves it into the
    // group box.
    QCheckBox* check(int id, const char* text, int on) {
        auto* box = named(new QCheckBox(QString::fromUtf8(text), this), id);
        box->setChecked(on != 0);
        return box;
    }
    bool anyDocument() const {
        return word_->isChecked() || excel_->isChecked() || taro_->isChecked() || pdf_->isChecked() ||
               pdfText_->isChecked();
    }
    // The pages the scope gives when images or texts go, else 0.
    int pagesOfScope() const {
        // Documents do not count here: with Word alone ticked the result is 0, and callers test
        // anyDocument() as well. With images ticked and all of 12 pages in scope it is 12.
        if (!image_->isChecked() && !text_->isChecked()) return 0;
        if (current_->isChecked()) return 1;
        if (all_->isChecked()) return v_.m_nPages;
        return chosen_->isChecked() ? chosenCount_ : 0;
    }
    void setChoiceEnabled(bool on) {
        for (QWidget* widget : std::initializer_list<QWidget*>{choose_, countLabel_, count_}) widget->setEnabled(on);
    }
    // Keeps the number and its display in step; change chosenCount_ through here.
    void setCount(int count) {
        chosenCount_ = count;
        count_->setText(QString::number(count));
    }

    // Brings each control in line with the ticks and the available pages. The order matters: boxes
    // without pages are cleared first, then the ticks are read, and the count is set before the
    // title rule uses it.
    void updateControls() {
        const bool texts = v_.m_nTextPages > 0;
        for (QCheckBox* box : {text_, word_, excel_, taro_, pdf_, pdfText_}) {
            if (!texts) box->setChecked(false);
            box->setEnabled(texts);
        }
        if (!texts) colour_->setChecked(false);
        const bool images = v_.m_nImagePages > 0;
        if (!images) image_->setChecked(false);
        image_->setEnabled(images);
        const bool docs = anyDocument();
        // With nothing ticked there is nothing to save, so OK and the scope and title controls go
        // off. The content boxes are left out of the list, so the user can tick one and bring the
        // rest back.
        if (!image_->isChecked() && !text_->isChecked() && !docs) {
            for (QWidget* widget : std::initializer_list<QWidget*>{colour_, current_, all_, chosen_, choose_,
                                                                   countLabel_, count_, ok_, titleLabel_, title_})
                widget->setEnabled(false);
            setCount(0);
            return;
        }
        colour_->setEnabled(image_->isChecked());
        // Turns the scope buttons on again after the branch above has disabled them.
        const bool scopes = (image_->isChecked() && images) || (text_->isChecked() && texts) || (docs && texts);
        for (QRadioButton* radio : {current_, all_, chosen_}) radio->setEnabled(scopes);
        int selected = 0;
        // The count comes from the page flags whichever scope is checked; without a page list it
        // stays 0, and OK then refuses the chosen pages.
        if (v_.m_pages != nullptr)
            selected = static_cast<int>(std::count_if(
                v_.m_pages->begin(), v_.m_pages->end(),
                [](const document::PageSelectItem& item) { return item.selected == 1; }));
        setCount(selected);
        setChoiceEnabled(chosen_->isChecked() && chosen_->isEnabled());
        // pagesOfScope() reads the count just set: three chosen pages with images ticked enable
        // the title, one chosen page does not unless a document is ticked.
        const bool titled = pagesOfScope() > 1 || docs;
        titleLabel_->setEnabled(titled);
        title_->setEnabled(titled);
        ok_->setEnabled(true);
    }

    void choosePages() {
        if (v_.m_pages == nullptr) return;
        CSelectItem select(this);
        select.SetItems(*v_.m_pages, false);
        if (select.DoModal() != IDOK) return;
        setCount(select.GetSelectedCount());
        // Counts again from the flags in m_pages, so those decide the number that stays on show,
        // and with it whether a title is needed.
        updateControls();
    }

    void say(const char* text) { win::messageBoxUtf8(nullptr, text, kCaption, MB_OK); }

    // The caller's object; it outlives this dialog, which exists just for the length of DoModal().
    CQuellorySaveDlg& v_;
    QCheckBox *text_, *image_, *colour_, *word_, *excel_, *taro_, *pdf_, *pdfText_;
    QRadioButton *current_, *all_, *chosen_;
    QPushButton* choose_;
    QLabel *countLabel_, *titleLabel_;
    QLineEdit *count_, *title_;
    QPushButton* ok_;
    int chosenCount_ = 0;
};

}  // namespace

// Forbidden characters are looked for before the spaces, so " a:b" gives 2 and not -2, while " ab"
// gives -2 and "ab" gives -1. A full-width space at an end is accepted.
int FindTitleFault(const QString& title) {
    const QString forbidden = QString::fromUtf8(kForbidden);
    for (int i = 0; i < title.size(); ++i)
        if (forbidden.contains(title[i])) return i;
    if (title.startsWith(QLatin1Char(' ')) || title.endsWith(QLatin1Char(' '))) return -2;
    return -1;
}

int CQuellorySaveDlg::DoModal() {
    FilingDialog dialog(*this, parent_);
    // Any way of closing other than an accepted OK, such as Escape, counts as cancel.
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

}  // namespace varnel
