// CPopupPropBar: the small bar that opens over a recognition area when the
// pointer rests on it. Its eight drop-down buttons show the area's
// attributes (area type, language, columns, line feed, blank output, data
// delimiting, character class, ruby); a choice goes to the main window as
// the attribute command, which changes the selected area and reports the
// change back (UpdateSelection).
#pragma once

#include <array>

#include <QFrame>

#include "base/command_ids.h"
#include "fld_attr.h"          // for FldAttr
#include "windef.h"            // for RECT

class QToolButton;
class QMenu;

namespace varnel::picture {

class PictureViewHost;

// Buttons of the bar, left to right, by the command each stands for.
enum PropBarButton : int {
    kPropAreaType,
    kPropLanguage,
    kPropColumns,
    kPropLineFeed,
    kPropBlank,
    kPropDelimiting,
    kPropCharClass,
    kPropRuby,
    kPropButtonCount,
};

// The commands the bar shows for an attribute record; europeanCommand is the
// language command of the record's European language code.
struct PropBarValues {
    int areaType = kCmdAreaAuto;
    int language = kCmdLangJapanese;
    int columns = kCmdColumnsAuto;
    int lineFeed = kCmdLineFeedEveryLine;
    int blank = kCmdBlankNone;
    int ruby = kCmdRubyKeep;
};
PropBarValues propBarValuesOf(const FldAttr& record, int europeanCommand);

class CPopupPropBar : public QFrame {
public:
    // A bar over the viewport of the picture view; hidden until ShowForArea.
    CPopupPropBar(PictureViewHost& host, QWidget* viewport);
    ~CPopupPropBar() override;

    // Shows the bar for the area's view rectangle with its attributes: 26
    // pixels above the area's top-left corner, kept inside the viewport.
    void ShowForArea(const RECT& area, const FldAttr& record);
    // An attribute command ran elsewhere: the bar shows the new value.
    void UpdateSelection(int id);

    const PropBarValues& values() const { return m_values; }
    QToolButton* button(int which) const { return m_buttons[static_cast<std::size_t>(which)]; }
    // The drop-down menu of a button as it would open now (null for the
    // buttons that post their command); the caller owns it.
    QMenu* BuildMenu(int which);

private:
    void refreshButtons();
    void runButton(int which);

    PictureViewHost& m_host;
    PropBarValues m_values;
    std::array<QToolButton*, kPropButtonCount> m_buttons{};
};

}  // namespace varnel::picture
