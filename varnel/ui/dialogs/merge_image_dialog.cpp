/*
 * Previews two images joined side by side or one above the other, and writes the joined file on
 * OK. SetImageFiles must come first, then LoadImages, which makes small copies of both. Turning an
 * image or choosing a side changes those copies or m_side, and compose rebuilds the merged preview
 * from them. OK doesn't use the previews: accept passes the file names with the recorded
 * rotations, side and margin to WriteMergedImage.
 */
#include "ui/dialogs/merge_image_dialog.h"

#include <algorithm>
#include <iterator>

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "document/dib_pict.h"       // for ScopedPict
#include "idrava_file.h"             // for LoadImageFileProc
#include "idrava_result.h"
#include "idrava_transform.h"        // for MakeShrinkImageFromPict, MakeShrink8BitPictFrom1BitPict
#include "msgbox.h"                  // for win::messageBoxUtf8
#include "ui/picture/page_image.h"   // for imageOfPict
#include "ui/picture/wait_cursor.h"

namespace varnel {

namespace {

constexpr char kCaption[] = "画像結合";
// Client sides of the previews, pixels: the merged image, and each image.
constexpr int kMergedPreviewSide = 360;
constexpr int kImagePreviewSide = 150;
// Nearest pixel: the previews are only looked at.
constexpr int kNearestPixel = 0;
constexpr int kQuarterTurn = 90;
constexpr int kFullTurn = 360;
constexpr char kTextTooLarge[] = "結合した画像が大きすぎるため作成できません。";
constexpr char kTextNotWritten[] = "結合した画像ファイルを保存できません。\n";
constexpr char kTextUnreadable[] = "画像ファイルを読み込めません。\n";

// The order matters: the index of a text becomes its button's id, which is cast straight to
// document::MergeSide.
const char* const kSideTexts[] = {"右(&R)", "左(&L)", "上(&U)", "下(&B)"};

// An image drawn as large as it fits, its aspect kept, centred.
class FittedImage : public QWidget {
public:
    FittedImage(int side, QWidget* parent) : QWidget(parent) { setFixedSize(side, side); }
    void setImage(const QImage& image) {
        m_image = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        if (m_image.isNull()) return;
        // A 360 x 180 image in a 150-pixel view is drawn as 150 x 75 with its top left corner at
        // (0, 37). The fill above covers the strips left free.
        const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

}  // namespace

// The pictures in shown are already turned, while m_rotation records the total turn for the final
// file; the two must change together.
struct CDlgMergeImage::Private {
    // The images scaled to the previews (1-bit images become 8-bit gray).
    document::ScopedPict shown[2];
    // Null until the first compose, and again whenever composing fails.
    QImage merged;
    // The widgets and the button group belong to their Qt parents; these pointers just refer to
    // them.
    FittedImage* mergedView = nullptr;
    FittedImage* imageViews[2] = {nullptr, nullptr};
    QButtonGroup* sides = nullptr;
};

CDlgMergeImage::CDlgMergeImage(QWidget* parent) : QDialog(parent), d(std::make_unique<Private>()) {
    setWindowTitle(QString::fromUtf8(kCaption));
    setObjectName("mergeImages");
    d->mergedView = new FittedImage(kMergedPreviewSide, this);
    d->mergedView->setObjectName("mergedPreview");

    auto* first = new QGroupBox(QString::fromUtf8("画像１"), this);
    auto* firstLayout = new QVBoxLayout(first);
    d->imageViews[0] = new FittedImage(kImagePreviewSide, first);
    auto* turnFirst = new QPushButton(QString::fromUtf8("右90度回転(&T)"), first);
    firstLayout->addWidget(d->imageViews[0], 0, Qt::AlignHCenter);
    firstLayout->addWidget(turnFirst);

    auto* second = new QGroupBox(QString::fromUtf8("画像２"), this);
    auto* secondLayout = new QVBoxLayout(second);
    d->imageViews[1] = new FittedImage(kImagePreviewSide, second);
    secondLayout->addWidget(d->imageViews[1], 0, Qt::AlignHCenter);
    d->sides = new QButtonGroup(this);
    auto* sideRow = new QHBoxLayout;
    for (int i = 0; i < static_cast<int>(std::size(kSideTexts)); ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(kSideTexts[i]), second);
        d->sides->addButton(button, i);
        sideRow->addWidget(button);
    }
    d->sides->button(static_cast<int>(document::MergeSide::kRight))->setChecked(true);
    secondLayout->addLayout(sideRow);
    auto* turnSecond = new QPushButton(QString::fromUtf8("右90度回転(&E)"), second);
    secondLayout->addWidget(turnSecond);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QString::fromUtf8("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QString::fromUtf8("キャンセル"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);

    auto* side = new QVBoxLayout;
    side->addWidget(first);
    side->addWidget(second);
    side->addStretch(1);
    side->addWidget(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(d->mergedView);
    layout->addLayout(side);

    // idClicked reports clicks but not setChecked, so chooseSide can check the button itself
    // without being called again.
    connect(d->sides, &QButtonGroup::idClicked, this,
            [this](int id) { chooseSide(static_cast<document::MergeSide>(id)); });
    connect(turnFirst, &QPushButton::clicked, this, [this] { turnImage(0); });
    connect(turnSecond, &QPushButton::clicked, this, [this] { turnImage(1); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgMergeImage::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgMergeImage::reject);
}

CDlgMergeImage::~CDlgMergeImage() = default;

// Only records the names. The files are needed again at OK, so they must stay in place while the
// dialog is open.
void CDlgMergeImage::SetImageFiles(const std::string& first, const std::string& second) {
    m_files[0] = first;
    m_files[1] = second;
}

// On failure failedFile names the image that stopped the loading, and the rotations, side and
// merged preview are not reset.
bool CDlgMergeImage::LoadImages(std::string& failedFile) {
    document::ScopedPict full[2];
    for (int i = 0; i < 2; ++i) {
        std::string name = m_files[i];
        // The picture borrows the buffer of the local string, so the pointer is cleared before
        // that string goes out of scope.
        full[i].fileName = name.data();
        const int loaded = LoadImageFileProc(&full[i], 0, 0);
        full[i].fileName = nullptr;
        if (loaded != kIdravaOk) {
            failedFile = m_files[i];
            return false;
        }
    }
    // One factor for both, so that the previews keep their sizes' ratio; it
    // may enlarge small images.
    const int largest = std::max({full[0].width, full[0].height, full[1].width, full[1].height});
    // With images of 2400 x 3000 and 1200 x 1000 the largest side is 3000 and the factor 0.12,
    // giving about 288 x 360 and 144 x 120. A largest side of 180 gives factor 2.
    const double factor = static_cast<double>(kMergedPreviewSide) / largest;
    for (int i = 0; i < 2; ++i) {
        const int scaled = full[i].bitsPerPixel == 1
                               ? MakeShrink8BitPictFrom1BitPict(&full[i], &d->shown[i], factor)
                               : MakeShrinkImageFromPict(&full[i], &d->shown[i], factor, kNearestPixel);
        if (scaled != kIdravaOk) {
            failedFile = m_files[i];
            return false;
        }
        d->imageViews[i]->setImage(picture::imageOfPict(d->shown[i], true));
    }
    // The new copies are unturned, so rotations left from earlier images would make the written
    // file differ from the preview.
    m_rotation[0] = m_rotation[1] = 0;
    m_side = document::MergeSide::kRight;
    d->sides->button(static_cast<int>(m_side))->setChecked(true);
    compose();
    return true;
}

void CDlgMergeImage::compose() {
    document::ScopedPict merged;
    constexpr int kPreviewDepth = 24;
    // The preview doesn't use m_margin, which takes effect in the file written by accept. If
    // composing fails, the null image empties the view.
    if (document::ComposeMergedImage(d->shown[0], d->shown[1], m_side, 0, kPreviewDepth, merged) == kIdravaOk)
        d->merged = picture::imageOfPict(merged, true);
    else
        d->merged = QImage();
    d->mergedView->setImage(d->merged);
}

const QImage& CDlgMergeImage::mergedPreview() const { return d->merged; }

void CDlgMergeImage::chooseSide(document::MergeSide side) {
    m_side = side;
    // Keeps the buttons in step when the side is set by a call and not by a click.
    d->sides->button(static_cast<int>(side))->setChecked(true);
    compose();
}

void CDlgMergeImage::turnImage(int image) {
    if (image < 0 || image > 1) return;
    // The total wraps: after 270 the next turn gives 360 % 360 = 0, so four presses restore the
    // start.
    m_rotation[image] = (m_rotation[image] + kQuarterTurn) % kFullTurn;
    // Turns by one quarter and not by the total, because the copy already carries the earlier
    // turns.
    document::TurnPicture(d->shown[image], kQuarterTurn);
    d->imageViews[image]->setImage(picture::imageOfPict(d->shown[image], true));
    compose();
}

void CDlgMergeImage::accept() {
    document::MergeFileResult written;
    {
        // The inner block ends the wait cursor before a message box can appear.
        picture::WaitCursor wait;
        written = document::WriteMergedImage(m_files[0], m_files[1], m_rotation[0], m_rotation[1], m_side, m_margin,
                                             m_output);
    }
    std::string problem;
    switch (written) {
    case document::MergeFileResult::kWritten:
        // Set before the dialog closes, so the caller can read the position code as soon as it
        // returns. The other results fall through to the message and leave the dialog open for
        // another try.
        m_positionCode = document::positionCodeOf(m_side);
        QDialog::accept();
        return;
    // Both names are listed because the result doesn't tell which file failed.
    case document::MergeFileResult::kUnreadable: problem = kTextUnreadable + m_files[0] + "\n" + m_files[1]; break;
    case document::MergeFileResult::kTooLarge: problem = kTextTooLarge; break;
    case document::MergeFileResult::kNotWritten: problem = kTextNotWritten + m_output; break;
    }
    win::messageBoxUtf8(nullptr, problem.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
}

// Qt also comes here for Escape and for closing the window, so those report a cancelled merge too.
void CDlgMergeImage::reject() {
    m_positionCode = document::kMergeCancelled;
    QDialog::reject();
}

}  // namespace varnel
