#include "ui/dialogs/quick_result_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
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

QuickResultDialog::QuickResultDialog(const QString& text, QPoint anchor, const QFont& font, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("認識結果"));
    m_text = new QPlainTextEdit(text, this);
    m_text->setObjectName(QStringLiteral("ResultText"));
    m_text->setFont(font);
    m_again = new QPushButton(QString::fromUtf8("続行(&O)"), this);
    m_again->setDefault(true);
    auto* end = new QPushButton(QString::fromUtf8("終了(&C)"), this);
    connect(m_again, &QPushButton::clicked, this, &QDialog::accept);
    connect(end, &QPushButton::clicked, this, &QDialog::reject);
    // The office programs the text could also be handed to have no
    // counterpart here, so the clipboard is the one icon button.
    m_copy = new QToolButton(this);
    m_copy->setText(QString::fromUtf8("クリップボード"));
    m_copy->setToolTip(QString::fromUtf8("クリップボードへ貼り付け"));
    m_copy->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_copy->setFixedSize(kIconButtonSide, kIconButtonSide);
    connect(m_copy, &QToolButton::clicked, this, &QuickResultDialog::copyToClipboard);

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
    layout->addWidget(m_copy, 1, 0, Qt::AlignRight);
    const QSize button = m_again->sizeHint();
    setMinimumSize(button.width() * kMinimumButtonWidths, button.height() * kMinimumButtonHeights);

    // Placed below the area, moved left and up as far as it takes to stay
    // on the screen.
    adjustSize();
    const QScreen* screen = QGuiApplication::screenAt(anchor);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen != nullptr ? screen->availableGeometry() : QRect(QPoint(0, 0), size());
    const QSize frame = frameGeometry().size().expandedTo(size());
    const int x = std::max(desktop.left(), std::min(std::max(anchor.x(), 0), desktop.right() + 1 - frame.width()));
    const int y = std::max(desktop.top(), std::min(std::max(anchor.y(), 0), desktop.bottom() + 1 - frame.height()));
    move(x, y);
    m_again->setFocus();
}

QString QuickResultDialog::text() const { return m_text->toPlainText(); }

void QuickResultDialog::copyToClipboard() {
    m_text->selectAll();
    m_text->ensureCursorVisible();
    QApplication::clipboard()->setText(m_text->toPlainText());
}

}  // namespace varnel
