// The program's own help window: the shipped help page shown inside the
// program, so that help reads the same whether or not the desktop has a
// web browser. One window, kept while the program runs; showing it again
// brings it to the front at the asked place of the page.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

class QTextBrowser;

namespace varnel::ui {

class HelpWindow : public QWidget {
public:
    explicit HelpWindow(QWidget* owner);

    // Shows the page (an HTML file) and scrolls to the first place of the
    // keyword, which is marked as the selection; an empty keyword shows the
    // page's top. False when the file cannot be read (nothing is shown).
    bool showPage(const QString& path, const QString& keyword = {});

    QTextBrowser* page() const { return m_page; }

private:
    QTextBrowser* m_page;
};

// How the help window and the main window share the work area (the
// "HelpDispPos" setting).
enum class HelpArrangement { kNone = 0, kHelpOnTheRight = 1, kHelpBelow = 2 };

// Places of the two windows for an arrangement: the help window takes the
// last third of the work area across (on the right) or down (below), the
// main window the first two thirds; extent is the other direction's span
// (the main window's frame). Both rects stay empty for kNone.
struct HelpPlaces {
    QRect help;
    QRect main;
};
HelpPlaces ArrangeHelpWindow(HelpArrangement arrangement, const QRect& area, const QRect& extent);

}  // namespace varnel::ui
