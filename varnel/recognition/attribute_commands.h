// The recognition attributes that new areas receive and that the attribute
// commands apply to the selected areas: the command state (one checked
// command per group, the mixing degree and the data-delimiting flags), kept
// in step with an area attribute record. Also the switch into and out of the
// Asian-language engine mode that choosing a Chinese or Korean language makes.
#pragma once

#include <array>
#include <cstdint>

#include "base/command_ids.h"
#include "fld_attr.h"          // for FldAttr, held by value

namespace varnel::recognition {

// Language codes the commands give besides the European ones.
inline constexpr std::int16_t kLanguageEuropeanMulti = 1100;
inline constexpr std::int16_t kLanguageAsianBase = 2000;  // + 1, 2, 3

// The data-delimiting flags, in the order the commands keep them.
enum DelimitingFlag : int {
    kAutoRuledLines,
    kVerticalRulesSeparateColumns,
    kHorizontalRulesSeparateRows,
    kRemoveVerticalDots,
    kRemoveHorizontalDots,
    kVerticalDotsSplitCells,
    kHorizontalDotsSplitCells,
    kRemoveTouchingRules,
    kMergeCells,
    kRemoveUnderlines,
    kDelimitingFlagCount,
};

struct RecgAttrCommandState {
    int blank = kCmdBlankNone;
    int lineBreak = kCmdLineFeedEveryLine;
    int columns = kCmdColumnsAuto;
    int language = kCmdLangJapanese;
    int areaType = kCmdAreaAuto;
    int ruby = kCmdRubyKeep;
    int mixingDegree = 1;  // 0, 1, 2
    int processingChoice = 0;
    std::array<int, kDelimitingFlagCount> delimiting{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

    bool operator==(const RecgAttrCommandState&) const = default;
};

// Attribute kinds handed to the picture view's selected areas.
enum AreaAttributeKind : int {
    kKindAreaType = 0,
    kKindLanguage = 1,
    kKindColumns = 2,
    kKindManualRuledLines = 3,
    kKindRowsNotByRules = 4,
    kKindColumnsNotByRules = 5,
    kKindRemoveHorizontalDots = 6,
    kKindRemoveVerticalDots = 7,
    kKindOutputBlanks = 8,
    kKindLineBreak = 9,
    kKindVerticalDotsSplit = 11,
    kKindHorizontalDotsSplit = 12,
    kKindRemoveTouching = 13,
    kKindNoCellMerge = 14,
    kKindRemoveUnderlines = 18,
};

// What the commands ask of the main window and the picture view.
class AttributeCommandHost {
public:
    virtual ~AttributeCommandHost() = default;
    virtual int engineMode() const = 0;
    virtual bool hasPictureView() const = 0;
    // The picture view's selected areas take the value (defer: record only,
    // no new layout and no repaint).
    virtual void setAreaAttribute(int kind, int value, bool defer) = 0;
    virtual void updatePropBarSelection(int commandId) = 0;
    virtual void repaintPicture() = 0;
    virtual void refreshToolbarImages() = 0;
    virtual void refreshAreaNumberCombo() = 0;
    // 0 while any page has a result (after saying so when tell).
    virtual bool canChangeRecognitionMode(bool tell) = 0;
    virtual int pageCount() const = 0;
    // OK/Cancel question; true for OK.
    virtual bool confirm(const char* text) = 0;
    // The other-languages dialog: false on Cancel; entry 0 when none was chosen.
    virtual bool chooseOtherLanguage(int preselected, int& entry) = 0;
    // The data-delimiting dialog over the flags; areaTypeCommand 0 keeps its own.
    virtual bool editDelimiting(std::array<int, kDelimitingFlagCount>& flags, int areaTypeCommand) = 0;
    virtual void closePropBar() = 0;
    // Engine mode 2 and back (the multilingual library's Asian mode).
    virtual void startAsianMode() = 0;
    virtual void endAsianMode() = 0;
    virtual int asianLanguage() const = 0;
    virtual void setAsianLanguage(int language) = 0;
};

// The picture window's areas while it is open: the commands apply to its
// selected areas (and the areas' own record for new ones) instead of the
// default record.
class AreaAttributeTarget {
public:
    virtual ~AreaAttributeTarget() = default;
    // defer: the areas record the value but are not laid out again and the
    // picture is not repainted.
    virtual void setAreaAttribute(int kind, int value, bool defer) = 0;
    virtual void updatePropBarSelection(int commandId) = 0;
    virtual void repaintPicture() = 0;
    virtual void closePropBar() = 0;
};

class RecgAttributeCommands {
public:
    explicit RecgAttributeCommands(AttributeCommandHost& host);

    const RecgAttrCommandState& state() const { return state_; }
    RecgAttrCommandState& state() { return state_; }
    const FldAttr& defaults() const { return defaults_; }
    int mixedDictionary() const { return mixedDictionary_; }
    void setMixedDictionary(int flag) { mixedDictionary_ = flag; }
    // Grows at every "Japanese with European words" command; from 3 on the
    // text document keeps each character's flag byte.
    int mixedChoiceCounter() const { return mixedChoiceCounter_; }

    // Record to commands: the state from an area's (or the defaults') record.
    void UpdateAttributeCommands(const FldAttr& record);
    // Commands to record: the default record from the state.
    void BuildDefaultAreaAttributes();
    void RefreshAttributeCommands() { UpdateAttributeCommands(defaults_); }
    // The language new areas get, set apart from the command state: a
    // language chosen for one page alone leaves the other pages' as it was.
    void SetDefaultLanguage(std::int16_t language, std::uint8_t mixedEuropean) {
        defaults_.language = language;
        defaults_.mixedEuropean = mixedEuropean;
    }
    // The character classes new areas get: a class mask and, with its
    // individual-kind bit, the number of a catalogue table.
    void SetDefaultCharKinds(int mask, int tableNumber) {
        defaults_.charKinds[0] = static_cast<std::int16_t>(mask);
        defaults_.charKinds[1] = static_cast<std::int16_t>(tableNumber);
    }

    // Any command of the groups above by its id; false for another id.
    bool OnCommand(int id);
    void OnAreaTypeCommand(int id);
    void OnColumnsCommand(int id);
    void OnLineBreakCommand(int id);
    void OnBlankOutputCommand(int id);
    void OnRubyCommand(int id);
    // A language command; a switch between the Asian-language engine mode
    // and the others is refused while any page has results, and asked about
    // first when pages are loaded unless the caller chose the switch already.
    void OnRecognitionLanguage(int id, bool askBeforeEngineSwitch = true);
    void OnDataDelimiting();
    void ResetRecognitionAttributes();
    // One data-delimiting flag set as the dialog sets it, without the dialog:
    // the picture view's selected areas (laid out again) or the default record.
    void SetDelimitingFlag(DelimitingFlag flag, bool on);

private:
    void applyColumns(int id);
    void applyBlank(int id);
    void applyDelimiting();

    AttributeCommandHost& host_;
    RecgAttrCommandState state_;
    FldAttr defaults_{};
    int mixedDictionary_ = 0;
    int mixedChoiceCounter_ = 0;
};

// The area type byte of an area-type command (0 for other ids), and the
// command of a byte (kCmdAreaAuto for other values).
std::uint8_t AreaTypeOfCommand(int id);
int AreaTypeCommandOf(std::uint8_t areaType);

inline constexpr char kTextAsianSwitchQuestion[] =
    "日本語欧米語認識と中国語ハングル認識を切替える場合、\nすべての画像に設定されている認識範囲は削除されます。\n"
    "切替えますか？";

}  // namespace varnel::recognition
