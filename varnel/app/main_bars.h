// The main window's bars: five toolbars in two rows above the
// multiple-document area (main and transfer; attribute, help and settings)
// and the status bar with its message, page and learning-dictionary panes.
// Buttons are command actions of the main window, kept up to date on idle
// by the update handlers of the routing table.
#pragma once

#include <QString>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ui/rebar_bands.h"  // for ReBarBands::Band
#include "ui/tool_icons.h"  // for kSmallIcons, kLargeIcons
#include "windef.h"  // for UINT

class QAction;
class QToolBar;

namespace varnel {

class CMainFrame;

// Images of the main toolbar's layout and recognition buttons: the plain
// image, or its variant with a "continue" mark while continuous processing
// goes on past that step.
enum ProcessButtonImage : int {
    kLayoutImage = 5,
    kLayoutGoesOnImage = 6,
    kRecognitionImage = 7,
    kRecognitionGoesOnImage = 8,
};
struct ProcessButtonImages {
    ProcessButtonImage layout;
    ProcessButtonImage recognition;
};
// The images by the stop flags of "処理選択" (the settings' processOptions,
// where 1 at the layout or recognition place stops the run there).
ProcessButtonImages processButtonImages(const std::array<int, 31>& processOptions);

class MainBars {
public:
    // Builds every bar into the frame's window; icon sizes come from the
    // profile. A window shown to an automation client gets a main toolbar
    // of three buttons (layout, recognition, handing the result back) and
    // no transfer bar.
    explicit MainBars(CMainFrame& frame);
    ~MainBars();
    MainBars(const MainBars&) = delete;
    MainBars& operator=(const MainBars&) = delete;

    // The toolbar with the control id (kIdMainToolBar ...); nullptr for
    // another id.
    QToolBar* toolBar(UINT barId) const;
    // The transfer bar takes its buttons again from a new detection.
    void setIconSize(UINT barId, int size);
    int iconSize(UINT barId) const;
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }
    void setMainBarText(bool shown);
    // The automatic-processing button shows the settings' kind again (the
    // automation toolbar has none).
    void refreshAutoKindButton();
    // The input button (the main toolbar's first) runs the input of the
    // input kind again, or cloud watching for that automatic kind (the
    // automation toolbar has none; inputButton() is then nullptr).
    void refreshInputButton();
    // The layout and recognition buttons show the images of the settings'
    // processing choice.
    void refreshProcessButtons();
    QAction* inputButton() const;
    // The help bar's training button starts or ends the training.
    void setTrainingButton(bool training);
    // The transfer bar: one button per send-to target this machine has, in
    // the targets' order, labelled with its name, with 16- or 32-pixel
    // icons; Word, Excel, PDF, web and cloud drop their transfer options
    // down from their arrow. With no target it keeps its buttons.
    void refillTransferBar();
    bool hasTransferButton(UINT commandId) const;
    // Redraws the attribute buttons with the current choices.
    void refreshAttributeImages();
    // The attribute buttons an engine mode offers: every attribute for the
    // Japanese engines (0), area type, language, columns and delimiting for
    // the Asian languages (2), the language settings alone for the European
    // multilingual engine (1).
    void setAttributeButtonsForEngine(int engineMode);
    // The area-number list of the settings bar: "新規" and the numbers 1 to
    // count of the current page's areas; current (0 for "新規") selected.
    void setAreaNumbers(int count, int current);

    // The help bar's keyword box: its text, whether a text is the
    // placeholder that stands there before the first search (any case), and
    // a searched keyword kept as the list's first entry, once.
    QString keyword() const;
    static bool isKeywordPlaceholder(const QString& text);
    void rememberKeyword(const QString& keyword);

    // Placement of the bars and their icon sizes, in the profile.
    void saveState() const;
    void restoreState();

    using Band = ReBarBands::Band;
    // The bars in their order, rows from the top.
    std::vector<Band> bandLayout() const;
    // Places the bars in the order of bands, with their row breaks and
    // hidden bits (bars not named follow); widths follow the buttons.
    void applyBandLayout(const std::vector<Band>& bands);
    // The band layout in the profile ("Version" 1; a layout of another
    // version is ignored).
    void saveBandLayout() const;
    void loadBandLayout();

    // Status bar panes.
    void setPageNumber(int current, int count);
    void setResolution(int dpi);
    void setLearningDictionary(const std::string& path, bool autoLearning);
    // Pane 0 is the message pane, 1 the page pane, 2 the dictionary pane.
    QString paneText(int pane) const;
    void setMessage(const QString& text);

private:
    struct Private;
    std::unique_ptr<Private> d;
    bool m_locked = false;
};

}  // namespace varnel
