#include "app/main_bars.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/auto_process.h"  // for the stop places of the processing choice
#include "app/main_frame.h"
#include "app/send_to_targets.h"  // for CTransAppMgr
#include "app/vnl_ocr_app.h"     // for GetVnlApp
#include "base/command_ids.h"
#include "base/file_helpers.h"      // for FindFileNamePart
#include "base/settings_keys.h"
#include "base/vocabulary.h"  // for engine modes
#include "commandaction.h"          // for AfxCreateCommandAction, AfxUpdateCommandOnIdle
#include "commandactions.h"         // for updateMenuCommands
#include "res/program_resources.h"
#include "ui/rebar_bands.h"
#include "ui/tool_icons.h"          // for labelIcon, themeIcon
#include "ui/toolbar_popup.h"       // for InstallChevronPopup
#include "resources.h"              // for AfxFindMenuResource
#include "winapp.h"                 // for the profile

namespace varnel {
namespace {

// The icon theme: the desktop's when it has one, else the Tango theme the
// program installs with.
constexpr const char* kFallbackIconTheme = "Tango";
// Width of the area-number combo box of the settings toolbar, in pixels.
constexpr int kAreaComboWidth = 75;
// Width of the learning-dictionary pane, in pixels.
constexpr int kDictionaryPaneWidth = 150;
constexpr int kPaneIconSize = 16;

void useIconTheme() {
    static bool done = false;
    if (done) return;
    done = true;
    QStringList paths = QIcon::themeSearchPaths();
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    const QString dirs = dataDirs.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share") : QString::fromLocal8Bit(dataDirs);
    for (const QString& dir : dirs.split(':', Qt::SkipEmptyParts)) {
        if (!paths.contains(dir + "/icons")) paths << dir + "/icons";
    }
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName().isEmpty() || !QIcon::hasThemeIcon(QStringLiteral("document-open"))) {
        QIcon::setThemeName(kFallbackIconTheme);
    }
}

// The "continue" mark of a button image: a green disc with a white arrow
// over the image's lower right corner, large enough to see at 20 pixels
// without hiding the image.
constexpr qreal kGoOnMarkShare = 0.45;   // the disc's width, of the image's
constexpr qreal kGoOnArrowShare = 0.28;  // the arrow's half height, of the disc's width

QIcon withGoOnMark(const QIcon& base) {
    QIcon icon;
    for (const int size : {kSmallIcons, kLargeIcons}) {
        QPixmap pixmap = base.pixmap(QSize(size, size));
        const qreal mark = size * kGoOnMarkShare;
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF disc(size - mark - 0.5, size - mark - 0.5, mark, mark);
        painter.setPen(QPen(QColor(20, 90, 20), 1));
        painter.setBrush(QColor(60, 170, 60));
        painter.drawEllipse(disc);
        const QPointF c = disc.center();
        const qreal r = mark * kGoOnArrowShare;
        QPainterPath arrow;
        arrow.moveTo(c.x() - r, c.y() - r);
        arrow.lineTo(c.x() + r, c.y());
        arrow.lineTo(c.x() - r, c.y() + r);
        arrow.closeSubpath();
        painter.fillPath(arrow, Qt::white);
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A menu of command actions of owner with the items, kept up to date when
// it opens.
QMenu* commandMenu(const std::vector<const AFX_MENU_ITEM*>& items, CWnd* owner, QWidget* parent) {
    auto* menu = new QMenu(parent);
    for (const AFX_MENU_ITEM* item : items)
        menu->addAction(AfxCreateCommandAction(menu, item->id, QString::fromUtf8(item->text), owner));
    const HWND hwnd = owner->GetSafeHwnd();
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, hwnd] { updateMenuCommands(menu, hwnd); });
    return menu;
}

// The popup of the menu resource menuId whose title is title, as a menu of
// command actions of owner (the drop-down buttons show these).
QMenu* popupFromMenuResource(UINT menuId, const char* title, CWnd* owner, QWidget* parent) {
    std::vector<const AFX_MENU_ITEM*> items;
    int depth = -1;
    for (const AFX_MENU_ITEM& item : AfxFindMenuResource(menuId)) {
        if (depth < 0) {
            if (item.kind == AfxMenuItemKind::Popup && std::strcmp(item.text, title) == 0) depth = 0;
            continue;
        }
        if (item.kind == AfxMenuItemKind::Popup) ++depth;
        if (item.kind == AfxMenuItemKind::EndPopup && depth-- == 0) break;
        if (item.kind == AfxMenuItemKind::Item && depth == 0) items.push_back(&item);
    }
    return commandMenu(items, owner, parent);
}

// The main menu's items of the commands first to last, each once, as a
// menu of command actions of owner.
QMenu* commandsFromMainMenu(UINT first, UINT last, CWnd* owner, QWidget* parent) {
    std::vector<const AFX_MENU_ITEM*> items;
    for (const AFX_MENU_ITEM& item : AfxFindMenuResource(kIdrMainMenu)) {
        const bool taken = std::any_of(items.begin(), items.end(), [&item](const AFX_MENU_ITEM* i) { return i->id == item.id; });
        if (item.kind == AfxMenuItemKind::Item && item.id >= first && item.id <= last && !taken) items.push_back(&item);
    }
    return commandMenu(items, owner, parent);
}

// The transfer buttons with an arrow, and the transfer options it drops
// down (the main menu's items of those commands).
struct TransferChoices {
    UINT button;
    UINT first;
    UINT last;
};
constexpr TransferChoices kTransferChoices[] = {
    {kCmdTransferWord, kCmdWordLayout, kCmdWordColumns},
    {kCmdTransferExcel, kCmdExcelLayoutOn, kCmdExcelLayoutOff},
    {kCmdTransferPdf, kCmdPdfKindFirst, kCmdPdfKindLast},
    {kCmdTransferWeb, kCmdWebTransfer, kCmdWebKeywordSearch},
    {kCmdTransferCloud, kCmdCloudEvernote, kCmdCloudSkyDrive},
};

struct Button {
    UINT id;
    const char* icon;   // theme icon name; nullptr: a drawn label
    const char* label;  // the drawn label, or the label when the theme has no icon
    const char* text;   // tooltip and button text
    const char* dropDown = nullptr;  // title of the popup it drops down
    UINT dropDownMenu = kIdrMainMenu;  // the menu resource that holds that popup
};

// The layout and recognition buttons, on the main toolbar in both its forms.
constexpr Button kLayoutButton{kCmdAnalyzeButton, "format-justify-fill", "レ", "レイアウト"};
constexpr Button kRecognitionButton{kCmdRecognizeButton, "edit-find", "認", "認識"};
// The main toolbar: the input button, then layout and recognition, then
// saving, each group apart; the automatic-processing button, the wizard
// and the operation settings follow.
const Button kMainButtons[] = {
    kLayoutButton,
    kRecognitionButton,
    {kCmdSaveAsButton, "document-save-as", "保", "名前を付けて保存"},
    {kCmdRecognitionWizard, "go-next", "ウ", "認識ウィザード"},
    {kCmdSettingsButton, "preferences-system", "設", "操作設定"},
};
// The groups start before these buttons.
constexpr UINT kMainGroupStarts[] = {kCmdAnalyzeButton, kCmdSaveAsButton};
// The main toolbar of a window shown to an automation client: layout,
// recognition, and handing the result back to the client.
const Button kAutomationButtons[] = {
    kLayoutButton,
    kRecognitionButton,
    {kCmdPasteResult, "edit-paste", "貼", "貼付け"},
};

// The input button by what it brings in: cloud watching (automatic kind 4),
// else by the input kind. Its arrow drops the input sources down.
const Button kInputButtons[] = {
    {kCmdCloudWatch, "folder-remote", "ク", "クラウド監視", kInputSourcePopup, kIdrToolBarMenu},
    {kCmdScanButton, "scanner", "ス", "スキャナ", kInputSourcePopup, kIdrToolBarMenu},
    {kCmdOpenImageButton, "document-open", "フ", "ファイル", kInputSourcePopup, kIdrToolBarMenu},
    {kCmdScreenCaptureButton, "video-display", "画", "画面", kInputSourcePopup, kIdrToolBarMenu},
    {kCmdCameraImport, "camera-photo", "デ", "デジカメ", kInputSourcePopup, kIdrToolBarMenu},
};

const Button& inputButtonOf(int autoKind, int inputKind) {
    constexpr int kCloudWatchKind = 4;
    if (autoKind == kCloudWatchKind) return kInputButtons[0];
    switch (inputKind) {
    case kInputScanner: return kInputButtons[1];
    case kInputFile: return kInputButtons[2];
    case kInputScreen: return kInputButtons[3];
    default: return kInputButtons[4];
    }
}

// The button of the automatic-processing kind, by kind (0 continuous
// processing, 1 wizard, 2 folder watching, 3 basic navigation, 4 cloud
// watching), before the wizard's button. Its arrow drops the kind menu down
// (basic navigation: its targets).
constexpr char kAutoKindMenu[] = "自動処理の種類(&K)";
const Button kAutoKindButtons[] = {
    {kCmdAutoProcess, "media-playback-start", "自", "連続自動処理", kAutoKindMenu},
    {kCmdRecognitionWizard, "go-next", "ウ", "認識ウィザード", kAutoKindMenu},
    {kCmdCloudWatch, "folder", "監", "フォルダ監視", kAutoKindMenu},
    {kCmdNavigationFirst, "x-office-document", "ナ", "基本ナビ", "基本ナビ(&B)"},
    {kCmdCloudWatch, "folder-remote", "ク", "クラウド監視", kAutoKindMenu},
};

// Drop-down attribute buttons show their current choice.
const Button kAttrButtons[] = {
    {kCmdAreaTypeButton, nullptr, "領", "領域の種類", "領域(&A)"},
    {kCmdLanguageButton, nullptr, "言", "認識言語", "言語(&G)"},
    {kCmdColumnsButton, nullptr, "段", "段組", "段組(&C)"},
    {kCmdLineFeedButton, nullptr, "改", "改行", "改行(&N)"},
    {kCmdBlankButton, nullptr, "空", "空白", "空白(&S)"},
    {kCmdDataDelimiting, nullptr, "区", "データ区切り設定"},
    {kCmdCharKindSettings, nullptr, "字", "認識字種設定"},
    {kCmdRubyButton, nullptr, "ル", "ルビ", "ルビ(&U)"},
    {kCmdAsianSettings, nullptr, "亜", "アジア言語設定"},
};

// The attribute buttons of the reduced set (Asian-language engine).
constexpr UINT kReducedAttrButtons[] = {kCmdAreaTypeButton, kCmdLanguageButton, kCmdColumnsButton, kCmdDataDelimiting};

// The help bar: three buttons with their text beside the image, separated,
// then the keyword box.
const Button kHelpButtons[] = {
    {kCmdFaqPageFirst, "help-faq", "?", "よくある質問"},
    {kCmdHelp, "help-browser", "?", "操作説明"},
    {kCmdTrainingStart, "applications-office", "ト", "トレーニングの開始"},
};
// The keyword box's first entry, which asks for a keyword and is none.
constexpr char kKeywordPlaceholder[] = "キーワード検索";
// Width of the keyword box, in pixels.
constexpr int kKeywordComboWidth = 150;
// The keyword box's property that a search waits to run.
constexpr char kSearchPending[] = "searchPending";

// Bars with their profile section of "IconSize" and the default.
struct BarInfo {
    UINT id;
    const char* title;
    const char* section;  // nullptr: the size is not kept
    int largeByDefault;
};

const BarInfo kBars[] = {
    {kIdMainToolBar, "操作", "MainToolBar", 1},
    {kIdAppToolBar, "ワンタッチ転送", "AppToolBar", 1},
    {kIdAttrToolBar, "認識属性", "AttrToolBar", 0},
    {kIdFaqToolBar, "ヘルプ", "FaqToolBar", 1},
    {kIdNumComboToolBar, "認識設定", nullptr, 0},
};

// The band layout of the bars lives in the section of the main bar.
constexpr char kBandSection[] = "MainToolBar";

const char* const kBarStateSection = "MainBarPos";

QString attributeLabel(const CMainFrame& frame, UINT buttonId) {
    const SettingsProfile& s = frame.settings();
    switch (buttonId) {
    case kCmdAreaTypeButton: {
        static const char* const kAreas[] = {"自動", "文", "表", "図", "文図", "削", "｜"};
        return QString::fromUtf8(kAreas[std::min<UINT>(s.areaTypeCommand - kCmdAreaAuto, 6)]);
    }
    case kCmdLanguageButton:
        switch (s.languageCommand) {
        case kCmdLangJapanese: return QStringLiteral("日");
        case kCmdLangEnglish: return QStringLiteral("英");
        case kCmdLangJapaneseMixed: return QStringLiteral("日英");
        case kCmdLangChineseSimplified: return QStringLiteral("简");
        case kCmdLangChineseTraditional: return QStringLiteral("繁");
        case kCmdLangHangul: return QStringLiteral("한");
        default: return QStringLiteral("欧");
        }
    case kCmdColumnsButton: {
        static const char* const kColumns[] = {"自動", "横1", "横多", "縦1", "縦多"};
        return QString::fromUtf8(kColumns[std::min<UINT>(s.columnsCommand - kCmdColumnsAuto, 4)]);
    }
    case kCmdLineFeedButton: {
        static const char* const kLineFeeds[] = {"ブ", "行", "自然"};
        return QString::fromUtf8(kLineFeeds[std::min<UINT>(s.lineFeedCommand - kCmdLineFeedBlock, 2)]);
    }
    case kCmdBlankButton: return QString::fromUtf8(s.blankCommand == kCmdBlankOutput ? "空有" : "空無");
    case kCmdRubyButton: {
        static const char* const kRuby[] = {"ル削", "ル挿", "ル保"};
        return QString::fromUtf8(kRuby[std::min<UINT>(s.rubyCommand - kCmdRubyDelete, 2)]);
    }
    default: return {};
    }
}

}  // namespace

ProcessButtonImages processButtonImages(const std::array<int, 31>& processOptions) {
    return {processOptions[autoprocess::kStopAfterLayout] == 0 ? kLayoutGoesOnImage : kLayoutImage,
            processOptions[autoprocess::kStopAfterRecognition] == 0 ? kRecognitionGoesOnImage : kRecognitionImage};
}

// A double click on the learning-dictionary pane opens the character-pattern
// dictionary manager, when the program is idle in the Japanese engine mode
// (the multilingual engines have no pattern dictionary).
class DictionaryPaneClicks : public QObject {
public:
    DictionaryPaneClicks(CMainFrame& frame, QWidget& pane) : QObject(&pane), frame_(frame) { pane.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick && frame_.GetBusyMode() == kBusyIdle &&
            GetVnlApp() != nullptr && GetVnlApp()->m_nRecgEngineMode == kJapaneseEngineMode)
            frame_.PostMessage(WM_COMMAND, kCmdPatternDictionaries, 0);
        return QObject::eventFilter(watched, event);
    }

private:
    CMainFrame& frame_;
};

struct MainBars::Private {
    explicit Private(CMainFrame& owner) : frame(owner), window(owner.mainWindow()) {}

    CMainFrame& frame;
    QMainWindow* window;
    // The window is shown to an automation client: the main toolbar has its
    // three buttons, and the transfer bar stays hidden.
    const bool automation = GetVnlApp() != nullptr && GetVnlApp()->m_bAutomation != 0;
    std::array<QToolBar*, std::size(kBars)> bars{};
    std::array<int, std::size(kBars)> sizes{};
    // The bars as bands, in their order.
    ReBarBands bands{*window, kBandSection};
    std::vector<std::pair<QAction*, const Button*>> attrActions;
    QAction* autoKindAction = nullptr;
    QAction* inputAction = nullptr;
    QAction* layoutAction = nullptr;
    QAction* recognitionAction = nullptr;
    // The layout and recognition images by ProcessButtonImage, from the
    // first.
    std::array<QIcon, kRecognitionGoesOnImage - kLayoutImage + 1> processIcons;
    QComboBox* areaCombo = nullptr;
    QComboBox* keywordCombo = nullptr;
    QLabel* message = nullptr;
    QLabel* pageIcon = nullptr;
    QLabel* pageText = nullptr;
    QLabel* dictionaryIcon = nullptr;
    QLabel* dictionaryText = nullptr;
    QWidget* pagePane = nullptr;
    QWidget* dictionaryPane = nullptr;

    size_t indexOf(UINT barId) const {
        for (size_t i = 0; i < std::size(kBars); ++i)
            if (kBars[i].id == barId) return i;
        return std::size(kBars);
    }

    // A button at the end of bar, or before the action before; a drop-down
    // button opens its menu at once, or (popup) only from its arrow.
    QAction* addButton(QToolBar* bar, const Button& button, QAction* before = nullptr,
                       QToolButton::ToolButtonPopupMode popup = QToolButton::InstantPopup) {
        QAction* action = AfxCreateCommandAction(bar, button.id, QString::fromUtf8(button.text), &frame);
        action->setIcon(button.icon != nullptr ? themeIcon(button.icon, QString::fromUtf8(button.label))
                                               : labelIcon(QString::fromUtf8(button.label), QColor(232, 244, 232)));
        action->setToolTip(QString::fromUtf8(button.text));
        AfxUpdateCommandOnIdle(action);
        bar->insertAction(before, action);
        if (button.dropDown != nullptr) {
            action->setMenu(popupFromMenuResource(button.dropDownMenu, button.dropDown, &frame, bar));
            if (auto* tool = qobject_cast<QToolButton*>(bar->widgetForAction(action))) tool->setPopupMode(popup);
        }
        return action;
    }

    // The bar's context menu: icon sizes and locking.
    void addContextMenu(QToolBar* bar, UINT small, UINT large, bool mainBar) {
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(bar, &QWidget::customContextMenuRequested, bar, [this, bar, small, large, mainBar](const QPoint& at) {
            QMenu menu;
            menu.addAction(AfxCreateCommandAction(&menu, small, QStringLiteral("小さいアイコン(&S)"), &frame));
            menu.addAction(AfxCreateCommandAction(&menu, large, QStringLiteral("大きいアイコン(&L)"), &frame));
            menu.addSeparator();
            if (mainBar) {
                menu.addAction(AfxCreateCommandAction(&menu, kCmdMainBarText, QStringLiteral("ボタンの文字列(&M)"), &frame));
                menu.addSeparator();
            }
            menu.addAction(AfxCreateCommandAction(&menu, kCmdLockToolBars, QStringLiteral("ツールバーを固定する(&B)"), &frame));
            updateMenuCommands(&menu, frame.GetSafeHwnd());
            menu.exec(bar->mapToGlobal(at));
        });
    }

    // The transfer bar shows only when this machine has a target, and never
    // to an automation client (a bar state kept from a user's run included).
    void hideUnusedTransferBar() {
        QToolBar* bar = bars[indexOf(kIdAppToolBar)];
        if (automation || bar->actions().isEmpty()) bar->hide();
    }

    QWidget* makePane(QLabel*& icon, QLabel*& text) {
        auto* pane = new QWidget(window);
        auto* layout = new QHBoxLayout(pane);
        layout->setContentsMargins(2, 0, 2, 0);
        icon = new QLabel(pane);
        text = new QLabel(pane);
        layout->addWidget(icon);
        layout->addWidget(text, 1);
        return pane;
    }
};

MainBars::MainBars(CMainFrame& frame) : d(std::make_unique<Private>(frame)) {
    useIconTheme();
    QMainWindow* window = d->window;
    for (size_t i = 0; i < std::size(kBars); ++i) {
        const BarInfo& info = kBars[i];
        if (info.id == kIdAttrToolBar) window->addToolBarBreak();
        auto* bar = new QToolBar(QString::fromUtf8(info.title), window);
        bar->setObjectName(QStringLiteral("bar%1").arg(info.id));
        window->addToolBar(Qt::TopToolBarArea, bar);
        InstallChevronPopup(bar);
        d->bands.add(info.id, bar, i == 0 || info.id == kIdAttrToolBar);
        d->bars[i] = bar;
        const CWinApp* app = AfxGetApp();
        const int large = info.section != nullptr && app != nullptr
                              ? static_cast<int>(app->GetProfileInt(info.section, keys::kIconSize, info.largeByDefault))
                              : info.largeByDefault;
        d->sizes[i] = large == 1 ? kLargeIcons : kSmallIcons;
        bar->setIconSize(QSize(d->sizes[i], d->sizes[i]));
    }
    QToolBar* mainBar = toolBar(kIdMainToolBar);
    if (d->automation) {
        for (const Button& button : kAutomationButtons) d->addButton(mainBar, button);
    } else {
        for (const Button& button : kMainButtons) {
            if (std::find(std::begin(kMainGroupStarts), std::end(kMainGroupStarts), button.id) != std::end(kMainGroupStarts))
                mainBar->addSeparator();
            d->addButton(mainBar, button);
        }
    }
    for (QAction* action : mainBar->actions()) {
        if (commandIdOf(action) == kCmdAnalyzeButton) d->layoutAction = action;
        if (commandIdOf(action) == kCmdRecognizeButton) d->recognitionAction = action;
    }
    const QIcon layoutIcon = d->layoutAction->icon();
    const QIcon recognitionIcon = d->recognitionAction->icon();
    d->processIcons = {layoutIcon, withGoOnMark(layoutIcon), recognitionIcon, withGoOnMark(recognitionIcon)};
    refreshProcessButtons();
    refreshInputButton();
    refreshAutoKindButton();
    d->addContextMenu(mainBar, kCmdMainIconsSmall, kCmdMainIconsLarge, true);
    QToolBar* attrBar = toolBar(kIdAttrToolBar);
    for (const Button& button : kAttrButtons) d->attrActions.emplace_back(d->addButton(attrBar, button), &button);
    d->addContextMenu(attrBar, kCmdAttrIconsSmall, kCmdAttrIconsLarge, false);
    QToolBar* helpBar = toolBar(kIdFaqToolBar);
    for (const Button& button : kHelpButtons) {
        if (&button != std::begin(kHelpButtons)) helpBar->addSeparator();
        // The button's own text: the menu item of its command carries a mnemonic.
        d->addButton(helpBar, button)->setIconText(QString::fromUtf8(button.text));
    }
    helpBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    d->keywordCombo = new QComboBox(helpBar);
    d->keywordCombo->setObjectName(QStringLiteral("keywordSearch"));
    d->keywordCombo->setEditable(true);
    d->keywordCombo->setInsertPolicy(QComboBox::NoInsert);
    d->keywordCombo->setFixedWidth(kKeywordComboWidth);
    d->keywordCombo->addItem(QString::fromUtf8(kKeywordPlaceholder));
    helpBar->addWidget(d->keywordCombo);
    // Enter in the box, or an earlier keyword picked from its list, searches.
    // Enter on a keyword of the list gives both signals: they make one search,
    // after the box has taken its new text.
    const auto search = [&frame, combo = d->keywordCombo] {
        if (combo->property(kSearchPending).toBool()) return;
        combo->setProperty(kSearchPending, true);
        QMetaObject::invokeMethod(
            combo,
            [&frame, combo] {
                combo->setProperty(kSearchPending, false);
                frame.SendMessage(WM_COMMAND, kCmdFaqKeywordSearch, 0);
            },
            Qt::QueuedConnection);
    };
    QObject::connect(d->keywordCombo->lineEdit(), &QLineEdit::returnPressed, d->keywordCombo, search);
    QObject::connect(d->keywordCombo, &QComboBox::activated, d->keywordCombo, search);
    d->addContextMenu(helpBar, kCmdHelpIconsSmall, kCmdHelpIconsLarge, false);
    d->addContextMenu(toolBar(kIdAppToolBar), kCmdTransferIconsSmall, kCmdTransferIconsLarge, false);
    refillTransferBar();
    QToolBar* settingsBar = toolBar(kIdNumComboToolBar);
    d->areaCombo = new QComboBox(settingsBar);
    d->areaCombo->setObjectName(QStringLiteral("areaNumber"));
    d->areaCombo->setFixedWidth(kAreaComboWidth);
    d->areaCombo->addItem(QStringLiteral("新規"));
    settingsBar->addWidget(d->areaCombo);
    d->addContextMenu(settingsBar, kCmdSettingsIconsSmall, kCmdSettingsIconsLarge, false);
    // The settings bar starts hidden.
    d->hideUnusedTransferBar();
    settingsBar->hide();
    setMainBarText(frame.settings().intValue("Settings", keys::kMainBarText) != 0);
    setAttributeButtonsForEngine(0);
    refreshAttributeImages();

    // Status bar: the message pane, the page pane and the learning dictionary.
    QStatusBar* status = window->statusBar();
    d->message = new QLabel(window);
    status->addWidget(d->message, 1);
    d->pagePane = d->makePane(d->pageIcon, d->pageText);
    d->pagePane->setObjectName(QStringLiteral("pagePane"));
    status->addPermanentWidget(d->pagePane);
    d->dictionaryPane = d->makePane(d->dictionaryIcon, d->dictionaryText);
    d->dictionaryPane->setObjectName(QStringLiteral("dictionaryPane"));
    d->dictionaryPane->setFixedWidth(kDictionaryPaneWidth);
    new DictionaryPaneClicks(frame, *d->dictionaryPane);
    status->addPermanentWidget(d->dictionaryPane);
    setPageNumber(0, 0);
}

MainBars::~MainBars() = default;

QToolBar* MainBars::toolBar(UINT barId) const {
    const size_t index = d->indexOf(barId);
    return index < std::size(kBars) ? d->bars[index] : nullptr;
}

int MainBars::iconSize(UINT barId) const {
    const size_t index = d->indexOf(barId);
    return index < std::size(kBars) ? d->sizes[index] : kSmallIcons;
}

void MainBars::setIconSize(UINT barId, int size) {
    const size_t index = d->indexOf(barId);
    if (index >= std::size(kBars)) return;
    d->sizes[index] = size == kLargeIcons ? kLargeIcons : kSmallIcons;
    d->bars[index]->setIconSize(QSize(d->sizes[index], d->sizes[index]));
    if (barId == kIdAppToolBar) refillTransferBar();
}

bool MainBars::hasTransferButton(UINT commandId) const {
    const QList<QAction*> actions = toolBar(kIdAppToolBar)->actions();
    return std::any_of(actions.begin(), actions.end(), [commandId](QAction* a) { return commandIdOf(a) == commandId; });
}

void MainBars::refillTransferBar() {
    QToolBar* bar = toolBar(kIdAppToolBar);
    const bool large = iconSize(kIdAppToolBar) == kLargeIcons;
    CTransAppMgr targets;
    // With no target found the bar keeps the buttons it has.
    if (targets.DetectTargets(large) == 0) return;
    for (QAction* action : bar->actions()) {
        bar->removeAction(action);
        action->deleteLater();
    }
    const int size = large ? CTransAppMgr::kLargeIconSize : CTransAppMgr::kSmallIconSize;
    bar->setIconSize(QSize(size, size));
    // Labels beside the small icons, under the large ones.
    bar->setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    const std::vector<unsigned> ids = targets.GetAvailableCommandIds();
    const std::vector<QIcon> icons = targets.FillImageList();
    for (size_t i = 0; i < ids.size(); ++i) {
        const QString name = QString::fromStdString(CTransAppMgr::GetDisplayName(ids[i]));
        QAction* action = AfxCreateCommandAction(bar, ids[i], name, &d->frame);
        action->setIcon(icons[i]);
        action->setToolTip(name);
        AfxUpdateCommandOnIdle(action);
        bar->addAction(action);
        const auto* choices = std::find_if(std::begin(kTransferChoices), std::end(kTransferChoices),
                                           [id = ids[i]](const TransferChoices& c) { return c.button == id; });
        if (choices == std::end(kTransferChoices)) continue;
        action->setMenu(commandsFromMainMenu(choices->first, choices->last, &d->frame, bar));
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) button->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

void MainBars::setLocked(bool locked) {
    m_locked = locked;
    for (QToolBar* bar : d->bars) bar->setMovable(!locked);
}

void MainBars::setMainBarText(bool shown) {
    toolBar(kIdMainToolBar)->setToolButtonStyle(shown ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}

void MainBars::refreshAutoKindButton() {
    if (d->automation) return;
    QToolBar* bar = toolBar(kIdMainToolBar);
    QAction* before = nullptr;
    if (d->autoKindAction) {
        const QList<QAction*> actions = bar->actions();
        const qsizetype at = actions.indexOf(d->autoKindAction);
        if (at + 1 < actions.size()) before = actions[at + 1];
        bar->removeAction(d->autoKindAction);
        d->autoKindAction->deleteLater();
    } else {
        for (QAction* action : bar->actions())
            if (commandIdOf(action) == kCmdRecognitionWizard) before = action;
    }
    const int kind = std::clamp(d->frame.settings().autoKind, 0, static_cast<int>(std::size(kAutoKindButtons)) - 1);
    d->autoKindAction = d->addButton(bar, kAutoKindButtons[kind], before, QToolButton::MenuButtonPopup);
}

void MainBars::refreshInputButton() {
    if (d->automation) return;
    QToolBar* bar = toolBar(kIdMainToolBar);
    QAction* before = nullptr;
    if (d->inputAction) {
        bar->removeAction(d->inputAction);
        d->inputAction->deleteLater();
    }
    if (!bar->actions().isEmpty()) before = bar->actions().front();
    d->inputAction = d->addButton(bar, inputButtonOf(d->frame.settings().autoKind, d->frame.inputKind()), before,
                                  QToolButton::MenuButtonPopup);
}

QAction* MainBars::inputButton() const { return d->inputAction; }

void MainBars::refreshProcessButtons() {
    const ProcessButtonImages images = processButtonImages(d->frame.settings().processOptions);
    d->layoutAction->setIcon(d->processIcons[images.layout - kLayoutImage]);
    d->recognitionAction->setIcon(d->processIcons[images.recognition - kLayoutImage]);
}

void MainBars::setTrainingButton(bool training) {
    for (QAction* action : toolBar(kIdFaqToolBar)->actions())
        if (commandIdOf(action) == kCmdTrainingStart)
            action->setIconText(training ? QStringLiteral("トレーニングの終了") : QStringLiteral("トレーニングの開始"));
}

void MainBars::refreshAttributeImages() {
    for (const auto& [action, button] : d->attrActions) {
        const QString label = attributeLabel(d->frame, button->id);
        if (!label.isEmpty()) action->setIcon(labelIcon(label, QColor(232, 244, 232)));
    }
}

void MainBars::setAreaNumbers(int count, int current) {
    QComboBox* combo = d->areaCombo;
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItem(QStringLiteral("新規"));
    for (int n = 1; n <= count; ++n) combo->addItem(QString::number(n));
    combo->setCurrentIndex(current >= 1 && current <= count ? current : 0);
}

QString MainBars::keyword() const { return d->keywordCombo->currentText(); }

bool MainBars::isKeywordPlaceholder(const QString& text) {
    return text.compare(QString::fromUtf8(kKeywordPlaceholder), Qt::CaseInsensitive) == 0;
}

void MainBars::rememberKeyword(const QString& keyword) {
    QComboBox* combo = d->keywordCombo;
    const QSignalBlocker quiet(combo);
    // The first real keyword takes the placeholder's place.
    if (combo->count() > 0 && isKeywordPlaceholder(combo->itemText(0))) combo->removeItem(0);
    if (const int earlier = combo->findText(keyword, Qt::MatchFixedString); earlier >= 0) combo->removeItem(earlier);
    combo->insertItem(0, keyword);
    combo->setCurrentIndex(0);
}

void MainBars::setAttributeButtonsForEngine(int engineMode) {
    for (const auto& [action, button] : d->attrActions) {
        const UINT id = button->id;
        bool shown = id != kCmdAsianSettings;
        if (engineMode == kAsianEngineMode) {
            shown = std::find(std::begin(kReducedAttrButtons), std::end(kReducedAttrButtons), id) !=
                    std::end(kReducedAttrButtons);
        } else if (engineMode == kMultilingualEngineMode) {
            shown = id == kCmdAsianSettings;
        }
        action->setVisible(shown);
    }
}

std::vector<MainBars::Band> MainBars::bandLayout() const { return d->bands.layout(); }

void MainBars::applyBandLayout(const std::vector<Band>& bands) { d->bands.apply(bands); }

void MainBars::saveBandLayout() const { d->bands.save(); }

void MainBars::loadBandLayout() { d->bands.load(); }

void MainBars::saveState() const {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return;
    for (size_t i = 0; i < std::size(kBars); ++i) {
        if (kBars[i].section != nullptr)
            app->WriteProfileInt(kBars[i].section, keys::kIconSize, d->sizes[i] != kSmallIcons ? 1 : 0);
    }
    app->WriteProfileString(kBarStateSection, keys::kBarState, d->window->saveState().toBase64().constData());
    app->WriteProfileInt(kBarStateSection, keys::kLocked, m_locked ? 1 : 0);
    saveBandLayout();
}

void MainBars::restoreState() {
    const CWinApp* app = AfxGetApp();
    if (app == nullptr) return;
    const std::string state = app->GetProfileString(kBarStateSection, keys::kBarState, "");
    if (!state.empty()) d->window->restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)));
    setLocked(app->GetProfileInt(kBarStateSection, keys::kLocked, 0) != 0);
    loadBandLayout();
    d->hideUnusedTransferBar();
}

void MainBars::setPageNumber(int current, int count) {
    d->pageText->setText(QString::asprintf("%5d/%5d ページ             ", std::max(current, 0), std::max(count, 0)));
    d->pageIcon->setPixmap(themeIcon("x-office-document", QStringLiteral("頁")).pixmap(kPaneIconSize));
    d->pagePane->setToolTip(QStringLiteral("ページ番号"));
}

void MainBars::setResolution(int dpi) {
    d->pageText->setText(QString::asprintf("%8d DPI               ", dpi));
    d->pageIcon->setPixmap(themeIcon("image-x-generic", QStringLiteral("画")).pixmap(kPaneIconSize));
    d->pagePane->setToolTip(QStringLiteral("画像解像度"));
}

void MainBars::setLearningDictionary(const std::string& path, bool autoLearning) {
    d->dictionaryText->setText(QString::fromUtf8(FindFileNamePart(path.c_str())));
    d->dictionaryIcon->setPixmap(themeIcon("x-office-address-book", QStringLiteral("辞")).pixmap(kPaneIconSize));
    d->dictionaryPane->setToolTip(QStringLiteral("文字パターン学習辞書名") +
                                  (autoLearning ? QStringLiteral("(自動学習オン)") : QStringLiteral("(自動学習オフ)")));
}

QString MainBars::paneText(int pane) const {
    switch (pane) {
    case 0: return d->message->text();
    case 1: return d->pageText->text();
    case 2: return d->dictionaryText->text();
    default: return {};
    }
}

void MainBars::setMessage(const QString& text) { d->message->setText(text); }

}  // namespace varnel
