/*
 * Asks where and how recognition results are saved: a file dialog with a type list, extended by a
 * panel of options, plus two small dialogs for choosing pages and for the page separator text.
 * CFileSaveDlgEx::DoModal loads its members into the panel, and a change of type goes through
 * typeChanged and then refreshOptions, which enable what the type supports. Layout choices run
 * readBack before refreshOptions, so the members hold the user's choices while the controls may
 * show less. OK passes through accept, which can refuse and bring the dialog back.
 */
#include "ui/dialogs/result_save_dialog.h"

#include <QCheckBox>
#include <QComboBox>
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
#include <filesystem>
#include <iterator>

#include "base/vocabulary.h"  // for kAsianEngineMode
#include "output/output_formats.h"            // for FindOutputFormat, FileKind
#include "msgbox.h"                           // for win::messageBoxUtf8, IDOK
#include "ui/dialogs/document_info_dialogs.h" // for CFileInfoDlg, CEpubInfoDlg
#include "ui/dialogs/typed_save_dialog.h"     // for TypedSaveDialog

namespace varnel {

using namespace document;

namespace {

// How a type keeps the page layout: Word, RTF and Word 2007 by the
// "再現性" list, HTML and XHTML by the "スタイル出力" check; Ichitaro splits
// spreads and offers the page background by itself.
enum class Family { kOther, kWordLike, kTaro, kStyled };

// Which option controls a type enables; any type not listed has every
// option off.
struct TypeOptions {
    // The key optionsOf searches by; the flags that follow drive the enabling in typeChanged and
    // refreshOptions.
    int kind;
    bool image, ruledLines, tablesOnly, pageSettings, append;
    Family family = Family::kOther;
    bool keepsFigures = false;  // without "背景" the list shows "図領域" for a kept choice of pictures
    bool formFields = false;    // check box 1509
    bool information = false;   // button 1501
    bool numeric = false;       // check box 20725, in the Japanese engine mode only
};
// The five flags after the kind are given in every row; later fields are positional too, so one
// can only be set by spelling out those before it. The kKindExcel row, for instance, turns on
// pictures, ruled lines and tables only, keeps figures, and ends with numeric, with formFields and
// information written as false in between.
constexpr TypeOptions kTypeOptions[] = {
    {kKindText, false, false, false, true, true},
    {kKindUnicodeText, false, false, false, false, false},
    {kKindWord, true, false, false, false, false, Family::kWordLike, true, true},
    {kKindRtf, true, false, false, false, false, Family::kWordLike, true, true},
    {kKindWordXml, true, false, false, false, false, Family::kWordLike, true},
    {kKindTaro, true, false, false, false, false, Family::kTaro, true},
    {kKindHtml, true, false, false, false, false, Family::kStyled},
    {kKindXhtml, true, false, false, false, false, Family::kStyled},
    {kKindPdf, true, true, false, false, false, Family::kOther, true, false, true},
    {kKindImagePdf, false, false, false, false, false, Family::kOther, false, false, true},
    {kKindCompressedImagePdf, false, false, false, false, false, Family::kOther, false, false, true},
    {kKindExcel, true, true, true, false, false, Family::kOther, true, false, false, true},
    {kKindExcelXml, true, true, true, false, false, Family::kOther, true, false, false, true},
    {kKindCsvByBlock, false, false, true, false, false},
    {kKindCsvByPage, false, false, true, false, false},
    {kKindPowerPoint, false, false, false, false, false, Family::kOther, true},
    {kKindPowerPointXml, false, false, false, false, false, Family::kOther, true},
    {kKindDelimited, false, false, true, true, false},
    {kKindXps, true, false, false, false, false, Family::kOther, true},
    {kKindEpub, true, false, false, false, false, Family::kOther, true, false, true},
};

// The entries of the "再現性" list, in order.
enum Reproduction : int { kReproduceLayout = 0, kReproduceColumns = 1, kReproduceText = 2 };
// The order matches Reproduction, since the list's index is stored directly in m_nReproduction and
// compared with those values.
constexpr const char* kReproductionChoices[] = {"レイアウト優先", "段組み優先", "テキスト"};
// Stored by index in m_nSpreadSplit; entry 0 has to remain "no split", because refreshOptions
// offers the background only when the value is 0.
constexpr const char* kSpreadSplitChoices[] = {"なし", "横書分割", "縦書分割"};
enum ImageChoice : int { kImageNone = 0, kImageFigures = 1, kImageBackground = 2 };

// From this many pages on a save asks first: large files take long to
// write and to open.
constexpr int kLargeSavePages = 1000;

// Used as the window title when the caller gives no caption, and as the title of the message boxes
// in accept in either case.
constexpr char kDefaultCaption[] = "名前を付けて保存";
constexpr char kAllPagesText[] = "全ページ(&A)";
constexpr char kCurrentPageText[] = "現ページ(&C)";
constexpr char kChosenPagesText[] = "範囲指定(&G)";
constexpr char kChooseText[] = "選択(&R)...";
constexpr char kChosenCountText[] = "選択数：";
constexpr char kAppendText[] = "追加して保存(&E)";
constexpr char kStyleText[] = "スタイル出力(&L)";
constexpr char kLayoutText[] = "レイアウト優先(&L)";
constexpr char kRuledLinesText[] = "罫線出力(&K)";
constexpr char kTablesOnlyText[] = "表のみ出力(&T)";
constexpr char kImageSaveText[] = "画像保存";
constexpr char kReproductionText[] = "再現性";
constexpr char kSpreadSplitText[] = "見開き分割";
// "背景" must stay last: refreshOptions withholds it by filling the list with one entry fewer.
constexpr const char* kImageChoices[] = {"なし", "図領域", "背景"};  // in ImageChoice order
constexpr char kFormFieldsText[] = "フォームフィールド出力(&F)";
constexpr char kNumericText[] = "数値化(&V)";
constexpr char kPerPageText[] = "画像名を使用してページ毎に保存(&H)";
constexpr char kAreaNameText[] = "フィールドの認識結果をファイル名とする(&R)";
constexpr char kPdfInfoButton[] = "書類情報(&J)...";
constexpr char kEpubInfoButton[] = "文書情報(&J)...";
constexpr char kPageTermButton[] = "ページ区切り設定(&P)...";
constexpr char kDelimiterButton[] = "区切り文字設定(&P)...";
// The placeholder is replaced by withNumber, not by a printf function, so it has to be the first
// "%" in the text and exactly two characters long.
constexpr char kExistsQuestion[] = "%sは既に存在しています。\n上書きしますか?";
constexpr char kNoRange[] = "保存範囲が指定されていません。";
constexpr char kLargeSave[] =
    "保存ページが%dページ選択されています。\n"
    "認識結果の内容によっては、保存に時間がかかる場合があります。\n"
    "また、保存したファイルを開くアプリケーションで表示に時間がかかったり、正しく表示されない場合があります。\n"
    "保存を実行しますか？";
constexpr char kListLabel[] = "認識した画像リスト(&L):";
constexpr char kImageListLabel[] = "画像リスト(&L):";
constexpr char kTermCaption[] = "テキスト保存ページ区切り設定";
constexpr char kTermInsertText[] = "テキストファイル保存時に、ページ区切り文字を挿入する(&I)";
constexpr char kTermDefaultText[] = "デフォルトに戻す(&R)";
constexpr char kTermNote[] = "%PAGE% 文字は実際のページ番号に置換されます。";
constexpr std::size_t kMaxDialogText = 100;  // characters; longer texts keep the default

// A kind without a row gets every option off instead of an error, so a new type appears in the
// dialog with its options greyed until it is added to kTypeOptions.
TypeOptions optionsOf(int kind) {
    const auto it = std::find_if(std::begin(kTypeOptions), std::end(kTypeOptions),
                                 [kind](const TypeOptions& o) { return o.kind == kind; });
    return it == std::end(kTypeOptions) ? TypeOptions{kind, false, false, false, false, false} : *it;
}

// Appends to whatever the list already holds; refreshOptions therefore clears the picture list
// before filling it again.
void fill(QComboBox& list, const char* const* entries, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) list.addItem(QString::fromUtf8(entries[i]));
}

// The type list's entries with the extension each adds (without its dot).
std::vector<SaveTypeRow> typeRows(const std::vector<int>& kinds) {
    std::vector<SaveTypeRow> rows;
    for (int kind : kinds) {
        // Kinds that have no format or no filter text are left out, so the list can be shorter
        // than the kinds given. The others keep the caller's order, and ".txt" as an extension is
        // stored as "txt".
        const OutputFormat* format = FindOutputFormat(kind);
        if (format && format->dialogFilter)
            rows.push_back({QString::fromUtf8(format->dialogFilter), QString::fromUtf8(format->extension + 1), kind});
    }
    return rows;
}

std::string withNumber(const char* format, const std::string& value) {
    std::string text = format;
    // Replaces the first "%" and the character after it: "%dページ" with "1200" gives "1200ページ". The
    // format must contain a "%", as replace throws when find has found nothing. The inserted value
    // is not scanned, so a path with "%" in it comes through unchanged.
    text.replace(text.find("%"), 2, value);
    return text;
}

// Controls are found by their id, as the dialog's template numbers them.
template <typename W>
W* named(W* widget, int id) {
    // The id becomes the decimal object name, so a control can be looked up with findChild, for
    // example under "20723". Returning the widget lets creation and naming share one expression.
    widget->setObjectName(QString::number(id));
    return widget;
}

}  // namespace

void CSelectItem::SetItems(PageSelection& items, bool imageListLabel) {
    // Keeps a pointer, not a copy: the caller's list must live until DoModal has returned, because
    // the choice is written back into it.
    items_ = &items;
    imageListLabel_ = imageListLabel;
}

void CSelectItem::SetOkText(const std::string& text) {
    // Counts QString characters, not UTF-8 bytes: 50 kana take 150 bytes but pass. A text of 99
    // characters is taken, one of 100 is ignored and the previous text stays.
    if (QString::fromStdString(text).size() < static_cast<int>(kMaxDialogText)) okText_ = text;
}

void CSelectItem::SetTitle(const std::string& text) {
    if (QString::fromStdString(text).size() < static_cast<int>(kMaxDialogText)) title_ = text;
}

// Works on the caller's list in place. Cancel leaves both the marks and the count of the last OK
// untouched.
int CSelectItem::DoModal() {
    constexpr int kListId = 20723;
    QDialog dialog(parent_);
    dialog.setWindowTitle(QString::fromStdString(title_));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QString::fromUtf8(imageListLabel_ ? kImageListLabel : kListLabel), &dialog);
    auto* list = named(new QListWidget(&dialog), kListId);
    // Set before the rows are marked: in the default single selection mode, selecting one row
    // would clear the one before it.
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    label->setBuddy(list);
    if (items_ != nullptr)
        for (const PageSelectItem& item : *items_) {
            // Passing the list to the constructor inserts the row at once, which setSelected
            // needs; on an item outside a list it has no effect.
            auto* row = new QListWidgetItem(QString::fromUtf8(item.name), list);
            row->setSelected(item.selected != 0);
        }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromStdString(okText_));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(list);
    layout->addWidget(buttons);
    // Without a page list there is nothing to write back, so even OK is reported as IDCANCEL and
    // callers need to test only one result.
    if (dialog.exec() != QDialog::Accepted || items_ == nullptr) return IDCANCEL;
    selected_ = 0;
    // Rows and pages were created in the same order, so the index links them; the loop stops at
    // the shorter of the two. With pages 1 and 3 of four selected, the marks become 1, 0, 1, 0 and
    // selected_ ends at 2.
    for (int i = 0; i < list->count() && i < static_cast<int>(items_->size()); ++i) {
        const bool on = list->item(i)->isSelected();
        (*items_)[static_cast<std::size_t>(i)].selected = on ? 1 : 0;
        selected_ += on ? 1 : 0;
    }
    return IDOK;
}

int CTextPageTermDlg::DoModal() {
    constexpr int kInsertId = 1022, kTextId = 1511, kDefaultId = 1016;
    constexpr int kMaxTerminator = 80;  // characters
    QDialog dialog(parent_);
    dialog.setWindowTitle(QString::fromUtf8(kTermCaption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* insert = named(new QCheckBox(QString::fromUtf8(kTermInsertText), &dialog), kInsertId);
    auto* text = named(new QLineEdit(QString::fromStdString(m_strTerm), &dialog), kTextId);
    // Also shortens the text already in the box: a stored terminator of more than 80 characters is
    // cut here, and OK then stores the cut text.
    text->setMaxLength(kMaxTerminator);
    auto* restore = named(new QPushButton(QString::fromUtf8(kTermDefaultText), &dialog), kDefaultId);
    // Changes only the box; the member takes the default text when the dialog is confirmed, so
    // Cancel still undoes it.
    QObject::connect(restore, &QPushButton::clicked, text,
                     [text] { text->setText(QString::fromUtf8(document::kDefaultPageTerminator)); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    insert->setChecked(m_bInsert != 0);
    layout->addWidget(insert);
    layout->addWidget(text);
    layout->addWidget(new QLabel(QString::fromUtf8(kTermNote), &dialog));
    layout->addWidget(restore, 0, Qt::AlignLeft);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
    // The check and the text are stored independently, so a text entered while insertion is off is
    // kept as well.
    m_bInsert = insert->isChecked() ? 1 : 0;
    m_strTerm = text->text().toStdString();
    return IDOK;
}

// The options part below the file list.
class CFileSaveDlgEx::Part : public QWidget {
public:
    // The numbers end up as object names through named(), so changing one also changes the name a
    // control is found under.
    enum ControlId : int {
        kAllPages = 20702, kCurrentPage = 20703, kChosenPages = 20704, kChoose = 20722, kChosenLabel = 1568,
        kChosenCount = 20724, kImage = 20720, kRuledLines = 20721, kTablesOnly = 20726, kStyle = 1508,
        kAppend = 1855, kPageSettings = 1512, kReproduction = 1756, kReproductionLabel = 1938, kSpreadSplit = 1755,
        kFormFields = 1509, kNumeric = 20725, kInformationButton = 1501, kPerPage = 1872, kAreaName = 1873, kAreaList = 1942,
    };

    explicit Part(QWidget* parent) : QWidget(parent) {
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        // The three scope buttons have this box as parent, and Qt makes radio buttons with the
        // same parent exclude one another.
        auto* scope = new QGroupBox(this);
        auto* scopeRows = new QGridLayout(scope);
        all = radio(kAllPagesText, kAllPages, scope);
        current = radio(kCurrentPageText, kCurrentPage, scope);
        chosen = radio(kChosenPagesText, kChosenPages, scope);
        choose = named(new QPushButton(QString::fromUtf8(kChooseText), scope), kChoose);
        chosenLabel = named(new QLabel(QString::fromUtf8(kChosenCountText), scope), kChosenLabel);
        chosenCount = named(new QLabel(QStringLiteral("0"), scope), kChosenCount);
        scopeRows->addWidget(all, 0, 0);
        scopeRows->addWidget(current, 1, 0);
        scopeRows->addWidget(chosen, 2, 0);
        scopeRows->addWidget(choose, 2, 1);
        scopeRows->addWidget(chosenLabel, 3, 0, Qt::AlignRight);
        scopeRows->addWidget(chosenCount, 3, 1);
        grid->addWidget(scope, 0, 0, 5, 1);

        auto* imageLabel = new QLabel(QString::fromUtf8(kImageSaveText), this);
        // Left empty here, because its entries depend on the type and the layout; refreshOptions
        // fills it.
        image = named(new QComboBox(this), kImage);
        imageLabel->setBuddy(image);
        // The "再現性" list and the layout check share a row: a type shows one of them.
        reproductionLabel = named(new QLabel(QString::fromUtf8(kReproductionText), this), kReproductionLabel);
        reproduction = named(new QComboBox(this), kReproduction);
        fill(*reproduction, kReproductionChoices, std::size(kReproductionChoices));
        reproductionLabel->setBuddy(reproduction);
        style = named(new QCheckBox(QString::fromUtf8(kStyleText), this), kStyle);
        auto* spreadLabel = new QLabel(QString::fromUtf8(kSpreadSplitText), this);
        spreadSplit = named(new QComboBox(this), kSpreadSplit);
        fill(*spreadSplit, kSpreadSplitChoices, std::size(kSpreadSplitChoices));
        spreadLabel->setBuddy(spreadSplit);
        ruledLines = named(new QCheckBox(QString::fromUtf8(kRuledLinesText), this), kRuledLines);
        tablesOnly = named(new QCheckBox(QString::fromUtf8(kTablesOnlyText), this), kTablesOnly);
        append = named(new QCheckBox(QString::fromUtf8(kAppendText), this), kAppend);
        pageSettings = named(new QPushButton(QString::fromUtf8(kPageTermButton), this), kPageSettings);
        formFields = named(new QCheckBox(QString::fromUtf8(kFormFieldsText), this), kFormFields);
        numeric = named(new QCheckBox(QString::fromUtf8(kNumericText), this), kNumeric);
        // The caption is provisional: typeChanged sets the wording for the PDF types or for EPUB.
        information = named(new QPushButton(QString::fromUtf8(kPdfInfoButton), this), kInformationButton);
        perPage = named(new QCheckBox(QString::fromUtf8(kPerPageText), this), kPerPage);
        areaName = named(new QCheckBox(QString::fromUtf8(kAreaNameText), this), kAreaName);
        areaList = named(new QComboBox(this), kAreaList);
        grid->addWidget(imageLabel, 0, 1);
        grid->addWidget(image, 0, 2);
        grid->addWidget(style, 1, 1, 1, 2);
        grid->addWidget(reproductionLabel, 1, 1);
        grid->addWidget(reproduction, 1, 2);
        grid->addWidget(spreadLabel, 2, 1);
        grid->addWidget(spreadSplit, 2, 2);
        grid->addWidget(ruledLines, 3, 1);
        grid->addWidget(tablesOnly, 3, 2);
        grid->addWidget(append, 4, 1);
        grid->addWidget(pageSettings, 4, 2);
        grid->addWidget(formFields, 5, 1);
        grid->addWidget(numeric, 5, 2);
        grid->addWidget(perPage, 5, 0);
        grid->addWidget(areaName, 6, 0);
        grid->addWidget(areaList, 6, 1);
        grid->addWidget(information, 6, 2);
        grid->setColumnStretch(3, 1);
    }

    QRadioButton* radio(const char* text, int id, QWidget* parent) {
        return named(new QRadioButton(QString::fromUtf8(text), parent), id);
    }
    // Falls back to all pages when neither of the other two buttons is checked.
    int scope() const { return current->isChecked() ? kScopeCurrentPage : chosen->isChecked() ? kScopeChosenPages : kScopeAllPages; }
    // The choose button and the count matter for a chosen range only; the count itself is kept
    // while they are greyed, so switching the scope back and forth loses nothing.
    void enableRange() {
        const bool on = chosen->isChecked();
        choose->setEnabled(on);
        chosenLabel->setEnabled(on);
        chosenCount->setEnabled(on);
    }

    // These pointers do not own anything: the widgets are destroyed with their Qt parents.
    QRadioButton *all, *current, *chosen;
    QPushButton *choose, *pageSettings, *information;
    QLabel *chosenLabel, *chosenCount, *reproductionLabel;
    QComboBox *image, *reproduction, *spreadSplit, *areaList;
    QCheckBox *style, *ruledLines, *tablesOnly, *append, *formFields, *numeric, *perPage, *areaName;
};

// The type list is fixed here from the kinds and starts at the first of them, or at 0 when there
// are none. fileName is also kept in openName_, the name perPageToggled shows while each page is
// saved under its image's name.
CFileSaveDlgEx::CFileSaveDlgEx(const std::vector<int>& kinds, int engineMode, const std::string& fileName,
                               const std::string& folder, const std::string& caption, QWidget* parent)
    : engineMode_(engineMode),
      d_(std::make_unique<TypedSaveDialog>(typeRows(kinds),
                                           QString::fromUtf8(caption.empty() ? kDefaultCaption : caption.c_str()),
                                           fileName.c_str(), folder, kinds.empty() ? 0 : kinds.front(), parent)),
      openName_(fileName) {}

CFileSaveDlgEx::~CFileSaveDlgEx() = default;

QFileDialog* CFileSaveDlgEx::dialog() const { return &d_->dialog(); }

int CFileSaveDlgEx::DoModal() {
    QFileDialog& dialog = d_->dialog();
    // Given to the dialog as parent, which also deletes it; part_ is only a reference for the
    // handlers.
    part_ = new Part(&dialog);
    d_->addBelow(part_);
    Part& p = *part_;
    // Page numbers start at 1, so a smaller value means there is no current page: the button is
    // greyed and a stored current-page scope becomes all pages, as it could not be chosen by hand
    // either.
    if (m_nCurrentPage < 1) {
        p.current->setEnabled(false);
        if (m_nSaveScope == kScopeCurrentPage) m_nSaveScope = kScopeAllPages;
    }
    (m_nSaveScope == kScopeCurrentPage ? p.current : m_nSaveScope == kScopeChosenPages ? p.chosen : p.all)->setChecked(true);
    p.enableRange();
    // toggled also fires for the button that loses its check, so leaving the range choice greys
    // its controls.
    for (QRadioButton* r : {p.all, p.current, p.chosen}) QObject::connect(r, &QRadioButton::toggled, &p, [&p] { p.enableRange(); });
    // The dialog marks the pages directly in m_pages. Only OK updates the count that accept later
    // checks; after Cancel both the marks and the count stay as they were.
    QObject::connect(p.choose, &QPushButton::clicked, &p, [this] {
        if (m_pages == nullptr) return;
        CSelectItem choice(&d_->dialog());
        choice.SetItems(*m_pages, false);
        if (choice.DoModal() != IDOK) return;
        chosenCount_ = choice.GetSelectedCount();
        part_->chosenCount->setText(QString::number(chosenCount_));
    });
    // One button serves two types, so the current type decides which of the caller's functions
    // runs. If that function was not supplied, the click does nothing.
    QObject::connect(p.pageSettings, &QPushButton::clicked, &p, [this] {
        const int kind = d_->selectedCode();
        if (kind == kKindDelimited && editDelimiters) editDelimiters();
        else if (kind == kKindText && editPageTerminator) editPageTerminator();
    });
    // Stored values outside the list are moved to the nearest entry: -1 gives レイアウト優先, 5 gives
    // テキスト.
    p.reproduction->setCurrentIndex(std::clamp(m_nReproduction, 0, int{kReproduceText}));
    p.spreadSplit->setCurrentIndex(std::clamp(m_nSpreadSplit, 0, static_cast<int>(std::size(kSpreadSplitChoices)) - 1));
    p.style->setChecked(m_bLayoutStyle != 0);
    p.ruledLines->setChecked(m_bRuledLines != 0);
    p.tablesOnly->setChecked(m_bTableOnly != 0);
    p.append->setChecked(m_bAppend != 0);
    p.formFields->setChecked(m_bFormFields != 0);
    p.numeric->setChecked(m_bNumeric != 0);
    QObject::connect(p.information, &QPushButton::clicked, &p, [this] { openInformation(); });
    // The areas that can name the file; without one the choice is greyed.
    for (const AreaName& area : m_areas) p.areaList->addItem(QString::number(area.number), area.number);
    // Clearing the flag also keeps the restore step further down from calling areaNameToggled,
    // which takes the first area and so needs at least one.
    if (m_areas.empty()) m_bAreaTextName = 0;
    p.areaName->setEnabled(!m_areas.empty());
    // The area number is the entry's data, not its index. When the stored number is not in the
    // list, the current entry stays as it is.
    if (const int entry = p.areaList->findData(m_nAreaNumber); entry >= 0) p.areaList->setCurrentIndex(entry);
    p.areaList->setEnabled(false);
    // clicked, unlike toggled, does not fire on setChecked, so the two handlers can clear each
    // other's check without calling each other.
    QObject::connect(p.perPage, &QCheckBox::clicked, &p, [this](bool on) { perPageToggled(on); });
    QObject::connect(p.areaName, &QCheckBox::clicked, &p, [this](bool on) { areaNameToggled(on); });
    QObject::connect(p.areaList, &QComboBox::activated, &p,
                     [this](int entry) { showAreaName(part_->areaList->itemData(entry).toInt()); });
    // The order matters: refreshOptions sets the lists from the members, so without reading first
    // it would put back the value the user has just changed.
    const auto readAndRefresh = [this] {
        readBack();
        refreshOptions();
    };
    QObject::connect(p.style, &QCheckBox::clicked, &p, readAndRefresh);
    QObject::connect(p.reproduction, &QComboBox::activated, &p, readAndRefresh);
    QObject::connect(p.spreadSplit, &QComboBox::activated, &p, readAndRefresh);
    // No other control depends on the picture choice, so reading it is enough and the lists need
    // no rebuild.
    QObject::connect(p.image, &QComboBox::activated, &p, [this] { readBack(); });
    // Connected after the members have been loaded, since typeChanged derives the state of the
    // controls from both.
    d_->onTypeChange = [this] { typeChanged(); };
    // The type given; a type without a row shows the first row.
    d_->selectCode(m_nFileKind);
    // A remembered naming choice comes back as if it had been clicked; the
    // image names win over an area's text.
    if (m_bPerPageImageName != 0) {
        // setChecked alone emits no clicked signal, so the handler is called directly to grey the
        // name box and save the typed name.
        p.perPage->setChecked(true);
        perPageToggled(true);
    } else if (m_bAreaTextName != 0) {
        p.areaName->setChecked(true);
        areaNameToggled(true);
    }
    m_bInitDone = 1;
    int result = IDCANCEL;
    // When accept refuses, for example because an existing file is not to be overwritten, the same
    // dialog runs again with its controls as the user left them. Cancel leaves the loop without
    // calling accept.
    for (;;) {
        result = d_->exec();
        if (result != IDOK || accept()) break;
    }
    // The function captures this and uses the option controls, so it is detached once the dialog
    // is finished.
    d_->onTypeChange = nullptr;
    return result;
}

// The controls follow the type: what it does not use is disabled.
void CFileSaveDlgEx::typeChanged() {
    if (part_ == nullptr) return;
    Part& p = *part_;
    const int kind = d_->selectedCode();
    const TypeOptions o = optionsOf(kind);
    const bool asian = engineMode_ == kAsianEngineMode;
    p.image->setEnabled(o.image);
    p.tablesOnly->setEnabled(o.tablesOnly);
    // The button covers page separators for plain text and delimiters for delimited text. The
    // Asian engine mode rules out the first only: there kKindText greys it, while kKindDelimited
    // keeps it enabled.
    p.pageSettings->setEnabled(o.pageSettings && !(kind == kKindText && asian));
    p.pageSettings->setText(QString::fromUtf8(kind == kKindDelimited ? kDelimiterButton : kPageTermButton));
    // Appending needs a single target file, so it is greyed while pages are saved one by one. That
    // is why perPageToggled calls this method again.
    p.append->setEnabled(o.append && !asian && !p.perPage->isChecked());
    p.formFields->setEnabled(o.formFields);
    p.numeric->setEnabled(o.numeric && engineMode_ == kJapaneseEngineMode);
    p.information->setEnabled(o.information);
    p.information->setText(QString::fromUtf8(kind == kKindEpub ? kEpubInfoButton : kPdfInfoButton));
    // Word, RTF and Word 2007 choose their layout in the "再現性" list; the
    // other types show the check, which only HTML and XHTML use.
    const bool wordLike = o.family == Family::kWordLike;
    // Both sets are laid out in the same grid row, so exactly one of them may be visible at a
    // time.
    p.reproductionLabel->setVisible(wordLike);
    p.reproduction->setVisible(wordLike);
    p.reproduction->setEnabled(wordLike);
    p.style->setVisible(!wordLike);
    p.style->setText(QString::fromUtf8(o.family == Family::kStyled ? kStyleText : kLayoutText));
    p.style->setEnabled(o.family == Family::kStyled);
    // Comes last and handles what depends on the layout choice as well as on the type.
    refreshOptions();
}

// The option members from the controls. A greyed list keeps its member:
// it shows what the type cannot choose, not the user's choice.
void CFileSaveDlgEx::readBack() {
    Part& p = *part_;
    // An example with a spread split of 1 chosen for Word: switching to HTML greys the list and
    // shows entry 0, but the member stays 1, so going back to Word with the layout kept shows 1
    // again.
    if (p.reproduction->isEnabled()) m_nReproduction = p.reproduction->currentIndex();
    if (p.spreadSplit->isEnabled()) m_nSpreadSplit = p.spreadSplit->currentIndex();
    if (p.image->isEnabled()) m_nImageSave = p.image->currentIndex();
    // Check boxes are read even when greyed, because disabling one does not alter its check and so
    // the user's choice is still there.
    m_bLayoutStyle = p.style->isChecked() ? 1 : 0;
    m_bRuledLines = p.ruledLines->isChecked() ? 1 : 0;
    m_bTableOnly = p.tablesOnly->isChecked() ? 1 : 0;
    m_bFormFields = p.formFields->isChecked() ? 1 : 0;
    m_bNumeric = p.numeric->isChecked() ? 1 : 0;
    m_bPerPageImageName = p.perPage->isChecked() ? 1 : 0;
    m_bAreaTextName = p.areaName->isChecked() ? 1 : 0;
}

// PDF information for the three PDF types, the book's for EPUB3.
void CFileSaveDlgEx::openInformation() {
    const int kind = d_->selectedCode();
    if (kind == kKindEpub) {
        // The dialog works on copies of the values; they return to the members after OK only, so
        // Cancel changes nothing.
        CEpubInfoDlg info(kind, &d_->dialog());
        info.m_strTitle = m_strEpubTitle;
        info.m_strAuthor = m_strEpubAuthor;
        info.m_bCover = m_bEpubCover;
        if (info.DoModal() != IDOK) return;
        m_strEpubTitle = info.m_strTitle;
        m_strEpubAuthor = info.m_strAuthor;
        m_bEpubCover = info.m_bCover;
        return;
    }
    // Reached for any type but EPUB; the button is enabled only for types with the information
    // flag, which leaves the PDF ones.
    CFileInfoDlg info(&d_->dialog());
    info.m_strTitle = m_strTitle;
    info.m_strSubject = m_strSubject;
    info.m_strAuthor = m_strAuthor;
    info.m_strKeywords = m_strKeywords;
    info.m_strCreator = m_strCreator;
    info.m_strProducer = m_strProducer;
    if (info.DoModal() != IDOK) return;
    // Four of the six texts are taken back; creator and producer are handed in but keep their
    // values here.
    m_strTitle = info.m_strTitle;
    m_strSubject = info.m_strSubject;
    m_strAuthor = info.m_strAuthor;
    m_strKeywords = info.m_strKeywords;
}

std::string CFileSaveDlgEx::nameShown() const {
    // The name box may be missing, in which case the name reads as empty and showName does
    // nothing.
    const QLineEdit* box = d_->nameBox();
    return box != nullptr ? box->text().toStdString() : std::string();
}

void CFileSaveDlgEx::showName(const std::string& name) {
    if (QLineEdit* box = d_->nameBox(); box != nullptr) box->setText(QString::fromStdString(name));
}

// One file per page under its image's name: the name box shows the name
// the dialog came with, greyed, and only its folder counts.
void CFileSaveDlgEx::perPageToggled(bool on) {
    Part& p = *part_;
    if (QLineEdit* box = d_->nameBox(); box != nullptr) box->setEnabled(!on);
    if (on) {
        // If the area choice is on, the box holds an area's text and areaNameToggled has already
        // saved the typed name; saving again would overwrite it with that text.
        if (!p.areaName->isChecked()) typedName_ = nameShown();
        showName(openName_);
        // This does not run areaNameToggled, so the list and the flag belonging to that choice are
        // reset by hand below.
        p.areaName->setChecked(false);
        p.areaName->setEnabled(!m_areas.empty());
        p.areaList->setEnabled(false);
        m_bAreaTextName = 0;
    } else {
        showName(typedName_);
    }
    // Set before typeChanged, which then works out anew whether appending is possible.
    m_bPerPageImageName = on ? 1 : 0;
    typeChanged();
}

// The name taken from an area's first line: the chosen area's text goes
// into the name box; unchecked, the typed name comes back.
void CFileSaveDlgEx::areaNameToggled(bool on) {
    Part& p = *part_;
    if (on) {
        // With the per-page choice on, the box shows openName_ and the typed name is already held,
        // so it must not be saved a second time.
        if (!p.perPage->isChecked()) typedName_ = nameShown();
        // The per-page choice may have greyed the box; here the area's text stays editable.
        if (QLineEdit* box = d_->nameBox(); box != nullptr) box->setEnabled(true);
        p.perPage->setChecked(false);
        // Greyed until the area choice is cleared, so the user leaves this choice first before
        // taking the other.
        p.perPage->setEnabled(false);
        m_bPerPageImageName = 0;
        p.areaList->setEnabled(true);
        // The stored number may come from other material. With areas 3 and 5 and a stored 4, area
        // 3 is used. front() relies on the check being greyed when there are no areas.
        const bool listed = std::any_of(m_areas.begin(), m_areas.end(),
                                        [this](const AreaName& a) { return a.number == m_nAreaNumber; });
        showAreaName(listed ? m_nAreaNumber : m_areas.front().number);
    } else {
        showName(typedName_);
        p.perPage->setEnabled(true);
        p.areaList->setEnabled(false);
    }
    m_bAreaTextName = on ? 1 : 0;
    typeChanged();
}

void CFileSaveDlgEx::showAreaName(int number) {
    m_nAreaNumber = number;
    // Brings the list in line when the number was set in code; setCurrentIndex does not emit
    // activated, so this method is not entered again.
    if (const int entry = part_->areaList->findData(number); entry >= 0) part_->areaList->setCurrentIndex(entry);
    for (const AreaName& area : m_areas)
        if (area.number == number) showName(area.text);
}

// The options that depend on whether the layout is kept: the ruled lines,
// the page background among the pictures and the spread split.
void CFileSaveDlgEx::refreshOptions() {
    // Works from the members, not from the controls, so they must be current; it then rewrites the
    // lists to show what the type and the layout allow.
    Part& p = *part_;
    const TypeOptions o = optionsOf(d_->selectedCode());
    const bool wordLike = o.family == Family::kWordLike, taro = o.family == Family::kTaro;
    const bool styled = o.family == Family::kStyled;
    // The layout choice lives in two places: the "再現性" list for the Word-like types and the style
    // check for the rest.
    const bool layoutKept = wordLike ? m_nReproduction == kReproduceLayout : m_bLayoutStyle != 0;
    // Three cases: Word-like types allow ruled lines unless テキスト is chosen, HTML and XHTML only
    // with the style check on, and the others as their table row says. For Word, 段組み優先 still
    // enables the check.
    p.ruledLines->setEnabled(wordLike ? m_nReproduction != kReproduceText : styled ? m_bLayoutStyle != 0 : o.ruledLines);
    // The page background goes behind a kept layout only, and never behind the halves of a split spread.
    const bool background = wordLike ? layoutKept && m_nSpreadSplit == 0 : taro ? m_nSpreadSplit == 0 : styled;
    // Rebuilt on each call because the number of entries varies. Clearing loses the current index,
    // which is why it is set again from m_nImageSave.
    p.image->clear();
    fill(*p.image, kImageChoices, std::size(kImageChoices) - (background ? 0 : 1));
    // With a stored choice of 2, HTML shows 背景. PDF has no background entry but keeps figures, so
    // it shows 図領域; CSV shows なし.
    if (background) p.image->setCurrentIndex(std::clamp(m_nImageSave, 0, int{kImageBackground}));
    else p.image->setCurrentIndex(o.keepsFigures && m_nImageSave >= kImageFigures ? kImageFigures : kImageNone);
    const bool splits = taro || wordLike;
    // The spread can be split for Ichitaro at any time, for the Word-like types only while the
    // layout is kept.
    p.spreadSplit->setEnabled(taro || (wordLike && layoutKept));
    // Types that cannot split show "なし" while the member keeps its value. A Word-like type without
    // a kept layout still shows the chosen entry, greyed.
    p.spreadSplit->setCurrentIndex(splits ? std::clamp(m_nSpreadSplit, 0, p.spreadSplit->count() - 1) : 0);
    if (wordLike) p.reproduction->setCurrentIndex(std::clamp(m_nReproduction, 0, int{kReproduceText}));
}

// The name and the pages as OK takes them; false keeps the dialog open.
bool CFileSaveDlgEx::accept() {
    Part& p = *part_;
    const int kind = d_->selectedCode();
    // First, because the per-page flag decides below whether the path is checked at all.
    readBack();
    m_nSaveScope = p.scope();
    // A check left over from plain text must not count for a type that cannot append, so the
    // enabled state is part of the condition.
    m_bAppend = p.append->isEnabled() && p.append->isChecked() ? 1 : 0;
    std::string path = d_->pathName();
    // Skipped when appending, where an existing file is expected, and when saving per page, where
    // the name in the box is not the one written.
    if (!m_bAppend && !m_bPerPageImageName) {
        // The stored extension has no dot, so it is added here: "report" saved as type "txt"
        // becomes "report.txt". This must precede the existence test, which has to look at the
        // final name.
        const std::string extension = "." + d_->selectedType().extension.toStdString();
        if (path.find(extension) == std::string::npos) path += extension;
        if (const std::size_t mark = path.find('?'); mark != std::string::npos && mark > 0) path.erase(mark, 1);
        if (std::filesystem::exists(path) &&
            win::messageBoxUtf8(nullptr, withNumber(kExistsQuestion, path).c_str(), kDefaultCaption,
                                MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    }
    // A range without pages cannot be saved; after the message the focus goes to the choose
    // button, so that Enter opens the page list when the dialog returns.
    if (m_nSaveScope == kScopeChosenPages && chosenCount_ == 0) {
        win::messageBoxUtf8(nullptr, kNoRange, kDefaultCaption, MB_OK | MB_ICONEXCLAMATION);
        p.choose->setDefault(true);
        p.choose->setFocus();
        return false;
    }
    // Used only for the question about large saves. The current page counts as 0 and so never
    // triggers it; for all pages, 999 pass without asking and 1000 ask.
    const int pages = m_nSaveScope == kScopeAllPages    ? (m_pages != nullptr ? static_cast<int>(m_pages->size()) : 0)
                      : m_nSaveScope == kScopeChosenPages ? chosenCount_
                                                         : 0;
    // MB_DEFBUTTON2 makes "no" the default, so pressing Enter without reading returns to the
    // dialog instead of starting a long save.
    if (pages >= kLargeSavePages &&
        win::messageBoxUtf8(nullptr, withNumber(kLargeSave, std::to_string(pages)).c_str(), kDefaultCaption,
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    if (m_pages != nullptr && m_nSaveScope != kScopeChosenPages)
        for (PageSelectItem& item : *m_pages)
            item.selected = m_nSaveScope == kScopeAllPages || item.pageId == m_nCurrentPage ? 1 : 0;
    // The type and the path are stored only after every question has been passed, so a refused OK
    // leaves both as they were. By now the page marks match the scope: all pages, just the current
    // one, or those chosen in CSelectItem.
    m_nFileKind = kind;
    path_ = path;
    return true;
}

}  // namespace varnel
