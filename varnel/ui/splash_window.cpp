/*
 * Puts up one start-up picture at a time in a frameless window that closes by itself.
 * ShowSplashScreen picks the image, from a bitmap file or painted here; the constructor then
 * places the window, records it in splashUp and starts the closing timer. The destructor clears
 * that record, so a later call can show another. EnableSplash(true) must come first, since the
 * flag starts false.
 */
#include "ui/splash_window.h"

#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace varnel::ui {
namespace {

bool splashAllowed = false;
SplashWindow* splashUp = nullptr;

// The drawn picture: the program's name and version on a blue band.
QImage drawnPicture(const QString& title, const QString& version) {
    // A new QImage holds undefined pixels, so the gradient must fill the whole rectangle before
    // anything else is drawn.
    QImage image(SplashWindow::kWidth, SplashWindow::kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, SplashWindow::kHeight);
    background.setColorAt(0, QColor(250, 252, 255));
    background.setColorAt(1, QColor(214, 226, 244));
    painter.fillRect(image.rect(), background);
    painter.fillRect(QRect(0, 0, SplashWindow::kWidth, 12), QColor(44, 92, 160));
    painter.setPen(QColor(44, 92, 160));
    // A one-pixel outline reaches one pixel past its rectangle's size, so 394 by 257 keeps the
    // right and bottom edges inside 395 by 258.
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    QFont font = painter.font();
    font.setPixelSize(44);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(30, 60, 110));
    painter.drawText(QRect(24, 60, SplashWindow::kWidth - 48, 60), Qt::AlignLeft | Qt::AlignVCenter, title);
    font.setPixelSize(16);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(QColor(60, 60, 60));
    painter.drawText(QRect(26, 124, SplashWindow::kWidth - 52, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("日本語OCR"));
    painter.drawText(QRect(26, SplashWindow::kHeight - 44, SplashWindow::kWidth - 52, 24),
                     Qt::AlignRight | Qt::AlignVCenter, version);
    return image;
}

}  // namespace

void SplashWindow::EnableSplash(bool enabled) { splashAllowed = enabled; }

SplashWindow* SplashWindow::current() { return splashUp; }

QImage SplashWindow::ReadSplashFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("BM")) return {};
    return QImage::fromData(bytes, "BMP");
}

void SplashWindow::ShowSplashScreen(QWidget* owner, const std::string& pictureFile, const QString& title,
                                    const QString& version) {
    if (!splashAllowed || splashUp != nullptr) return;
    // A missing, unreadable or undecodable file gives a null image; only then do title and version
    // appear.
    QImage picture = ReadSplashFile(pictureFile);
    if (picture.isNull()) picture = drawnPicture(title, version);
    auto* splash = new SplashWindow(owner, std::move(picture));
    splash->show();
    // Paints at once, without waiting for the event loop.
    splash->repaint();
}

SplashWindow::SplashWindow(QWidget* owner, QImage picture)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_picture(std::move(picture)) {
    setObjectName(QStringLiteral("splash"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(m_picture.size());
    // Over the owner while it is shown, else in the middle of the screen.
    const QRect area = owner != nullptr && owner->isVisible()
                           ? owner->frameGeometry()
                           : (screen() != nullptr ? screen()->availableGeometry() : QRect());
    // The size must be fixed by now: a 395 by 258 picture has its centre at (197, 128), so an area
    // centred on (499, 399) puts the corner at (302, 271).
    move(area.center() - rect().center());
    splashUp = this;
    // With the window as context, the timer's call is dropped if the owner destroys the window
    // earlier.
    QTimer::singleShot(kShownMs, this, &QWidget::close);
}

SplashWindow::~SplashWindow() {
    if (splashUp == this) splashUp = nullptr;
}

void SplashWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

}  // namespace varnel::ui
