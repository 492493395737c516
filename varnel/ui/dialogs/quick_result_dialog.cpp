/*
 * Shows recognised text in an editable box and lets the user continue, end, copy the text or hand
 * it to a transfer callback. The constructor builds the window and places it near the anchor
 * point. Continuing accepts the dialog and ending rejects it, which is how the caller tells them
 * apart. The text is read from the box at the moment it is used, so the user's corrections go
 * along with it.
 */
#include "ui/dialogs/quick_result_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace varnel {

namespace {

// The buttons of the bottom row are this square (pixels).
constexpr int kIconButtonSide = 24;
// Gaps between the text, the buttons and the window's edges (pixels).
constexpr int kGap = 4;
// The smallest window: this many button widths by button heights.
constexpr int kMinimumButtonWidths = 3;
constexpr int kMinimumButtonHeights = 5;

}  // namespace

QuickResultDialog::QuickResultDialog(const QString& text, QPoint anchor, const QFont& font,
                                     std::function<void(int, const QString&)> transfer, QWidget* parent)
    : QDialog(parent), m_transfer(std::move(transfer)) {
    setWindowTitle(QString::fromUtf8("認識結果"));
    m_text = new QPlainTextEdit(text, this);
    m_text->setObjectName(QStringLiteral("ResultText"));
    m_text->setFont(font);
    m_again = new QPushButton(QString::fromUtf8("続行(&O)"), this);
    m_again->setDefault(true);
    auto* end = new QPushButton(QString::fromUtf8("終了(&C)"), this);
    connect(m_again, &QPushButton::clicked, this, &QDialog::accept);
    connect(end, &QPushButton::clicked, this, &QDialog::reject);
    m_word = iconButton("Wordへ転送(&W)", "Wordへ貼り付け", QIcon::fromTheme(QStringLiteral("x-office-document")));
    m_excel = iconButton("Excelへ転送(&E)", "Excelへ貼り付け", QIcon::fromTheme(QStringLiteral("x-office-spreadsheet")));
    m_copy = iconButton("クリップボード", "クリップボードへ貼り付け", style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(m_word, &QToolButton::clicked, this, [this] { TransferText(kToWord); });
    connect(m_excel, &QToolButton::clicked, this, [this] { TransferText(kToExcel); });
    connect(m_copy, &QToolButton::clicked, this, &QuickResultDialog::copyToClipboard);
    // Without a callback there is nowhere to transfer to, so both buttons are hidden and only
    // copying remains.
    m_word->setVisible(static_cast<bool>(m_transfer));
    m_excel->setVisible(static_cast<bool>(m_transfer));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(kGap, kGap, kGap, kGap);
    layout->setSpacing(kGap);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(kGap);
    buttons->addWidget(m_again);
    buttons->addWidget(end);
    buttons->addStretch();
    layout->addWidget(m_text, 0, 0);
    layout->addLayout(buttons, 0, 1);
    auto* icons = new QHBoxLayout;
    icons->setSpacing(kGap);
    icons->addWidget(m_word);
    icons->addWidget(m_excel);
    icons->addStretch();
    icons->addWidget(m_copy);
    layout->addLayout(icons, 1, 0);
    // The minimum follows the button's size, and so the font and style: a hint of 80 x 24 gives
    // 240 x 120. It is set before adjustSize, which keeps to it.
    const QSize button = m_again->sizeHint();
    setMinimumSize(button.width() * kMinimumButtonWidths, button.height() * kMinimumButtonHeights);

    // Placed below the area, moved left and up as far as it takes to stay
    // on the screen.
    adjustSize();
    // No screen is found when the anchor lies outside them all; the primary one then stands in.
    const QScreen* screen = QGuiApplication::screenAt(anchor);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen != nullptr ? screen->availableGeometry() : QRect(QPoint(0, 0), size());
    // Before the window is shown its frame may not be known yet, so the size used is at least that
    // of the window itself.
    const QSize frame = frameGeometry().size().expandedTo(size());
    // QRect::right() is the last pixel inside, hence the + 1. On a desktop 1920 wide starting at
    // 0, a frame of 300 and an anchor at 1800 give min(1800, 1620) = 1620. The outer max comes
    // last, so a window wider than the desktop keeps its left edge visible.
    const int x = std::max(desktop.left(), std::min(std::max(anchor.x(), 0), desktop.right() + 1 - frame.width()));
    const int y = std::max(desktop.top(), std::min(std::max(anchor.y(), 0), desktop.bottom() + 1 - frame.height()));
    move(x, y);
    // With the focus here Enter continues at once; in the text box it would insert a line.
    m_again->setFocus();
}

QString QuickResultDialog::text() const { return m_text->toPlainText(); }

// A tool button with an icon shows only the icon by default, but the text still supplies the Alt
// shortcut through its & letter. The dialog is the parent and deletes the button.
QToolButton* QuickResultDialog::iconButton(const char* text, const char* tip, const QIcon& icon) {
    auto* button = new QToolButton(this);
    button->setText(QString::fromUtf8(text));
    button->setToolTip(QString::fromUtf8(tip));
    button->setIcon(icon);
    button->setFixedSize(kIconButtonSide, kIconButtonSide);
    return button;
}

void QuickResultDialog::TransferText(int target) {
    // Copied first, so the clipboard already holds the text when the callback runs.
    copyToClipboard();
    if (m_transfer) m_transfer(target, m_text->toPlainText());
}

void QuickResultDialog::copyToClipboard() {
    // The whole text is copied whatever was selected before; selecting it shows the user what was
    // taken.
    m_text->selectAll();
    m_text->ensureCursorVisible();
    QApplication::clipboard()->setText(m_text->toPlainText());
}

}  // namespace varnel
