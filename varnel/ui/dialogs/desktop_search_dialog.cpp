/*
 * Asks for a text file name in a folder and for the pages to save, and hands both back through a
 * CSaveCB. CSaveCB::DoModal first makes sure that a folder is known, then runs a Qt dialog that
 * works by reference on the CSaveCB's members. The dialog lists the folder's text files, keeps OK
 * disabled while the input is incomplete, and on acceptance marks the pages, composes the path,
 * asks before overwriting and stores the result. Separate helpers read the registry to tell which
 * of two tools are installed; that happens once, when a CSaveCB is constructed.
 */
#include "ui/dialogs/desktop_search_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <filesystem>

#include "base/folders.h"                   // for RemoveTrailingSeparator
#include "base/messages.h"                  // for LoadMessageString, kIdsAppTitle
#include "folderbrowser.h"                  // for AfxBrowseForFolder
#include "msgbox.h"                         // for win::messageBoxUtf8, IDOK
#include "registry.h"
#include "res/program_resources.h"
#include "ui/dialogs/result_save_dialog.h"  // for CSelectItem

namespace varnel {
namespace {

namespace fs = std::filesystem;

constexpr char kCaption[] = "CBSearch フォルダへ保存";
constexpr char kNoFolder[] = "認識結果を格納するCBSearchフォルダが設定されていません。\nフォルダを指定してください。";
constexpr char kBrowseTitle[] = "CBSearchフォルダを指定してください。";
constexpr char kExists[] = " ファイル は既に存在します。\n上書きしますか？";
constexpr char kExtension[] = ".TXT";
constexpr int kMaxName = 255;  // characters, as the tool's folder takes them

// Where the other maker's setup notes what it installed.
constexpr char kSetupSelectionKey[] = "SOFTWARE\\Justsystem\\Common\\Setup\\FileGroupSelection";
constexpr char kDesktopSearchSelection[] = "10613";
constexpr char kSetupFolderKey[] = "SOFTWARE\\Justsystem\\Common\\Setup\\Folder";
constexpr char kDesktopSearchFolder[] = "CBC";
constexpr char kInfoFolder[] = "CBIB";
// The setup's folder values are paths of at most this many bytes.
constexpr DWORD kFolderValueBytes = 260;

// Reads one value under HKEY_LOCAL_MACHINE. On entry the size of data is the room offered; on
// return it is the number of bytes read, or 0 after a failure. A value longer than the room makes
// the query fail, so it counts as not read.
bool readMachineValue(const char* keyPath, const char* name, DWORD& type, std::vector<BYTE>& data) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    DWORD size = static_cast<DWORD>(data.size());
    const bool read = RegQueryValueExA(key, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
    // Closed before the result is looked at, so a failed query does not leak the key.
    RegCloseKey(key);
    data.resize(read ? size : 0);
    return read;
}

bool selectionIsOne(const char* name) {
    DWORD type = REG_NONE;
    std::vector<BYTE> data(sizeof(DWORD));
    DWORD value = 0;
    // Type and size are both checked before the copy below, which writes exactly the bytes of one
    // DWORD into value.
    if (!readMachineValue(kSetupSelectionKey, name, type, data) || type != REG_DWORD || data.size() != sizeof(DWORD))
        return false;
    std::copy(data.begin(), data.end(), reinterpret_cast<BYTE*>(&value));
    return value == 1;
}

bool folderIsSet(const char* name) {
    DWORD type = REG_NONE;
    std::vector<BYTE> data(kFolderValueBytes);
    // The test for empty data guards data[0]. A value of another type, or a string whose first
    // byte is the terminator, counts as not set.
    return readMachineValue(kSetupFolderKey, name, type, data) && type == REG_SZ && !data.empty() && data[0] != 0;
}

bool startsWithSeparator(const std::string& name) { return !name.empty() && name.front() == '/'; }

// Holds a reference to the caller's CSaveCB, which must outlive the dialog. The folder and file
// name are written back on acceptance alone, but m_nSelected changes as soon as a page selection
// is confirmed, even if this dialog is then cancelled.
class DesktopSearchDialog : public QDialog {
public:
    DesktopSearchDialog(CSaveCB& values, QWidget* parent) : QDialog(parent), v_(values) {
        setWindowTitle(QString::fromUtf8(kCaption));
        auto* layout = new QGridLayout(this);
        folder_ = named(new QLabel(this), 1379);
        layout->addWidget(folder_, 0, 0, 1, 2);
        auto* browse = named(new QPushButton(QStringLiteral("フォルダ指定(&F)..."), this), 1014);
        layout->addWidget(browse, 0, 2);
        files_ = named(new QListWidget(this), 1051);
        layout->addWidget(files_, 1, 0, 1, 3);
        name_ = named(new QLineEdit(this), 1029);
        name_->setMaxLength(kMaxName);
        layout->addWidget(name_, 2, 0, 1, 3);

        auto* scope = new QGroupBox(QStringLiteral("保存範囲"), this);
        auto* scopeLayout = new QGridLayout(scope);
        all_ = named(new QRadioButton(QStringLiteral("全ページ(&A)"), scope), 20702);
        current_ = named(new QRadioButton(QStringLiteral("現在のページ(&C)"), scope), 20703);
        chosen_ = named(new QRadioButton(QStringLiteral("範囲指定(&G)"), scope), 20704);
        choose_ = named(new QPushButton(QStringLiteral("ページの指定(&P)..."), scope), 20722);
        count_ = named(new QLineEdit(scope), 20724);
        count_->setReadOnly(true);
        scopeLayout->addWidget(all_, 0, 0);
        scopeLayout->addWidget(current_, 1, 0);
        scopeLayout->addWidget(chosen_, 2, 0);
        scopeLayout->addWidget(choose_, 2, 1);
        scopeLayout->addWidget(count_, 2, 2);
        layout->addWidget(scope, 3, 0, 1, 3);

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        // Fetched before the signals are connected: the handlers reach ok_ through updateOk, and
        // checking a radio button further down already fires them.
        ok_ = buttons->button(QDialogButtonBox::Ok);
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons, 4, 0, 1, 3);

        connect(browse, &QPushButton::clicked, this, [this] { browseFolder(); });
        for (QRadioButton* radio : {all_, current_, chosen_})
            connect(radio, &QRadioButton::toggled, this, [this] {
                choose_->setEnabled(chosen_->isChecked());
                updateOk();
            });
        connect(choose_, &QPushButton::clicked, this, [this] { choosePages(); });
        connect(files_, &QListWidget::currentTextChanged, this, [this](const QString& text) {
            // Clearing the list in showFolder also sends this signal, with an empty text.
            // Returning here keeps the name the user has typed when the folder changes.
            if (text.isEmpty()) return;
            name_->setText(text);
            name_->selectAll();
            name_->setFocus();
        });
        connect(files_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
        connect(name_, &QLineEdit::textChanged, this, [this] { updateOk(); });

        // Runs after the connections, so the first states go through the same handlers as later
        // changes. The range choice is not offered as a start state, which is why its button is
        // switched off below.
        showFolder(v_.m_strFolder);
        (v_.m_nPresetAll != 0 || v_.m_nPresetAllPages != 0 ? all_ : current_)->setChecked(true);
        choose_->setEnabled(false);
        count_->setText(QString::number(v_.m_nSelected));
        name_->setFocus();
        updateOk();
    }

    void accept() override {
        // A double click on a file calls this directly, without passing through the OK button, so
        // the button's state is tested here as well.
        if (!ok_->isEnabled()) return;
        if (v_.m_pages != nullptr) {
            // "All" sets every flag; "current" sets the flag of the matching page id and clears
            // the others. With ids 1, 2, 3 and current page 2 the flags become 0, 1, 0. With the
            // range choice the flags stay as they are.
            if (all_->isChecked() || current_->isChecked())
                for (document::PageSelectItem& item : *v_.m_pages)
                    item.selected = all_->isChecked() || item.pageId == v_.m_nCurrentPage ? 1 : 0;
        }
        const std::string path = ComposeDesktopSearchPath(folder_->text().toStdString(), name_->text().toStdString());
        std::error_code error;
        // The error_code form does not throw; if the check itself fails, exists gives false and no
        // question is asked. MB_DEFBUTTON2 makes Cancel the default, so a bare Enter does not
        // overwrite. Cancel returns with the dialog still open.
        if (fs::exists(path, error) &&
            win::messageBoxUtf8(nullptr, (path + kExists).c_str(), LoadMessageString(kIdsAppTitle).c_str(),
                                MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDOK)
            return;
        name_->setText(QString::fromStdString(path));
        v_.m_strFolder = folder_->text().toStdString();
        // Taken from path rather than from the name field, because the field cuts its text at
        // kMaxName characters.
        v_.m_strFileName = path;
        QDialog::accept();
    }

private:
    template <typename W>
    static W* named(W* widget, int id) {
        // The number becomes the Qt object name, by which findChild can reach the widget.
        widget->setObjectName(QString::number(id));
        return widget;
    }

    // The folder shown, and its text files listed in the order the folder
    // gives them (any case of ".txt": the tool's own files are ".TXT").
    void showFolder(std::string folder) {
        RemoveTrailingSeparator(folder);
        folder_->setText(QString::fromStdString(folder));
        files_->clear();
        std::error_code error;
        // Both the constructor and increment report through error instead of throwing, so a
        // missing or unreadable folder leaves the list empty.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const QString name = QString::fromStdString(it->path().filename().string());
            if (name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) && it->is_regular_file(error))
                files_->addItem(name);
        }
    }

    void browseFolder() {
        std::array<char, 4096> chosen{};
        std::string start = folder_->text().toStdString();
        RemoveTrailingSeparator(start);
        if (AfxBrowseForFolder(nullptr, kBrowseTitle, nullptr, start.c_str(), chosen.data(), chosen.size()) !=
            kFolderChosen)
            return;
        // Choosing the folder already shown changes nothing, and its list is not read again.
        if (std::string(chosen.data()) != folder_->text().toStdString()) showFolder(chosen.data());
    }

    void choosePages() {
        // Without pages there is nothing to choose from. The count then stays as it was, and at 0
        // it keeps OK disabled while the range choice is on.
        if (v_.m_pages == nullptr || v_.m_pages->empty()) return;
        CSelectItem select(this);
        select.SetItems(*v_.m_pages, false);
        if (select.DoModal() != IDOK) return;
        v_.m_nSelected = select.GetSelectedCount();
        count_->setText(QString::number(v_.m_nSelected));
        updateOk();
    }

    void updateOk() {
        // Needs a name and, for the range choice, at least one page. A name with the range choice
        // and a count of 0 leaves OK disabled; a count of 3 enables it. The count is read from the
        // field, so the field must be updated before this is called.
        ok_->setEnabled(!name_->text().isEmpty() && (!chosen_->isChecked() || count_->text().toInt() > 0));
    }

    CSaveCB& v_;
    QLabel* folder_;
    QListWidget* files_;
    QLineEdit *name_, *count_;
    QRadioButton *all_, *current_, *chosen_;
    QPushButton *choose_, *ok_;
};

}  // namespace

DesktopSearchTools FindDesktopSearchTools() {
    DesktopSearchTools tools;
    // Either sign is enough: the selection value 1 or a non-empty folder value.
    tools.desktopSearch = selectionIsOne(kDesktopSearchSelection) || folderIsSet(kDesktopSearchFolder);
    tools.infoFolder = folderIsSet(kInfoFolder);
    return tools;
}

// For example, "/docs" with "memo" gives "/docs/memo.TXT", "/docs" with "/memo" gives the same
// path without a doubled separator, and "/docs" with "memo.txt" stays "/docs/memo.txt".
std::string ComposeDesktopSearchPath(const std::string& folder, const std::string& name) {
    std::string path = folder;
    if (!startsWithSeparator(name)) path += '/';
    path += name;
    if (!QString::fromStdString(path).contains(QLatin1String(kExtension), Qt::CaseInsensitive)) path += kExtension;
    return path;
}

CSaveCB::CSaveCB(QWidget* parent) : m_tools(FindDesktopSearchTools()), parent_(parent) {}

// An empty folder is asked for first, and refusing either the notice or the folder browser returns
// IDCANCEL without showing the dialog. A folder chosen here stays in m_strFolder even when the
// dialog is cancelled afterwards.
int CSaveCB::DoModal() {
    if (m_strFolder.empty()) {
        if (win::messageBoxUtf8(nullptr, kNoFolder, kCaption, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
            return IDCANCEL;
        std::array<char, 4096> chosen{};
        if (AfxBrowseForFolder(nullptr, kBrowseTitle, nullptr, "", chosen.data(), chosen.size()) != kFolderChosen)
            return IDCANCEL;
        m_strFolder = chosen.data();
    }
    DesktopSearchDialog dialog(*this, parent_);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

}  // namespace varnel
