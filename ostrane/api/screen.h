// What the library shows on the screen: its boxes (stop, layout progress,
// shake correction), the marks it draws on the caller's window and the
// separators it draws for the program. They need the window framework and
// with it Qt Widgets, which a process that only reads pages (the page probe,
// a command-line host) must not pay for at start. So they live in a module
// of their own, libostrane_screen.so beside the library, loaded at the first
// call that shows something in a process that has Qt Widgets; without it
// nothing is shown and the library works on as with its messages off.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "afxtypes.h"  // for COLORREF
#include "windef.h"    // for HWND

class CDC;
class CDialog;
struct Fld;
struct RuledLineSet;

namespace ostrane {

// The operations of the template dialog.
enum class TemplateDialogMode { Read = 1, Register = 2, Delete = 3, Modify = 4, Match = 5, Browse = 6 };

// What the template dialog shows and hands back. Texts are UTF-8.
struct TemplateForm {
    TemplateDialogMode mode = TemplateDialogMode::Register;
    std::string caption;  // the dialog's title with the folder
    std::string folder;
    int liveCount = 0;
    // The stored templates to choose from (not when registering): slot and name.
    std::vector<std::pair<int, std::string>> names;
    int slot = -1;     // the current template
    std::string name;  // proposed or stored, then as entered
    bool excluded = false;
    bool useTemplateLines = false;
    bool noAdjustment = false;
    bool confirmable = true;  // OK may be pressed (read and match: once shown or matched)
    // What the preview shows: the fields (a copy of the page's when
    // registering, else the current template's) and their ruled lines; the
    // selected field's 1-based position (0 none). The attribute controls
    // edit the selected field in place.
    Fld* previewFields = nullptr;
    const RuledLineSet* previewLines = nullptr;
    int selectedField = 0;
    // Loads the name and flags of form.slot (not when registering).
    void (*show)(TemplateForm& form, HWND dialog) = nullptr;
    // The action button: read shows the template on the page, match matches
    // the page; either sets form.slot and form.confirmable.
    void (*act)(TemplateForm& form, HWND dialog) = nullptr;
    // Match mode's "次候補": the next template of the last match that reaches
    // the threshold; sets form.slot and form.confirmable as act does.
    void (*nextCandidate)(TemplateForm& form, HWND dialog) = nullptr;
    // Called by OK, and in modify mode also before another template is
    // chosen, with the form as entered and the dialog as owner of its
    // messages; true closes the dialog (or lets the choice go on), false
    // keeps it as it is.
    bool (*accept)(TemplateForm& form, HWND dialog) = nullptr;
    // "変更...": makes folder the dialog's template folder and shows its
    // templates; false (with a message) keeps the form as it was.
    bool (*changeFolder)(TemplateForm& form, HWND dialog, const char* folder) = nullptr;
    // The language list offers the European languages (the multilingual
    // library is loaded and European words are not read as English).
    bool europeanLanguages = false;
    // After an attribute of the selected field was changed in place: outside
    // registration the template's stored field is rewritten. False (with a
    // message) when it could not be.
    bool (*fieldChanged)(TemplateForm& form, HWND dialog) = nullptr;
    // "変更..." of the character kinds: the kind dialog of the selected field
    // (its cells' for a table); true when confirmed and stored.
    bool (*changeKinds)(TemplateForm& form, HWND dialog) = nullptr;
};

// The tables offered by the kind dialogs: number (system tables negative)
// and title (UTF-8), in catalogue order.
using CharKindTitles = std::vector<std::pair<std::int16_t, std::string>>;

// What the area kind dialog (107) shows and hands back.
// The kinds are RecogCharKind flags of pemblor.h, 0 meaning all six.
struct AreaKindForm {
    std::string caption;  // empty: the dialog's own title
    std::int16_t kinds = 0;
    std::int16_t table = 0;
    CharKindTitles tables;
    // "参照...": the table editor's pick over the dialog with title chosen;
    // the title picked (UTF-8), empty when cancelled.
    std::string (*pick)(HWND dialog, const std::string& title) = nullptr;
};

// What the table kind dialog (106) shows and hands back: two kind words per
// cell, cell (r, c) at r * columns + c.
struct TableKindForm {
    int rows = 0;
    int columns = 0;
    std::vector<std::int16_t> cells;  // 2 * rows * columns words
    CharKindTitles tables;
    std::string (*pick)(HWND dialog, const std::string& title) = nullptr;
};

// What the export dialog shows and hands back. Texts are UTF-8.
struct TemplateExportForm {
    std::string source;  // the source's index file
    std::vector<std::pair<int, std::string>> names;
    std::vector<int> chosen;  // positions in names, ascending
    std::string destination;
    // Called by OK; true closes the dialog, false keeps it open.
    bool (*accept)(TemplateExportForm& form, HWND dialog) = nullptr;
    // The source chosen in the folder browser: its store (converted when
    // older) into source and names; false (with a message) changes nothing.
    bool (*changeSource)(TemplateExportForm& form, HWND dialog, const char* folder) = nullptr;
    // The folder chosen for the new store: destination becomes its
    // "Template" folder; false (with a message) when that exists already.
    bool (*chooseDestination)(TemplateExportForm& form, HWND dialog, const char* folder) = nullptr;
};

// The operations of the character-kind table dialog.
enum class CharKindDialogMode { Register = 1, Modify = 2, Delete = 3, Pick = 5 };

// What the character-kind table dialog shows and hands back. Texts are UTF-8.
struct CharKindForm {
    CharKindDialogMode mode = CharKindDialogMode::Register;
    std::string caption;
    std::string okText;
    // The tables to choose from (not when registering): title, and the
    // catalogue it lies in with its number and its position in the index.
    struct Item {
        std::string title;
        int number = 0;
        int position = 0;
        bool system = false;
    };
    std::vector<Item> items;
    int chosen = -1;    // the item shown
    std::string title;  // the table's title (registering: as typed)
    // One byte per code from 0x8140 (1: a target).
    std::vector<unsigned char> targets;
    bool changed = false;  // cells were clicked since the table was loaded
    // Loads the table of item form.chosen (clears changed).
    void (*load)(CharKindForm& form) = nullptr;
    // Fills the targets with the recogniser's defaults.
    void (*defaults)(CharKindForm& form) = nullptr;
    // Before another item is chosen while changed: asks and saves the shown
    // table; false keeps the old choice.
    bool (*leave)(CharKindForm& form, HWND dialog) = nullptr;
    // OK: performs the mode's action; true closes the dialog.
    bool (*accept)(CharKindForm& form, HWND dialog) = nullptr;
};

// The module's entries; every pointer is set.
struct ScreenCalls {
    // A device context on window (null for an unknown handle), with the
    // brush that marks recognised areas selected when withMarkingBrush.
    CDC* (*openWindowDc)(HWND window, bool withMarkingBrush);
    // Releases a device context of openWindowDc (null is ignored).
    void (*closeWindowDc)(CDC* dc);
    // Invalidates and repaints window at once.
    void (*repaintWindow)(HWND window);
    // Handles every waiting message of the thread.
    void (*pumpMessages)();

    // The stop box shown centred on parent; stopPressed runs for its button
    // and the cancel key. Null when it cannot be made.
    CDialog* (*openStopBox)(HWND parent, void (*stopPressed)());
    // Shows a language icon and text (UTF-8) in the box.
    void (*showStopBoxLanguage)(CDialog* box, unsigned iconId, const char* text);

    // The layout progress box over parent, hidden until its timer shows it;
    // a box already open is closed first. Null when it cannot be made.
    CDialog* (*openLayoutProgressBox)(HWND parent);
    // The timer's step: shows the open box, the seconds since it was opened
    // and the next animation frame.
    void (*advanceLayoutProgressBox)();
    // Stops the timer and destroys the open box, if any.
    void (*closeLayoutProgressBox)();

    // The shake-correction progress box over parent, shown; null when it
    // cannot be made.
    CDialog* (*openDeblurBox)(HWND parent);
    void (*setDeblurStage)(CDialog* box, const char* caption);
    void (*setDeblurPercent)(CDialog* box, const char* text);

    // Destroys a modeless box of this module (null is ignored).
    void (*closeBox)(CDialog* box);

    // The drawing of xor_draw.h and DisplaySeparator, on a device context
    // that is not null and at a zoom of 1 or more.
    int (*drawXorOutline)(CDC* dc, int x1, int y1, int x2, int y2, int zoom, int scrollX, int scrollY);
    void (*drawXorFilledRect)(CDC* dc, int x1, int y1, int x2, int y2, int zoom, int scrollX, int scrollY,
                              COLORREF colour);
    void (*drawXorRuledLines)(CDC* dc, const RuledLineSet* set, COLORREF colour, int zoom, int scrollX,
                              int scrollY);
    // Draws the separators of both lists in colour; returns what deleting
    // the pen answers (as DisplaySeparator does).
    int (*drawSeparators)(CDC* dc, const Fld* horizontal, const Fld* vertical, int scrollX, int scrollY, int zoom,
                          COLORREF colour);

    // Run the template dialog or the export dialog modally over parent; 1
    // when it closed with OK (accept said so), 0 when cancelled.
    int (*runTemplateBox)(HWND parent, TemplateForm* form);
    int (*runTemplateExportBox)(HWND parent, TemplateExportForm* form);
    // Runs the character-kind table dialog modally over parent; 1 when it
    // closed with OK (accept said so), 0 when cancelled.
    int (*runCharKindBox)(HWND parent, CharKindForm* form);
    // The area kind dialog: 1 after OK (form.kinds and form.table as
    // stored: all six kinds as 0), 0 after Cancel.
    int (*runAreaKindBox)(HWND parent, AreaKindForm* form);
    // The table kind dialog: 1 after "終了" (form.cells as edited), 0 after Esc.
    int (*runTableKindBox)(HWND parent, TableKindForm* form);
    // The folder browser with its title, starting at start: the folder
    // chosen (at most capacity bytes with its end), or "" when cancelled.
    void (*chooseFolder)(HWND owner, const char* title, const char* start, char* chosen, int capacity);

    // The window procedures of the library's window classes: the template
    // preview of the open template dialog and the cell grid of the open
    // table kind dialog (one of each at a time).
    LRESULT (*templatePreviewProcedure)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT (*kindGridProcedure)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// The module's entries, loaded at the first call; null in a process without
// Qt Widgets or when the module is missing (said once on standard error).
const ScreenCalls* screen();

// Uses calls instead of loading the module: for a program or test that links
// the screen code itself. Null goes back to loading.
void useScreenCalls(const ScreenCalls* calls);

}  // namespace ostrane

// File name and entry of the module: const ostrane::ScreenCalls* ostraneScreenCalls().
#define OSTRANE_SCREEN_LIBRARY "libostrane_screen.so"
#define OSTRANE_SCREEN_ENTRY "ostraneScreenCalls"
