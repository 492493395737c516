// The splash window: the program's picture over the main window for a
// moment while the program starts. It takes no focus, so keys typed at once
// reach the main window.
#pragma once

#include <QImage>
#include <QWidget>
#include <string>

namespace varnel::ui {

class SplashWindow : public QWidget {
public:
    // Size of the drawn picture, in pixels.
    static constexpr int kWidth = 395;
    static constexpr int kHeight = 258;
    // How long the splash stays up, in milliseconds.
    static constexpr int kShownMs = 1500;

    // Whether a splash may be shown (not for automation or "/nologo").
    static void EnableSplash(bool enabled);
    // Shows the splash over owner unless it is not allowed or one is up.
    // pictureFile: a BMP file shown in place of the drawn picture when it
    // can be read; title and version are drawn on the picture.
    static void ShowSplashScreen(QWidget* owner, const std::string& pictureFile, const QString& title,
                                 const QString& version);
    // The splash that is up; nullptr when none.
    static SplashWindow* current();

    // The picture of a BMP file ("BM" at its start); null otherwise.
    static QImage ReadSplashFile(const std::string& path);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SplashWindow(QWidget* owner, QImage picture);
    ~SplashWindow() override;

    QImage m_picture;
};

}  // namespace varnel::ui
