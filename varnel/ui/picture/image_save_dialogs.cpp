/*
 * Puts the picture window's own controls into two TypedSaveDialog wrappers and reads the choices
 * back once the dialog ends. Each constructor turns one static format table into the dialog's type
 * rows, so the code of a row travels with its filter text and extension. DoModal builds the extra
 * widgets, hangs them below the file list, runs the dialog and copies the widget state into
 * members only on OK. The page dialog also adjusts its scope radios whenever the file type
 * changes. The selection dialog needs setSelection before DoModal to have something to preview.
 */
#include "ui/picture/image_save_dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <functional>
#include <iterator>

#include "document/picture_document.h"  // for the image format codes
#include "msgbox.h"                     // for IDOK, IDCANCEL
#include "ui/dialogs/typed_save_dialog.h"  // for TypedSaveDialog
#include "ui/picture/dib_region.h"      // for readDibRegion

namespace varnel::picture {

using namespace document;

namespace {

// The order here is the order of the list. Ten rows share *.tif, so neither pattern nor extension
// tells the formats apart; the code in the third column does.
constexpr ImageSaveRow kPageImageRows[] = {
    {"BMP", "*.bmp", kFormatBmp},
    {"TIFF(非圧縮)", "*.tif", kFormatTiff},
    {"TIFF(Huffman圧縮)", "*.tif", kFormatTiffHuffman},
    {"TIFF(CCITT G3FAX)", "*.tif", kFormatTiffG3},
    {"TIFF(CCITT G4FAX)", "*.tif", kFormatTiffG4},
    {"TIFF(LZW圧縮)", "*.tif", kFormatTiffLzw},
    {"TIFF(ﾏﾙﾁﾍﾟｰｼﾞ非圧縮)", "*.tif", kFormatMultiTiff},
    {"TIFF(ﾏﾙﾁﾍﾟｰｼﾞHuffman圧縮)", "*.tif", kFormatMultiTiffHuffman},
    {"TIFF(ﾏﾙﾁﾍﾟｰｼﾞCCITT G3FAX)", "*.tif", kFormatMultiTiffG3},
    {"TIFF(ﾏﾙﾁﾍﾟｰｼﾞCCITT G4FAX)", "*.tif", kFormatMultiTiffG4},
    {"TIFF(ﾏﾙﾁﾍﾟｰｼﾞLZW圧縮)", "*.tif", kFormatMultiTiffLzw},
    {"PDF", "*.pdf", kFormatPdf},
    {"PNG", "*.png", kFormatPng},
    {"JPEG", "*.jpg", kFormatJpeg},
};

// No multi-page or PDF rows here: a selection is a single image.
constexpr ImageSaveRow kSelectionRows[] = {
    {"BMP", "*.bmp", kFormatBmp},
    {"TIFF(非圧縮)", "*.tif", kFormatTiff},
    {"TIFF(Huffman圧縮)", "*.tif", kFormatTiffHuffman},
    {"TIFF(CCITT G3FAX)", "*.tif", kFormatTiffG3},
    {"TIFF(CCITT G4FAX)", "*.tif", kFormatTiffG4},
    {"TIFF(LZW圧縮)", "*.tif", kFormatTiffLzw},
    {"PNG(標準圧縮 ｲﾝﾀｰﾚｰｽ無 ﾌｨﾙﾀｰ無)", "*.png", kFormatPng},
    {"JPEG", "*.jpg", kFormatJpeg},
};

constexpr char kCaption[] = "画像ファイルの保存";
constexpr char kAllImagesText[] = "全画像(&A)";
constexpr char kCurrentImageText[] = "現在の画像(&C)";
constexpr char kNumberingNote[] =
    "BMP・TIFF・JPEG・PNGでの全画像保存時はファイル名の末尾に001から始まる3桁の連番が付加されます。";
constexpr char kReductionLabel[] = "縮尺(&C):";
struct Reduction {
    const char* text;
    int divisor;
};
// The combo box is filled from this table in order and its index is kept as the choice, so text
// and divisor must agree within a row. Index 4, for example, shows 1/6 and yields 6.
constexpr Reduction kReductions[] = {{"1/1", 1}, {"1/2", 2}, {"1/3", 3}, {"1/4", 4},
                                     {"1/6", 6}, {"1/8", 8}, {"1/12", 12}, {"1/16", 16}};
// The selection preview's size in pixels (the control is 150 x 100 dialog units).
constexpr int kPreviewWidth = 225, kPreviewHeight = 163;

// Builds the usual file dialog filter form: the first row becomes "BMP (*.bmp)".
QString filterText(const ImageSaveRow& row) {
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(row.text), QString::fromUtf8(row.pattern));
}

}  // namespace

std::span<const ImageSaveRow> pageImageSaveRows() { return kPageImageRows; }
std::span<const ImageSaveRow> selectionSaveRows() { return kSelectionRows; }

// PDF is not counted here, so the page dialog leaves the scope choice open for it.
bool isMultiPageFormat(int code) {
    return code == kFormatMultiTiff || code == kFormatMultiTiffHuffman || code == kFormatMultiTiffG3 ||
           code == kFormatMultiTiffG4 || code == kFormatMultiTiffLzw;
}

namespace {

// The rows of one table as the typed save dialog lists them.
std::vector<SaveTypeRow> typeRows(std::span<const ImageSaveRow> rows) {
    std::vector<SaveTypeRow> out;
    // mid(2) drops the leading "*." so that "*.tif" gives "tif". Every pattern in the tables must
    // therefore be a single one of that shape.
    for (const ImageSaveRow& row : rows)
        out.push_back({filterText(row), QString::fromUtf8(row.pattern).mid(2), row.code});
    return out;
}

// The control id becomes the object name, by which updateForFormat finds the radio again. The
// parent owns the button.
QRadioButton* makeRadio(const char* text, int controlId, QWidget* parent) {
    auto* button = new QRadioButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::number(controlId));
    return button;
}

}  // namespace

CDrawFileSaveDlg::CDrawFileSaveDlg(const char* defaultExtension, const char* fileName, const std::string& folder,
                                   int formatCode, QWidget* parent)
    : d_(std::make_unique<TypedSaveDialog>(typeRows(kPageImageRows), QString::fromUtf8(kCaption), fileName, folder,
                                           formatCode, parent)) {
    (void)defaultExtension;  // every row names its own extension
}

// Defined here, where TypedSaveDialog is a complete type; the header only declares it, and
// unique_ptr could not delete it there.
CDrawFileSaveDlg::~CDrawFileSaveDlg() = default;

// The dialog belongs to d_, so the pointer is good only while this object lives.
QFileDialog* CDrawFileSaveDlg::dialog() const { return &d_->dialog(); }

int CDrawFileSaveDlg::DoModal() {
    constexpr int kAllImagesId = 20702, kCurrentImageId = 20703;
    auto* part = new QWidget(&d_->dialog());
    auto* layout = new QHBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(part);
    auto* buttons = new QHBoxLayout(group);
    QRadioButton* all = makeRadio(kAllImagesText, kAllImagesId, group);
    QRadioButton* current = makeRadio(kCurrentImageText, kCurrentImageId, group);
    buttons->addWidget(all);
    buttons->addWidget(current);
    layout->addWidget(group);
    auto* note = new QLabel(QString::fromUtf8(kNumberingNote), part);
    note->setWordWrap(true);
    layout->addWidget(note, 1);
    d_->addBelow(part);
    (m_nImageScope == kCurrentImage ? current : all)->setChecked(true);
    // Set after the radios are in place, since the callback looks them up. The direct call that
    // follows applies the rules to the initially selected type.
    d_->onTypeChange = [this] { updateForFormat(); };
    updateForFormat();
    const int result = d_->exec();
    // Cancel leaves the scope as it was before the call.
    if (result == IDOK) m_nImageScope = current->isChecked() ? kCurrentImage : kAllImages;
    d_->onTypeChange = nullptr;
    return result;
}

// Multi-page formats hold every page: no choice. Without a current image
// only all images can be saved. A multi-page file replaces a file of its
// name without a question of the document: the dialog asks instead.
void CDrawFileSaveDlg::updateForFormat() {
    const bool multiPage = isMultiPageFormat(GetSelectedImageFormat());
    d_->dialog().setOption(QFileDialog::DontConfirmOverwrite, !multiPage);
    auto* all = d_->dialog().findChild<QRadioButton*>(QStringLiteral("20702"));
    auto* current = d_->dialog().findChild<QRadioButton*>(QStringLiteral("20703"));
    // The overwrite option above is set even when the radios are not there.
    if (all == nullptr || current == nullptr) return;
    // Disabling does not clear a check mark: after a multi-page format is chosen, m_nImageScope
    // can still be kCurrentImage. Callers must test the format with isMultiPageFormat as well.
    all->setEnabled(!multiPage);
    current->setEnabled(!multiPage && m_nCurrentImage > 0);
    // Radios with one parent exclude each other, so this also unchecks the current-image radio,
    // and OK then reports kAllImages. Pages count from 1 here: 0 means no current image, just as
    // -1 does.
    if (m_nCurrentImage <= 0) all->setChecked(true);
}

std::string CDrawFileSaveDlg::GetPathName() const { return d_->pathName(); }
int CDrawFileSaveDlg::GetSelectedImageFormat() const { return d_->selectedCode(); }

CSelectedDrawFileSaveDlg::CSelectedDrawFileSaveDlg(const char* defaultExtension, const char* fileName,
                                                   const std::string& folder, int formatCode, QWidget* parent)
    : d_(std::make_unique<TypedSaveDialog>(typeRows(kSelectionRows), QString::fromUtf8(kCaption), fileName, folder,
                                           formatCode, parent)) {
    (void)defaultExtension;  // every row names its own extension
}

CSelectedDrawFileSaveDlg::~CSelectedDrawFileSaveDlg() = default;

QFileDialog* CSelectedDrawFileSaveDlg::dialog() const { return &d_->dialog(); }

void CSelectedDrawFileSaveDlg::setSelection(const document::PackedDib& image, const RECT& selection) {
    // Only the address is kept: the image must stay alive and in place until DoModal has made the
    // preview.
    image_ = &image;
    selection_ = selection;
}

int CSelectedDrawFileSaveDlg::DoModal() {
    constexpr int kPreviewId = 20707, kReductionId = 20708;
    auto* part = new QWidget(&d_->dialog());
    auto* layout = new QGridLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* preview = new QLabel(part);
    preview->setObjectName(QString::number(kPreviewId));
    preview->setFixedSize(kPreviewWidth, kPreviewHeight);
    preview->setFrameShape(QFrame::Box);
    preview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    preview->setStyleSheet(QStringLiteral("background: gray"));
    // The selection fitted into the preview, its proportions kept.
    const QRect rect(QPoint(selection_.left, selection_.top), QPoint(selection_.right - 1, selection_.bottom - 1));
    // RECT's right and bottom lie just outside the selection, while QRect's corner points are
    // inclusive, hence the -1 above: left 10 and right 110 give columns 10 to 109, a width of 100.
    // With no image set, or a null cut, the preview stays a plain gray box.
    const QImage cut = image_ != nullptr ? readDibRegion(*image_, rect) : QImage();
    if (!cut.isNull())
        preview->setPixmap(QPixmap::fromImage(
            cut.scaled(kPreviewWidth, kPreviewHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    layout->addWidget(preview, 0, 0, 2, 1);
    auto* label = new QLabel(QString::fromUtf8(kReductionLabel), part);
    auto* reduction = new QComboBox(part);
    reduction->setObjectName(QString::number(kReductionId));
    for (const Reduction& item : kReductions) reduction->addItem(QString::fromUtf8(item.text));
    reduction->setCurrentIndex(reductionIndex_);
    label->setBuddy(reduction);
    layout->addWidget(label, 0, 1, Qt::AlignBottom);
    layout->addWidget(reduction, 1, 1, Qt::AlignTop);
    // The empty third column takes the spare width, which keeps the label and the combo box next
    // to the preview.
    layout->setColumnStretch(2, 1);
    d_->addBelow(part);
    const int result = d_->exec();
    // An index into kReductions, not a divisor; reductionDivisor translates it.
    if (result == IDOK) reductionIndex_ = reduction->currentIndex();
    return result;
}

std::string CSelectedDrawFileSaveDlg::GetPathName() const { return d_->pathName(); }
int CSelectedDrawFileSaveDlg::GetSelectedImageFormat() const { return d_->selectedCode(); }

// The clamp keeps the table access in range: a combo box without a current item reports -1, which
// becomes index 0 and so divisor 1.
int CSelectedDrawFileSaveDlg::reductionDivisor() const {
    const int index = std::clamp(reductionIndex_, 0, static_cast<int>(std::size(kReductions)) - 1);
    return kReductions[index].divisor;
}

}  // namespace varnel::picture
