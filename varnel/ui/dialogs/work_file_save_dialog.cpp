/*
 * Runs the save and open dialogs for OCR work files. DoModal adds a panel of range and colour
 * options to the file dialog, fills it from the public members, then shows the dialog until the
 * user cancels or accept() passes. accept() copies the panel back into the members, completes the
 * file name and marks the pages in the list behind m_pages. The chosen-page count ties the steps
 * together: DoModal and the selection list set it, and accept() refuses a chosen range while it is
 * zero.
 */
#include "ui/dialogs/work_file_save_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>

#include "msgbox.h"                         // for win::messageBoxUtf8, IDOK
#include "ui/dialogs/result_save_dialog.h"  // for CSelectItem
#include "ui/dialogs/typed_save_dialog.h"   // for TypedSaveDialog

namespace varnel {

using namespace document;

namespace {

constexpr char kCaption[] = "OCR作業ファイルの保存";
constexpr char kFilter[] = "OCR作業ファイル (*.vln)";
constexpr char kExtension[] = "vln";
constexpr char kUntitled[] = "Untitled";
constexpr char kRangeGroup[] = "保存範囲";
constexpr char kAllPagesText[] = "全ページ(&A)";
constexpr char kCurrentPageText[] = "現ページ(&C)";
constexpr char kChosenPagesText[] = "範囲指定(&G)";
constexpr char kChooseText[] = "選択(&R)...";
constexpr char kChosenCountText[] = "選択数：";
constexpr char kOptionsGroup[] = "保存オプション";
constexpr char kReduceText[] = "カラー画像を白黒に減色して保存(&M)";
constexpr char kNoRange[] = "保存範囲が指定されていません。";
// accept() swaps the path in with find and replace, not printf, so a percent sign in a path does
// no harm. The "%s" must stay in the text: without it find gives npos and replace throws.
constexpr char kExistsQuestion[] = "%sは既に存在しています。\n上書きしますか?";
constexpr int kWorkFileCode = 99;
constexpr char kOpenCaption[] = "OCR作業ファイルを開く";
constexpr char kOpenFilter[] = "OCR作業ファイル (*.vln)";
constexpr char kOpenText[] = "開く(&O)";
constexpr char kCancelText[] = "キャンセル";

}  // namespace

// The option widgets shown below the file list. Qt parents own them, so the raw pointers stay
// valid as long as this panel lives.
class COcrFileSaveDlg::Part : public QWidget {
public:
    // These numbers serve here only as the widgets' object names.
    enum ControlId : int {
        kAllPages = 20702, kCurrentPage = 20703, kChosenPages = 20704, kChoose = 20722, kChosenLabel = 1568,
        kChosenCount = 20724, kReduce = 1677,
    };

    explicit Part(QWidget* parent) : QWidget(parent) {
        auto* row = new QGridLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        auto* range = new QGroupBox(QString::fromUtf8(kRangeGroup), this);
        auto* rangeRows = new QGridLayout(range);
        // The three radio buttons must share one parent, because Qt makes buttons exclusive among
        // siblings.
        all = named(new QRadioButton(QString::fromUtf8(kAllPagesText), range), kAllPages);
        current = named(new QRadioButton(QString::fromUtf8(kCurrentPageText), range), kCurrentPage);
        chosen = named(new QRadioButton(QString::fromUtf8(kChosenPagesText), range), kChosenPages);
        choose = named(new QPushButton(QString::fromUtf8(kChooseText), range), kChoose);
        chosenLabel = named(new QLabel(QString::fromUtf8(kChosenCountText), range), kChosenLabel);
        chosenCount = named(new QLabel(QStringLiteral("0"), range), kChosenCount);
        rangeRows->addWidget(all, 0, 0);
        rangeRows->addWidget(current, 1, 0);
        rangeRows->addWidget(chosen, 2, 0);
        rangeRows->addWidget(choose, 2, 1);
        rangeRows->addWidget(chosenLabel, 3, 0, Qt::AlignRight);
        rangeRows->addWidget(chosenCount, 3, 1);
        auto* options = new QGroupBox(QString::fromUtf8(kOptionsGroup), this);
        auto* optionRows = new QVBoxLayout(options);
        reduce = named(new QCheckBox(QString::fromUtf8(kReduceText), options), kReduce);
        optionRows->addWidget(reduce);
        optionRows->addStretch(1);
        row->addWidget(range, 0, 0);
        row->addWidget(options, 0, 1);
        // The empty third column takes the spare width, so the two groups stay together at the
        // left.
        row->setColumnStretch(2, 1);
    }

    // Returns the widget it was given, so that creating, naming and storing fit in one expression.
    // The name is the id in decimal, such as "20702".
    template <typename W>
    static W* named(W* widget, int id) {
        widget->setObjectName(QString::number(id));
        return widget;
    }
    // All pages is the fallback when neither of the other two buttons is checked.
    int range() const { return current->isChecked() ? kScopeCurrentPage : chosen->isChecked() ? kScopeChosenPages : kScopeAllPages; }
    // Reads only the button's present state, so running twice for one click (one button goes off,
    // another on) gives the same result.
    void enableChoice() {
        const bool on = chosen->isChecked();
        choose->setEnabled(on);
        chosenLabel->setEnabled(on);
        chosenCount->setEnabled(on);
    }

    QRadioButton *all, *current, *chosen;
    QPushButton* choose;
    QLabel *chosenLabel, *chosenCount;
    QCheckBox* reduce;
};

COcrFileSaveDlg::COcrFileSaveDlg(const std::string& folder, QWidget* parent)
    : d_(std::make_unique<TypedSaveDialog>(
          std::vector<SaveTypeRow>{{QString::fromUtf8(kFilter), QString::fromUtf8(kExtension), kWorkFileCode}},
          QString::fromUtf8(kCaption), kUntitled, folder, kWorkFileCode, parent)) {}

// Defined here and not in the header, because unique_ptr can delete TypedSaveDialog only where its
// type is complete.
COcrFileSaveDlg::~COcrFileSaveDlg() = default;

QFileDialog* COcrFileSaveDlg::dialog() const { return &d_->dialog(); }

int COcrFileSaveDlg::DoModal() {
    part_ = new Part(&d_->dialog());
    d_->addBelow(part_);
    Part& p = *part_;
    // A disabled button must not be the checked one, so a preset current-page range falls back to
    // all pages.
    if (!m_bCurrentPageAvailable) {
        p.current->setEnabled(false);
        if (m_nRange == kScopeCurrentPage) m_nRange = kScopeAllPages;
    }
    (m_nRange == kScopeCurrentPage ? p.current : m_nRange == kScopeChosenPages ? p.chosen : p.all)->setChecked(true);
    p.reduce->setChecked(m_bReduceColour != 0);
    // The count shows the pages the list has selected already.
    chosenCount_ = 0;
    // Without a page list the count stays 0, and accept() then refuses the chosen range.
    if (m_pages != nullptr)
        for (const PageSelectItem& item : *m_pages) chosenCount_ += item.selected != 0 ? 1 : 0;
    p.chosenCount->setText(QString::number(chosenCount_));
    p.enableChoice();
    // These connections come after the first setChecked, which is why enableChoice() was called
    // once by hand. With the panel as context object they end when it is destroyed, so the
    // captured reference cannot outlive it.
    for (QRadioButton* r : {p.all, p.current, p.chosen})
        QObject::connect(r, &QRadioButton::toggled, &p, [&p] { p.enableChoice(); });
    QObject::connect(p.choose, &QPushButton::clicked, &p, [this] {
        if (m_pages == nullptr) return;
        CSelectItem choice(&d_->dialog());
        choice.SetItems(*m_pages, true);
        // Leaving the list without OK keeps the earlier count and its label.
        if (choice.DoModal() != IDOK) return;
        chosenCount_ = choice.GetSelectedCount();
        part_->chosenCount->setText(QString::number(chosenCount_));
    });
    int result = IDCANCEL;
    // A refused OK shows the same dialog again. The panel is not rebuilt, so the user's range and
    // check box stay as they were.
    for (;;) {
        result = d_->exec();
        if (result != IDOK || accept()) break;
    }
    return result;
}

// Range and colour option are stored before the checks, so they change even when the OK is
// refused. The path and the page marks are written only after every check has passed.
bool COcrFileSaveDlg::accept() {
    Part& p = *part_;
    m_nRange = p.range();
    m_bReduceColour = p.reduce->isChecked() ? 1 : 0;
    std::string path = d_->pathName();
    // The extension is appended, not exchanged: "a.txt" becomes "a.txt.vln". This comes before the
    // test for an existing file, so that test sees the final name.
    if (std::filesystem::path(path).extension() != std::string(".") + kExtension) path += std::string(".") + kExtension;
    if (m_nRange == kScopeChosenPages && chosenCount_ == 0) {
        win::messageBoxUtf8(nullptr, kNoRange, kCaption, MB_OK | MB_ICONEXCLAMATION);
        // As the default button, it lets Enter open the page list straight away.
        p.choose->setDefault(true);
        p.choose->setFocus();
        return false;
    }
    std::string question = kExistsQuestion;
    question.replace(question.find("%s"), 2, path);
    if (std::filesystem::exists(path) &&
        win::messageBoxUtf8(nullptr, question.c_str(), kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // For a chosen range the marks are left alone. Otherwise each one is overwritten: all pages
    // sets 1 everywhere, and the current page with id 7 sets 1 on items with page id 7 and 0 on
    // the rest.
    if (m_pages != nullptr && m_nRange != kScopeChosenPages)
        for (PageSelectItem& item : *m_pages)
            item.selected = m_nRange == kScopeAllPages || item.pageId == m_nCurrentPage ? 1 : 0;
    path_ = path;
    return true;
}

std::vector<std::string> ChooseWorkFiles(const std::string& folder, QWidget* parent) {
    QFileDialog dialog(parent, QString::fromUtf8(kOpenCaption), QString::fromStdString(folder),
                       QString::fromUtf8(kOpenFilter));
    // Qt's own dialog, as the program's other file dialogs.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Allows several files at once, and only files that exist.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDefaultSuffix(QString::fromUtf8(kExtension));
    dialog.setLabelText(QFileDialog::Accept, QString::fromUtf8(kOpenText));
    dialog.setLabelText(QFileDialog::Reject, QString::fromUtf8(kCancelText));
    std::vector<std::string> files;
    if (dialog.exec() != QDialog::Accepted) return files;
    for (const QString& file : dialog.selectedFiles()) files.push_back(file.toStdString());
    return files;
}

}  // namespace varnel
