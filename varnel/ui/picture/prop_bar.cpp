/*
 * Translates an area's attribute record into command ids, shows them as labels on a row of buttons
 * over the picture, and turns a menu choice back into a posted command. ShowForArea stores the
 * result of propBarValuesOf in m_values; refreshButtons derives labels and enabled states from it,
 * and BuildMenu the checked entries. Choosing an entry leaves m_values alone: runButton posts the
 * command through the host, and the bar changes once UpdateSelection is called with the id. The
 * item tables hold the command id, menu text and button label of each choice together.
 */
#include "ui/picture/prop_bar.h"

#include <algorithm>
#include <memory>

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include "base/vocabulary.h"  // for AreaLanguage
#include "ui/picture/picture_view_host.h"

namespace varnel::picture {

namespace {

// Both ends belong to the range. A record with such a code shows the language command that the
// caller passes in, provided that command is positive.
constexpr int kFirstEuropeanCode = 1002;
constexpr int kLastEuropeanCode = 1056;

// Size and place of the bar: buttons in a row, the bar this far above the area.
constexpr int kButtonSize = 24;
constexpr int kBarMargin = 3;
constexpr int kAboveArea = 26;

struct Item {
    int id;
    const char* text;
    const char* label;  // what the button shows while the item is the value
};
// The order of a table is the order of its menu entries, and the & marks the mnemonic key that Qt
// underlines.
const Item kAreaItems[] = {{kCmdAreaAuto, "自動判定(&A)", "自動"},
                           {kCmdAreaText, "文章領域(&X)", "文章"},
                           {kCmdAreaTable, "表領域(&T)", "表"},
                           {kCmdAreaFigure, "図領域(&P)", "図"},
                           {kCmdAreaTextWithFigures, "文章+図領域(&M)", "文図"}};
const Item kLanguageItems[] = {{kCmdLangJapanese, "日本語(&J)", "日"},
                               {kCmdLangEnglish, "英語(&E)", "英"},
                               {kCmdLangJapaneseMixed, "日本語(英語混在)(&M)", "日英"}};
const Item kColumnItems[] = {{kCmdColumnsAuto, "自動(&A)", "自動"},
                             {kCmdColumnsHorizontalSingle, "横一段(&B)", "横1"},
                             {kCmdColumnsHorizontalMulti, "横多段(&C)", "横多"},
                             {kCmdColumnsVerticalSingle, "縦一段(&D)", "縦1"},
                             {kCmdColumnsVerticalMulti, "縦多段(&E)", "縦多"}};
const Item kLineFeedItems[] = {{kCmdLineFeedBlock, "ブロック改行(&B)", "塊改"},
                               {kCmdLineFeedEveryLine, "毎行改行(&R)", "毎改"},
                               {kCmdLineFeedNatural, "自然改行(&N)", "自改"}};
const Item kBlankItems[] = {{kCmdBlankOutput, "空白出力(&Y)", "空白"}, {kCmdBlankNone, "出力なし(&N)", "なし"}};
const Item kRubyItems[] = {{kCmdRubyDelete, "削除(&D)", "ル削"},
                           {kCmdRubyInsert, "文章中に挿入(&I)", "ル挿"},
                           {kCmdRubyKeep, "そのまま(&N)", "ルビ"}};

// Tool tips of the buttons, in button order.
constexpr const char* kTips[] = {"領域種別指定", "認識言語指定",     "段組指定",     "改行コード挿入指定",
                                 "空白文字挿入指定", "データ区切り設定", "認識字種設定", "ルビ認識指定"};

// Taking the array by reference lets N be deduced, so a table can grow without a separate count.
// The otherwise label covers ids outside the table: a European language command is not in
// kLanguageItems and so shows as 欧.
template <std::size_t N>
const char* labelOf(const Item (&items)[N], int value, const char* otherwise) {
    for (const Item& item : items)
        if (item.id == value) return item.label;
    return otherwise;
}

bool isJapanese(int language) { return language == kCmdLangJapanese || language == kCmdLangJapaneseMixed; }
// There is no upper bound: every id from kCmdLangEuropeanFirst upwards counts as European here.
bool isEnglishOrEuropean(int language) { return language == kCmdLangEnglish || language >= kCmdLangEuropeanFirst; }

}  // namespace

PropBarValues propBarValuesOf(const FldAttr& r, int europeanCommand) {
    PropBarValues v;
    switch (r.areaType) {
    case kAreaFigure: v.areaType = kCmdAreaFigure; break;
    case kAreaTable: v.areaType = kCmdAreaTable; break;
    case kAreaTextWithFigures: v.areaType = kCmdAreaTextWithFigures; break;
    case kAreaText: v.areaType = kCmdAreaText; break;
    // An area type without a command of its own shows as automatic.
    default: v.areaType = kCmdAreaAuto; break;
    }
    if (r.language == kAreaLanguageEnglish) {
        v.language = kCmdLangEnglish;
    } else if (r.language == kAreaLanguageMixed) {
        v.language = kCmdLangJapaneseMixed;
    } else if (r.language >= kFirstEuropeanCode && r.language <= kLastEuropeanCode && europeanCommand > 0) {
        v.language = europeanCommand;
    } else {
        // Mixed text is also stored as language 0 with mixedEuropean set to 1, the form
        // applyAttribute writes in recg_area.cpp, so the flag decides here. A European code
        // without a positive command ends up here too.
        v.language = r.mixedEuropean == 1 ? kCmdLangJapaneseMixed : kCmdLangJapanese;
    }
    // Both flags must be 1 for a single column. Direction 1 with flags 1 and 1 gives vertical
    // single; with flags 1 and 0 it gives vertical multi. A direction other than 0 or 1 shows as
    // automatic whatever the flags say.
    const bool single = r.directionFlag == 1 && r.directionFlag2 == 1;
    if (r.direction == 0)
        v.columns = single ? kCmdColumnsHorizontalSingle : kCmdColumnsHorizontalMulti;
    else if (r.direction == 1)
        v.columns = single ? kCmdColumnsVerticalSingle : kCmdColumnsVerticalMulti;
    else
        v.columns = kCmdColumnsAuto;
    v.lineFeed = r.lineFeedMode == 1 ? kCmdLineFeedEveryLine : r.lineFeedMode == 2 ? kCmdLineFeedNatural : kCmdLineFeedBlock;
    v.blank = r.outputBlanks == 0 ? kCmdBlankNone : kCmdBlankOutput;
    // Deletion is tested first, so it wins if a record has both ruby flags set.
    v.ruby = r.deleteRuby == 1 ? kCmdRubyDelete : r.insertRuby == 1 ? kCmdRubyInsert : kCmdRubyKeep;
    return v;
}

CPopupPropBar::CPopupPropBar(PictureViewHost& host, QWidget* viewport) : QFrame(viewport), m_host(host) {
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kBarMargin, kBarMargin, kBarMargin, kBarMargin);
    layout->setSpacing(0);
    for (int i = 0; i < kPropButtonCount; ++i) {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setMinimumSize(kButtonSize, kButtonSize);
        button->setToolTip(QString::fromUtf8(kTips[i]));
        // The index is captured by value because the loop variable is gone by the time a click
        // arrives. Passing this as the context ends the connection together with the bar.
        connect(button, &QToolButton::clicked, this, [this, i] { runButton(i); });
        layout->addWidget(button);
        m_buttons[static_cast<std::size_t>(i)] = button;
    }
    hide();
}

CPopupPropBar::~CPopupPropBar() = default;

void CPopupPropBar::ShowForArea(const RECT& area, const FldAttr& record) {
    // The values come first because the labels depend on them, and the size comes after the labels
    // because their text decides how wide the buttons are.
    m_values = propBarValuesOf(record, m_host.languageCommandOfCode(record.language));
    refreshButtons();
    adjustSize();
    // Above the area's top-left corner, moved down or right into the view.
    move(std::max(0, static_cast<int>(area.left)), std::max(0, static_cast<int>(area.top) - kAboveArea));
    show();
    raise();
}

void CPopupPropBar::refreshButtons() {
    const PropBarValues& v = m_values;
    const bool figure = v.areaType == kCmdAreaFigure;
    const bool table = v.areaType == kCmdAreaTable;
    const bool japanese = isJapanese(v.language);
    // The rows stand in the order of PropBarButton, since the loop below pairs them with m_buttons
    // by index; a new button needs its row at the same place. The blank button depends on line
    // feed as well: with Japanese and block line feed it is disabled for a text area but enabled
    // for a table.
    const struct {
        const char* label;
        bool enabled;
    } state[kPropButtonCount] = {
        {labelOf(kAreaItems, v.areaType, "自動"), true},
        {labelOf(kLanguageItems, v.language, "欧"), !figure},
        {labelOf(kColumnItems, v.columns, "自動"), !figure},
        {labelOf(kLineFeedItems, v.lineFeed, "毎改"), !figure && !table},
        {labelOf(kBlankItems, v.blank, "なし"), japanese && !figure && !(v.lineFeed == kCmdLineFeedBlock && !table)},
        {"区切", !figure},
        {"字種", !figure && japanese},
        {labelOf(kRubyItems, v.ruby, "ルビ"), !figure && !table && japanese},
    };
    for (int i = 0; i < kPropButtonCount; ++i) {
        QToolButton* b = m_buttons[static_cast<std::size_t>(i)];
        b->setText(QString::fromUtf8(state[i].label));
        b->setEnabled(state[i].enabled);
    }
}

// Builds the menu from m_values at the time of the call, so nothing has to be kept in step between
// openings. The menu is held by a unique_ptr until release, so the default branch frees it before
// returning null.
QMenu* CPopupPropBar::BuildMenu(int which) {
    const PropBarValues& v = m_values;
    auto menu = std::make_unique<QMenu>(this);
    const auto add = [&](const auto& items, int value, auto&& keep) {
        for (const Item& item : items) {
            if (!keep(item.id)) continue;
            QAction* action = menu->addAction(QString::fromUtf8(item.text));
            action->setData(item.id);
            action->setCheckable(true);
            // When keep has dropped the current value, no entry is checked. An area set to
            // automatic type has no check mark in layout mode, for instance.
            action->setChecked(item.id == value);
        }
    };
    const bool layout = m_host.isLayoutMode();
    const bool european = isEnglishOrEuropean(v.language);
    const auto all = [](int) { return true; };
    switch (which) {
    case kPropAreaType:
        // Layout processing decides by itself neither automatically nor text with figures.
        add(kAreaItems, v.areaType,
            [&](int id) { return !layout || (id != kCmdAreaAuto && id != kCmdAreaTextWithFigures); });
        break;
    case kPropLanguage: add(kLanguageItems, v.language, all); break;
    case kPropColumns:
        // The two conditions add up: in layout mode with a European language just the two
        // horizontal entries remain.
        add(kColumnItems, v.columns, [&](int id) {
            if (layout && id == kCmdColumnsAuto) return false;
            return !european || (id != kCmdColumnsVerticalSingle && id != kCmdColumnsVerticalMulti);
        });
        break;
    case kPropLineFeed: add(kLineFeedItems, v.lineFeed, [&](int id) { return !european || id != kCmdLineFeedNatural; }); break;
    case kPropBlank: add(kBlankItems, v.blank, all); break;
    case kPropRuby: add(kRubyItems, v.ruby, all); break;
    default: return nullptr;
    }
    return menu.release();
}

void CPopupPropBar::runButton(int which) {
    // These two buttons have no menu and post their command at once.
    if (which == kPropDelimiting || which == kPropCharClass) {
        m_host.postCommand(which == kPropDelimiting ? kCmdDataDelimiting : kCmdCharKindSettings);
        return;
    }
    std::unique_ptr<QMenu> menu(BuildMenu(which));
    if (!menu) return;
    QToolButton* b = button(which);
    // exec blocks until the menu closes, so the button is held down by hand for that time and
    // released afterwards.
    b->setDown(true);
    // Opens at the button's lower left corner. The result is null when the menu is dismissed;
    // otherwise the action belongs to the menu, so its id is read before the unique_ptr deletes
    // the menu at the end of the function.
    QAction* chosen = menu->exec(b->mapToGlobal(QPoint(0, b->height())));
    b->setDown(false);
    // The main window runs the command on the selected area and reports it back.
    if (chosen != nullptr) m_host.postCommand(chosen->data().toInt());
}

// Sorts a command id into its attribute by id range, which relies on the ids of a group being
// contiguous and not overlapping those of another group. An id that belongs to none of them
// returns without touching the buttons, so callers may pass unrelated commands.
void CPopupPropBar::UpdateSelection(int id) {
    PropBarValues& v = m_values;
    if (id >= kCmdRubyDelete && id <= kCmdRubyKeep) {
        v.ruby = id;
    } else if ((id >= kCmdLangJapanese && id <= kCmdLangEuropeanLast) || id == kCmdLangEuropeanMulti ||
               id == kCmdLangOther) {
        // The language command itself turns blanks, vertical columns and
        // natural line feed off for other languages and reports each change.
        v.language = id;
    } else if (id == kCmdBlankOutput || id == kCmdBlankNone) {
        v.blank = id;
    } else if (id >= kCmdLineFeedBlock && id <= kCmdLineFeedNatural) {
        v.lineFeed = id;
    } else if (id >= kCmdColumnsAuto && id <= kCmdColumnsVerticalMulti) {
        v.columns = id;
    } else if (id >= kCmdAreaAuto && id <= kCmdAreaTextWithFigures) {
        v.areaType = id;
    } else {
        return;
    }
    refreshButtons();
}

}  // namespace varnel::picture
