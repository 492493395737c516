#include "ui/dialogs/image_open_dialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <iterator>

#include "base/file_helpers.h"          // for the input kinds
#include "base/messages.h"              // for LoadMessageString, kIdsAppTitle
#include "document/dib_pict.h"          // for ScopedPict
#include "idrava_file.h"                // for LoadImageFileProc
#include "msgbox.h"                     // for IDOK, IDCANCEL, win::messageBoxUtf8
#include "res/program_resources.h"
#include "ui/picture/page_image.h"      // for imageOfPict

namespace varnel {

namespace {

constexpr ImageOpenRow kRows[] = {
    {"BMP(*.bmp)", "*.bmp", kInputBmp},
    {"TIFF(*.tif)", "*.tif *.tiff", kInputTiff},
    {"JPEG(*.jpg)", "*.jpg *.jpe *.jpeg", kInputJpeg},
    {"PNG(*.png)", "*.png", kInputPng},
    {"PDF(*.pdf)", "*.pdf", kInputPdf},
    // All the images the program reads, PCX and DCX files too.
    {"すべての対応画像(*.bmp; *.tif; *.jpg; *.png; *.pdf)",
     "*.bmp *.tif *.tiff *.jpg *.jpe *.jpeg *.png *.pdf *.pcx *.dcx", kInputAllImages},
    {"PCX(*.pcx; *.dcx)", "*.pcx *.dcx", kInputPcx},
};
// The extension a typed name without one of ours gets, by row.
constexpr const char* kRowExtensions[] = {".bmp", ".tif", ".jpg", ".png", ".pdf", ".bmp", ".pcx"};
static_assert(std::size(kRowExtensions) == std::size(kRows));
constexpr const char* kTakenExtensions[] = {".bmp", ".tif", ".tiff", ".jpg", ".jpe", ".jpeg", ".png", ".pdf", ".pcx", ".dcx"};

constexpr char kOpenText[] = "開く(&O)";
constexpr char kCancelText[] = "キャンセル";
constexpr char kLookInText[] = "ファイルの場所(&I):";
constexpr char kFileNameText[] = "ファイル名(&N):";
constexpr char kFileTypeText[] = "ファイルの種類(&T):";
constexpr char kShowPreviewText[] = "ﾌﾟﾚﾋﾞｭｰの表示(&V)";
constexpr char kSavePreviewText[] = "ﾌﾟﾚﾋﾞｭｰの保存(&S)";
constexpr char kCameraText[] = "デジカメ画像処理を行う(&D)";
constexpr char kFolderText[] = "フォルダ(&F)...";
constexpr char kPreviewBuildingText[] = "作成中...";
constexpr char kNotFoundText[] =
    "ファイルが見つかりません。ファイルが存在するか確認してください。\n\nファイル名 : ";
// The preview area in pixels (the template's frame is about 100 x 100 dialog units).
constexpr int kPreviewSide = 160;
// The kept preview file is a PNG whatever its name: readers take the format
// from its first bytes.
constexpr char kPreviewFileFormat[] = "PNG";

QString filterText(const ImageOpenRow& row) {
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(row.text), QString::fromUtf8(row.patterns));
}

std::string lowerExtension(const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

QImage readPicture(const std::string& path) {
    document::ScopedPict pict;
    std::string name = path;
    pict.fileName = name.data();
    const bool read = LoadImageFileProc(&pict, 0, 0) > 0;
    pict.fileName = nullptr;
    return read ? picture::imageOfPict(pict, true) : QImage();
}

// The selected file shrunk into the preview area; null when it cannot be
// read or its name has no extension. A preview file beside it, at least as
// new as the image, is shown instead of the image; with keep, a preview
// newly shrunk from the image is written as that file for the next opening
// (a folder that takes no file keeps none, and the preview is shown all the
// same).
QImage previewOf(const std::string& path, bool keep) {
    const std::string previewFile = PreviewFileName(path);
    if (previewFile.empty()) return {};
    const QFileInfo image(QString::fromStdString(path)), stored(QString::fromStdString(previewFile));
    if (stored.isFile() && stored.lastModified() >= image.lastModified())
        if (QImage kept = readPicture(previewFile); !kept.isNull()) return kept;
    const QImage picture = readPicture(path);
    if (picture.isNull()) return {};
    if (picture.width() <= kPreviewSide && picture.height() <= kPreviewSide) return picture;
    const QImage shrunk = picture.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (keep) shrunk.save(QString::fromStdString(previewFile), kPreviewFileFormat);
    return shrunk;
}

}  // namespace

std::span<const ImageOpenRow> imageOpenRows() { return kRows; }

std::string PreviewFileName(const std::string& imagePath) {
    const std::size_t slash = imagePath.find_last_of('/');
    const std::size_t dot = imagePath.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == imagePath.size())
        return {};
    std::string preview = imagePath;
    preview[dot + 1] = 'w';
    return preview;
}

bool HasImageOpenExtension(const std::string& name) {
    const std::string extension = lowerExtension(name);
    return std::find(std::begin(kTakenExtensions), std::end(kTakenExtensions), extension) !=
           std::end(kTakenExtensions);
}

std::string ImageOpenNameForRow(const std::string& name, int row) {
    if (HasImageOpenExtension(name)) return name;
    const bool known = row >= 0 && row < static_cast<int>(std::size(kRowExtensions));
    return name + (known ? kRowExtensions[row] : ".bmp");
}

// The file dialog with the preview, the switches and the folder button; it
// checks a single typed name before it closes.
class ImageOpenDialogPrivate : public QFileDialog {
public:
    ImageOpenDialogPrivate(CFileOpenDlgEx& owner, const QString& caption, const QString& folder, bool singleFile,
                           QWidget* parent)
        : QFileDialog(parent, caption, folder), owner_(owner) {
        // Qt's own dialog, so that the part below the list can join it.
        setOption(QFileDialog::DontUseNativeDialog, true);
        setAcceptMode(QFileDialog::AcceptOpen);
        // Any name may be typed: existence is checked here, after the row's
        // extension was added. Several files are chosen in the lists or
        // typed in quotes.
        setFileMode(QFileDialog::AnyFile);
        if (!singleFile)
            for (QAbstractItemView* list : findChildren<QAbstractItemView*>())
                if (list->objectName() == u"listView" || list->objectName() == u"treeView")
                    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        setLabelText(QFileDialog::Accept, QString::fromUtf8(kOpenText));
        setLabelText(QFileDialog::Reject, QString::fromUtf8(kCancelText));
        setLabelText(QFileDialog::LookIn, QString::fromUtf8(kLookInText));
        setLabelText(QFileDialog::FileName, QString::fromUtf8(kFileNameText));
        setLabelText(QFileDialog::FileType, QString::fromUtf8(kFileTypeText));
        QStringList filters;
        for (const ImageOpenRow& row : kRows) filters << filterText(row);
        setNameFilters(filters);
    }

    void build(int inputKind, bool folderButton) {
        const auto initial = std::find_if(std::begin(kRows), std::end(kRows),
                                          [inputKind](const ImageOpenRow& row) { return row.inputKind == inputKind; });
        selectNameFilter(filterText(initial == std::end(kRows) ? kRows[0] : *initial));

        auto* part = new QWidget(this);
        auto* row = new QHBoxLayout(part);
        row->setContentsMargins(0, 0, 0, 0);
        preview_ = new QLabel(part);
        preview_->setObjectName(QStringLiteral("20691"));
        preview_->setFixedSize(kPreviewSide, kPreviewSide);
        preview_->setAlignment(Qt::AlignCenter);
        preview_->setFrameShape(QFrame::StyledPanel);
        row->addWidget(preview_);
        auto* switches = new QVBoxLayout;
        showPreview_ = new QCheckBox(QString::fromUtf8(kShowPreviewText), part);
        showPreview_->setObjectName(QStringLiteral("20690"));
        showPreview_->setChecked(owner_.m_bShowPreview != 0);
        savePreview_ = new QCheckBox(QString::fromUtf8(kSavePreviewText), part);
        savePreview_->setObjectName(QStringLiteral("1387"));
        savePreview_->setChecked(owner_.m_bSavePreview != 0);
        // Offered only while a preview is shown.
        savePreview_->setEnabled(false);
        camera_ = new QCheckBox(QString::fromUtf8(kCameraText), part);
        camera_->setObjectName(QStringLiteral("1841"));
        // Image files are prepared as camera photographs while it is on;
        // DoModal shows the caller's state.
        connect(camera_, &QCheckBox::toggled, this, [this](bool on) { owner_.m_bCameraProcessing = on ? 1 : 0; });
        auto* folder = new QPushButton(QString::fromUtf8(kFolderText), part);
        folder->setObjectName(QStringLiteral("1630"));
        folder->setEnabled(folderButton);
        switches->addWidget(showPreview_);
        switches->addWidget(savePreview_);
        switches->addWidget(camera_);
        switches->addStretch();
        switches->addWidget(folder, 0, Qt::AlignLeft);
        row->addLayout(switches);
        row->addStretch();
        if (auto* grid = qobject_cast<QGridLayout*>(layout()); grid != nullptr)
            grid->addWidget(part, grid->rowCount(), 0, 1, grid->columnCount());

        // The file in the name field is the selected one: the lists put the
        // name chosen there into it.
        connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { selectionChanged(path); });
        if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            connect(name, &QLineEdit::textChanged, this, [this] {
                const QStringList files = chosenFiles();
                selectionChanged(files.size() == 1 ? files.front() : QString());
            });
        connect(showPreview_, &QCheckBox::toggled, this, [this](bool on) {
            owner_.m_bShowPreview = on ? 1 : 0;
            selectionChanged(current_);
        });
        // Ticked, the preview of the selected file is made again and kept.
        connect(savePreview_, &QCheckBox::toggled, this, [this](bool on) {
            owner_.m_bSavePreview = on ? 1 : 0;
            if (on) selectionChanged(current_);
        });
        connect(folder, &QPushButton::clicked, this, [this] {
            owner_.m_bFolderRequested = 1;
            reject();
        });
    }

    int selectedRow() const {
        const QString chosen = selectedNameFilter();
        for (std::size_t i = 0; i < std::size(kRows); ++i)
            if (filterText(kRows[i]) == chosen) return static_cast<int>(i);
        return 0;
    }

    std::vector<std::string> paths;

protected:
    void accept() override {
        const QStringList files = chosenFiles();
        if (files.size() > 1) {
            // Several files go through at once; the caller checks each one.
            paths.clear();
            for (const QString& file : files) paths.push_back(file.toStdString());
            owner_.m_bMultiSelection = 1;
            QDialog::accept();
            return;
        }
        if (files.isEmpty()) return;
        const QFileInfo typed(files.front());
        if (typed.isDir()) {
            QFileDialog::accept();  // opens the folder
            return;
        }
        const std::string path = ImageOpenNameForRow(files.front().toStdString(), selectedRow());
        if (!QFileInfo(QString::fromStdString(path)).isFile()) {
            win::messageBoxUtf8(nullptr, (kNotFoundText + path).c_str(), LoadMessageString(kIdsAppTitle).c_str(),
                                MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        paths = {path};
        owner_.m_bMultiSelection = 0;
        QDialog::accept();
    }

private:
    // The names in the name field (several in double quotes), in the
    // current folder unless absolute; the lists' selection when it is empty.
    QStringList chosenFiles() const {
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString text = edit != nullptr ? edit->text().trimmed() : QString();
        if (text.isEmpty()) return selectedFiles();
        QStringList names;
        if (text.contains(u'"')) {
            const QStringList parts = text.split(u'"');
            for (qsizetype i = 1; i < parts.size(); i += 2)
                if (!parts[i].isEmpty()) names << parts[i];
        } else {
            names << text;
        }
        QStringList files;
        for (const QString& name : names)
            files << (QDir::isAbsolutePath(name) ? name : directory().absoluteFilePath(name));
        return files;
    }

    // A PDF has no preview: both preview switches go off until another file
    // is selected. Keeping previews is offered while previews are shown.
    void selectionChanged(const QString& path) {
        current_ = path;
        const bool pdf = lowerExtension(path.toStdString()) == ".pdf";
        showPreview_->setEnabled(!pdf);
        savePreview_->setEnabled(!pdf && showPreview_->isChecked());
        QImage image;
        if (!pdf && showPreview_->isChecked() && QFileInfo(path).isFile()) {
            preview_->setText(QString::fromUtf8(kPreviewBuildingText));
            preview_->repaint();
            image = previewOf(path.toStdString(), savePreview_->isChecked());
        }
        if (image.isNull())
            preview_->clear();
        else
            preview_->setPixmap(QPixmap::fromImage(image));
    }

    CFileOpenDlgEx& owner_;
    QLabel* preview_ = nullptr;
    QCheckBox* showPreview_ = nullptr;
    QCheckBox* savePreview_ = nullptr;
    QCheckBox* camera_ = nullptr;

    QString current_;

public:
    void showCameraProcessing(bool on) { camera_->setChecked(on); }
};

CFileOpenDlgEx::CFileOpenDlgEx(const std::string& caption, const std::string& folder, int inputKind,
                               bool singleFile, bool folderButton, QWidget* parent)
    : d_(std::make_unique<ImageOpenDialogPrivate>(*this, QString::fromStdString(caption),
                                                  QString::fromStdString(folder), singleFile, parent)) {
    d_->build(inputKind, folderButton);
}

CFileOpenDlgEx::~CFileOpenDlgEx() = default;

int CFileOpenDlgEx::DoModal() {
    m_bFolderRequested = 0;
    m_bMultiSelection = 0;
    d_->paths.clear();
    d_->showCameraProcessing(m_bCameraProcessing != 0);
    return d_->exec() == QDialog::Accepted && !d_->paths.empty() ? IDOK : IDCANCEL;
}

std::vector<std::string> CFileOpenDlgEx::GetPathNames() const { return d_->paths; }

int CFileOpenDlgEx::GetSelectedInputKind() const {
    return kRows[static_cast<std::size_t>(d_->selectedRow())].inputKind;
}

QFileDialog* CFileOpenDlgEx::dialog() const { return d_.get(); }

}  // namespace varnel
