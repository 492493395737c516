/*
 * Runs a dialog that adds one search and replacement pair to a replace list file. OK leads through
 * accept to AppendEntry, which has CheckNewEntry vet the search text before the pair is written;
 * the dialog closes as accepted, and the histories are stored, only once the append succeeds. The
 * list path lives in m_listPath, which typing in the path box and the file chooser both update and
 * which the check and the append read. Texts are held as UTF-8 and converted to Shift-JIS on their
 * way to the list functions.
 */
#include "ui/text/replace_list_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/replace_list_file.h"  // for CheckNewReplacePair, AppendReplacePair
#include "codepage.h"                // for win::utf8ToSjis
#include "msgbox.h"                  // for win::messageBoxUtf8

namespace varnel::text {

namespace {

constexpr char kCaption[] = "置換リストに追加";
constexpr char kNoSearchText[] = "検索文字列が設定されていません。";
constexpr char kAlreadyListed[] = "検索文字列は既に登録されています。";
constexpr char kListFull[] = "リストがいっぱいです。 これ以上登録できません。";
constexpr char kListFilter[] = "List Search Log Files(*.lst)";
constexpr int kMaxPathBytes = 255;

}  // namespace

CSetListSearchStrDlg::CSetListSearchStrDlg(const std::string& search, const std::string& listPath,
                                           SearchDialogHost& host, QWidget* parent)
    : QDialog(parent), m_host(host), m_listPath(listPath), m_search(search) {
    setWindowTitle(QString::fromUtf8(kCaption));
    m_pathBox = new QLineEdit(this);
    m_pathBox->setObjectName(QString::number(kPathBox));
    m_pathBox->setMaxLength(kMaxPathBytes);
    auto* pathButton = new QPushButton(QStringLiteral("..."), this);
    pathButton->setObjectName(QString::number(kPathButton));
    pathButton->setToolTip(QString::fromUtf8("置換リスト変更"));
    const auto combo = [&](int id, bool replacement) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::number(id));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->lineEdit()->setMaxLength(kMaxSearchBytes);
        box->setMinimumWidth(220);
        for (const std::string& entry : m_host.searchHistory(replacement, false))
            if (!entry.empty()) box->addItem(QString::fromStdString(entry));
        // Qt makes the first item added to an empty combo box current, so selection and edit text
        // are reset here to let the field start blank despite its history.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
        return box;
    };
    m_searchBox = combo(kSearchCombo, false);
    m_replaceBox = combo(kReplaceCombo, true);
    // Has to come after combo(), which leaves the edit text empty.
    m_searchBox->setEditText(QString::fromStdString(search));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(IDCANCEL));
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("キャンセル"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QString::fromUtf8("検索文字列"), this), 0, 0);
    grid->addWidget(m_searchBox, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QString::fromUtf8("置換文字列"), this), 1, 0);
    grid->addWidget(m_replaceBox, 1, 1, 1, 2);
    grid->addWidget(m_pathBox, 2, 0, 1, 2);
    grid->addWidget(pathButton, 2, 2);
    grid->addWidget(buttons, 3, 0, 1, 3);

    connect(pathButton, &QPushButton::clicked, this, &CSetListSearchStrDlg::chooseListFile);
    // textEdited fires for the user's typing but not for setText, so showPath can refill the box
    // without coming back through here.
    connect(m_pathBox, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_listPath = text.toStdString();
        m_pathBox->setToolTip(text);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &CSetListSearchStrDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSetListSearchStrDlg::reject);
    showPath();
}

void CSetListSearchStrDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The search text is given: the replacement is what is typed.
    m_replaceBox->setFocus();
}

// Copies m_listPath to the box, never the other way; callers set the member first.
void CSetListSearchStrDlg::showPath() {
    m_pathBox->setText(QString::fromStdString(m_listPath));
    m_pathBox->setToolTip(QString::fromStdString(m_listPath));
}

// Tests m_search, not the combo box, so the member must be up to date before the call. Only kOk
// returns true.
bool CSetListSearchStrDlg::CheckNewEntry() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const NewPairCheck check =
        CheckNewReplacePair(m_listPath, win::utf8ToSjis(m_search), m_host.replaceListLimit());
    // Restored before the switch so that the message boxes don't appear under the wait cursor;
    // each override needs its own restore.
    QApplication::restoreOverrideCursor();
    switch (check) {
    case NewPairCheck::kOk: return true;
    case NewPairCheck::kEmptySearch: win::messageBoxUtf8(nullptr, kNoSearchText, kCaption, MB_OK); break;
    case NewPairCheck::kAlreadyListed: win::messageBoxUtf8(nullptr, kAlreadyListed, kCaption, MB_OK); break;
    case NewPairCheck::kListFull: win::messageBoxUtf8(nullptr, kListFull, kCaption, MB_OK | MB_ICONERROR); break;
    case NewPairCheck::kFileError: break;
    }
    return false;
}

bool CSetListSearchStrDlg::AppendEntry() {
    // Stored before CheckNewEntry, which reads this member; otherwise the text given to the
    // constructor would be tested instead of the edited one.
    m_search = m_searchBox->currentText().toStdString();
    const std::string replacement = m_replaceBox->currentText().toStdString();
    if (!CheckNewEntry()) {
        // A refused pair puts the focus back on the search text, the part the check is about.
        m_searchBox->setFocus();
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool appended =
        AppendReplacePair(m_listPath, {win::utf8ToSjis(m_search), win::utf8ToSjis(replacement)});
    QApplication::restoreOverrideCursor();
    return appended;
}

void CSetListSearchStrDlg::accept() {
    // Returning without QDialog::accept keeps the dialog open with its entries, so the user can
    // correct them and press OK again.
    if (!AppendEntry()) return;
    for (QComboBox* box : {m_searchBox, m_replaceBox}) {
        // Done before the entries are collected, so that the stored list includes the text just
        // used.
        MoveToTopOfHistory(box, box->currentText());
        std::vector<std::string> entries;
        // Stores at most kHistoryEntries items, counted from the top; anything further down the
        // box is left out.
        for (int i = 0; i < box->count() && i < CSearchRepDlg::kHistoryEntries; ++i)
            entries.push_back(box->itemText(i).toStdString());
        // The first argument selects the history, true for replacements and false for searches,
        // matching the flag the constructor loads each box with.
        m_host.storeSearchHistory(box == m_replaceBox, false, entries);
    }
    QDialog::accept();
}

void CSetListSearchStrDlg::chooseListFile() {
    const QString chosen = QFileDialog::getOpenFileName(this, QString::fromUtf8("置換リストの変更"),
                                                        QString::fromStdString(m_listPath),
                                                        QString::fromUtf8(kListFilter));
    // Cancelling the file dialog yields an empty string, and the current path then stays as it is.
    if (chosen.isEmpty()) return;
    m_listPath = chosen.toStdString();
    showPath();
}

}  // namespace varnel::text
