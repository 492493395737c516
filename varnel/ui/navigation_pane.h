// The task navigation pane: a guide page of the program's own contents in a
// text browser. Its links "app:NAME" run the program's commands; the page
// is prepared for the program's state (which steps are open, which links
// can be used, the recently used files). The browser shows the program's
// own pages only: it runs no scripts, and never fetches anything from
// outside (a remote image or stylesheet is refused, a remote link ignored).
#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <functional>
#include <vector>

#include "afxtypes.h"  // for UINT

namespace varnel::ui {

// What the page is prepared for.
struct NavigationState {
    // 0 no page, 1 a page not recognised yet, 2 a recognised page.
    int pageState = 0;
    // The engine mode: 0 Japanese, 1 multilingual, 2 Asian languages.
    int engineMode = 0;
    bool layoutAllowed = true;
    bool recognitionAllowed = true;
    // Recently used files, newest first (at most five are offered).
    std::vector<QString> recentFiles;

    bool operator==(const NavigationState&) const = default;
};

// The command of a link name ("scan"), matched in any case; 0 for none.
UINT NavigationLinkCommand(const QString& name);

// The page's HTML made ready for state: the open step's section kept, the
// others closed, and each link that cannot be used now (by the state, or
// because available says no to its command) left without its target.
QString PrepareNavigationPage(const QString& page, const NavigationState& state,
                              const std::function<bool(UINT)>& available);

class NavigationBrowser : public QTextBrowser {
public:
    // available: whether a command can run now; run: runs it.
    NavigationBrowser(std::function<bool(UINT)> available, std::function<void(UINT)> run, QWidget* parent = nullptr);

    // Shows the page prepared for the state, unless the page shown is
    // that already (the page is kept, with its scroll place, while nothing
    // changes).
    void showState(const NavigationState& state);
    // Outside resources the page asked for and was refused.
    const std::vector<QUrl>& refusedResources() const { return m_refused; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void follow(const QUrl& link);

    std::function<bool(UINT)> m_available;
    std::function<void(UINT)> m_run;
    QString m_page;      // the page as shipped; empty when it cannot be read
    QString m_prepared;  // the page shown
    std::vector<QUrl> m_refused;
};

}  // namespace varnel::ui
